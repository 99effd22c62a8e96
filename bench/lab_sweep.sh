#!/usr/bin/env bash
# Sweeps the lab's 1022-address block (10.199.4.0/22) from the monitor namespace with
# vantorix-cli ("LAN 100Mbit"), fping and nmap -sn -PE, one after the other in the same run, and
# prints for each: wall time to full discovery, hosts found, CPU time. For the CLI also its
# cycle time against its own first estimate and against the pacing floor its settings ask for.
# A benchmark, not a test: it reports and never fails a build. Needs root, fping and nmap.
#   [RUNS=3] bench/lab_sweep.sh [path/to/vantorix-cli]   (the three tools RUNS times in a row)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install fping nmap" fping nmap
bring_up_lab
# Drop what the monitor has learnt of the block, so that every tool starts from nothing.
fresh_neighbours() { in_mon ip neigh flush dev eth0 >/dev/null 2>&1 || true; }

# Runs the command in the monitor namespace under /usr/bin/time; leaves "wall user sys" in
# $work/time.
timed() { /usr/bin/time -f "%e %U %S" -o "$work/time" ip netns exec "$MON" "$@"; }
report() {  # label hosts
  read -r wall user sys < "$work/time"
  printf "%-14s %10s %8s %10.2f\n" "$1" "$wall" "$2" "$(echo "$user + $sys" | bc)"
}

one_run() {
printf "%-14s %10s %8s %10s\n" tool wall_s hosts cpu_s
fresh_neighbours
timed "$cli" scan --home "$work/home" --format json --timing --range "$MANY_FIRST-$MANY_LAST" \
  > "$work/cli.json" 2> "$work/cli.err"
report vantorix-cli "$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['nodes']))" "$work/cli.json")"
timing=$(grep '^timing' "$work/cli.err")

fresh_neighbours
timed fping -a -q -r 1 -g "$MANY_NET" > "$work/fping.out" 2>/dev/null || true
report fping "$(wc -l < "$work/fping.out")"

fresh_neighbours
timed nmap -sn -PE -n --send-ip "$MANY_NET" -oG "$work/nmap.out" > /dev/null
report "nmap -sn -PE" "$(grep -c 'Status: Up' "$work/nmap.out")"

# The pacing floor of "LAN 100Mbit" (P 2, TO 1000, PP 2, BS 64, pauses 50/25/20) over the one
# range of T = 1024 addresses: the pauses its settings ask for in the discovery phase. Pass 1
# sends to the 1016 host addresses (.0 and .255 are never pinged), pass 2 only to those that did
# not answer, each at the pace a = max(PP / 5, 1) = 1 ms; after every block of 64 addresses a
# 20 ms pause, before the range a 25 ms pause, in each pass.
echo
echo "$timing"
python3 - "$timing" "$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['nodes']))" "$work/cli.json")" <<'PY'
import sys
fields = dict(part.split("=") for part in sys.argv[1].split()[1:])
found = int(sys.argv[2])
t, p, a, bs, block_pause, range_pause, host_addresses = 1024, 2, 1, 64, 20, 25, 1016
sends = host_addresses + (host_addresses - found)
floor = sends * a + p * ((t + bs - 1) // bs) * block_pause + p * range_pause
discovery = int(fields["discovery_ms"])
print(f"discovery sending phase: {discovery} ms against a pacing floor of {floor} ms "
      f"({100.0 * (discovery - floor) / floor:+.1f} %), {sends} requests")
print(f"cycle: {fields['cycle_ms']} ms against its first estimate of {fields['estimate_ms']} ms; "
      f"time-out wait {fields['timeout_wait_ms']} ms, IP-check tail {fields['checks_wait_ms']} ms")
PY
}

for run in $(seq 1 "${RUNS:-1}"); do
  echo "--- run $run"
  one_run
done
