#!/usr/bin/env bash
# What reading the hardware addresses adds to a cycle: the step's own time (the neighbour table
# read once, the LAN nodes' column and records) against the whole cycle, from vantorix-cli's
# --timing line, for the lab's LAN with its 1022-address block and for a /16 on loopback in a
# namespace of its own (every address answers; the neighbour table is empty there). Also the
# memory the makers' lists take, from hwaddr_bench. A benchmark, not a test. Needs root.
#   [RUNS=3] bench/mac_cost.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
bring_up_lab

share() {  # label timing-line
  python3 - "$1" "$2" <<'PY'
import sys
fields = dict(part.split("=") for part in sys.argv[2].split()[1:])
step, cycle = int(fields["hardware_us"]) / 1000.0, int(fields["cycle_ms"])
print(f"{sys.argv[1]:<22} cycle {cycle:>7} ms  hardware step {step:8.2f} ms  ({100 * step / cycle:.3f} % of the cycle)")
PY
}

for run in $(seq 1 "${RUNS:-3}"); do
  in_mon "$cli" scan --home "$work/lan-$run" --timing --format json \
    --range 10.199.1.0-10.199.1.255 --range "$MANY_FIRST-$MANY_LAST" > /dev/null 2> "$work/lan.err"
  share "lab LAN (1,280 addr.)" "$(grep '^timing' "$work/lan.err")"
done

ip netns del vtx-mac16 2>/dev/null || true
ip netns add vtx-mac16
trap 'ip netns del vtx-mac16 2>/dev/null || true; rm -rf "$work"; [ -z "$started_lab" ] || "$root/tests/lab/lab-down.sh" >/dev/null' EXIT
ip -n vtx-mac16 link set lo up
ip netns exec vtx-mac16 "$cli" scan --home "$work/loop" --timing --format json \
  --range 127.1.0.0-127.1.255.255 > /dev/null 2> "$work/loop.err"
share "/16 on loopback" "$(grep '^timing' "$work/loop.err")"

"$root/build/bin/hwaddr_bench" --benchmark_filter=LoadMakerLists 2>/dev/null | grep BM_
