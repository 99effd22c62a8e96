#!/usr/bin/env bash
# Hostorix's refresh cycle in the lab, measured with "vantorix-cli watch":
#  1. one cycle over 100 watched hosts of the scale block, all up, 3 runs;
#  2. the same with half of them down (50 addresses of the LAN nobody holds), every host with
#     TCP port 80 to try, TCP budget 10 s, 3 runs;
#  3. the time from a host going down to the alert, with cycles 1 minute apart (3 samples, the
#     host taken down at different moments of the interval).
# Needs root and a built tree.   bash bench/hostorix_cycle.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build}")/bin/vantorix-cli
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install python3" python3
bring_up_lab

up_hosts=() half_hosts=()
for i in $(seq 1 100); do up_hosts+=(--host "10.199.4.$i:80"); done
for i in $(seq 1 50); do half_hosts+=(--host "10.199.4.$i:80" --host "10.199.1.$((99 + i)):80"); done

cycle() {  # label, host arguments...
  local label=$1
  shift
  for run in 1 2 3; do
    in_mon "$cli" watch --udp-port 0 --timeout 10 --format json "$@" |
      python3 -c "
import json, sys
c = json.loads(sys.stdin.readline())
up = sum(h['state'] == 'up' for h in c['hosts'])
print(f\"$label run $run: {c['ms']} ms (sweep {c['sweep_ms']} ms, TCP {c['tcp_ms']} ms), \"
      f\"{up}/{len(c['hosts'])} up, {c['tcp_threads']} TCP check threads \"
      f\"+ receiver, cycle and sweep threads\")"
  done
}
cycle "100 hosts, all up  " "${up_hosts[@]}"
cycle "100 hosts, half down" "${half_hosts[@]}"

# Change to alert: cycles every 60 s (a pause of 59 s after a cycle of about 1 s; the window's
# timer counts from cycle start to cycle start). The host goes down 10 s after a cycle, comes
# back 30 s after the next one and goes down again 50 s after the one after.
in_mon python3 - "$cli" "$UDPONLY_IP" <<'PY'
import json, subprocess, sys, time
cli, host = sys.argv[1], sys.argv[2]
watch = subprocess.Popen([cli, "watch", "--udp-port", "0", "--interval", "59", "--cycles", "6",
                          "--format", "json", "--host", host], stdout=subprocess.PIPE, text=True)
def link(up):
    subprocess.run(["ip", "netns", "exec", "vtx-udponly", "ip", "link", "set", "eth0",
                    "up" if up else "down"], check=True)
plan = [(10, False), (30, True), (50, False)]
try:
    changed_at, step = None, 0
    for line in watch.stdout:
        now = time.monotonic()
        cycle = json.loads(line)
        if changed_at is not None and cycle["alert"]:
            offset, up = plan[step]
            print(f"{'up' if up else 'down'} {offset} s after a cycle: alert after {now - changed_at:.1f} s")
            changed_at, step = None, step + 1
        if step == len(plan):
            break
        if changed_at is None:
            offset, up = plan[step]
            time.sleep(offset)
            link(up)
            changed_at = time.monotonic()
finally:
    link(True)
    watch.terminate()
PY
