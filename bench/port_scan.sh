#!/usr/bin/env bash
# Times the port scan of the whole shipped services list from the lab's monitor namespace:
# vantorix-cli ports against nmap -sT -n on the same ports, on the banner host (10.199.1.17) and
# on the filtered host (10.199.1.19, every SYN dropped), RUNS times each.
# A benchmark, not a test: it reports and never fails a build. Needs root and nmap.
#   [RUNS=3] bench/port_scan.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install nmap" nmap
bring_up_lab
ports=$(grep -v "^#" "$root/tools/services.tsv" | cut -f1 | sort -n -u | paste -sd, -)
count=$(grep -vc "^#" "$root/tools/services.tsv")

timed() { /usr/bin/time -f "%e" -o "$work/time" ip netns exec "$MON" "$@" > "$work/out"; cat "$work/time"; }

printf "%-22s %-14s %8s %6s\n" host tool wall_s open
for run in $(seq 1 "${RUNS:-3}"); do
  for host in "$SVC_IP" "$FILTERED_IP"; do
    wall=$(timed "$cli" ports "$host" --home "$work/home" --format json)
    open=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['ports']))" "$work/out")
    printf "%-22s %-14s %8s %6s\n" "$host" vantorix-cli "$wall" "$open"
    wall=$(timed nmap -sT -n -Pn -p "$ports" "$host")
    open=$(grep -c '/tcp *open' "$work/out" || true)
    printf "%-22s %-14s %8s %6s\n" "$host" "nmap -sT" "$wall" "$open"
  done
done
echo "($count services in the list; vantorix-cli: start delay 380 ms, connect and banner time-out 1000 ms)"
