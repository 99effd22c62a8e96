#!/usr/bin/env bash
# A scan of the lab's LAN (a fresh profile, every new node trapped, CYCLES cycles 1 s apart; the
# lab's late host comes up during the second, so the third has news) with each alert channel on, all three at once, and each one's endpoint dead (every TCP SYN to the
# lab's filtered host dropped), against the same scan with none: each cycle's duration as the
# scan reports it, and the whole run's time (what a dead endpoint adds at the end, when what is
# left gets its last try). A benchmark: it reports and never fails.
# Needs root, the lab's peers and a built tree.   [CYCLES=4] bash bench/alert_channels.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build}")/bin/vantorix-cli
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install python3 mosquitto-clients" python3 mosquitto_sub
bring_up_lab
cycles=${CYCLES:-4}
hook="http://$SMTP_IP:$WEBHOOK_PORT/bench"
mqtt="--mqtt $SMTP_IP --mqtt-credentials-file $LAB_DIR/mqtt.credentials --mqtt-topic bench"
declare -a names=(none webhook ntfy mqtt all dead-webhook dead-ntfy dead-mqtt)
declare -A args=(
  [none]=""
  [webhook]="--webhook $hook"
  [ntfy]="--ntfy $hook-ntfy"
  [mqtt]="$mqtt"
  [all]="--webhook $hook --ntfy $hook-ntfy $mqtt"
  [dead-webhook]="--webhook http://$FILTERED_IP/hook"
  [dead-ntfy]="--ntfy http://$FILTERED_IP/topic"
  [dead-mqtt]="--mqtt $FILTERED_IP"
)
printf '%-13s %s\n' channel "cycle ms (each)                 run s"
for name in "${names[@]}"; do
  python3 - "$root" "$work/casa.vtx" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + "/tests/lab")
import labtest
labtest.write_profile(sys.argv[2], [("10.199.1.0", 256)], trap=dict(trap_new=1, notify=1, window=0, sound=0))
PY
  ip netns exec vtx-late ip link set eth0 down
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  in_mon "$cli" scan --home "$work" --profile "$work/casa.vtx" --format json --cycles "$cycles" --interval 1 \
    ${args[$name]} > "$work/out.json" 2> "$work/err.txt" &
  scan=$!
  until [ "$(grep -c cycle_ms "$work/out.json")" -ge 1 ]; do sleep 0.05; done
  ip netns exec vtx-late ip link set eth0 up
  wait "$scan"
  end=$(date +%s.%N)
  ip netns exec vtx-late ip link set eth0 down
  python3 - "$work/out.json" "$name" "$start" "$end" <<'PY'
import json, sys
cycles = [json.loads(line)["cycle_ms"] for line in open(sys.argv[1]) if line.startswith("{")]
news = sum(len(json.loads(line)["new"]) for line in open(sys.argv[1]) if line.startswith("{"))
print(f"{sys.argv[2]:<13} {' '.join(f'{c:>6}' for c in cycles):<31} {float(sys.argv[4]) - float(sys.argv[3]):6.2f}"
      f"   (new nodes found: {news})")
PY
done
