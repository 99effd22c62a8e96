#!/usr/bin/env bash
# The route tools against the lab, in one run:
#   - the hierarchical view of a profile of the lab's hosts (vantorix-cli tree, 10 workers) against
#     traceroute -I run for each of those hosts one after another;
#   - the advanced traceroute on the 3-hop host for 60 s (vantorix-cli trace) against
#     mtr --report -c 12 (12 rounds, one each 5 s, as the hop monitors probe).
# A benchmark, not a test: it reports and never fails a build. Needs root, traceroute and mtr.
#   bench/route_tools.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install traceroute mtr-tiny" traceroute mtr
bring_up_lab
hosts=("$R1_LAN" "$PLAIN_IP" "$SNMP_IP" "$NBT_IP" "$WIN_IP" "$SMTP_IP" "$SVC_IP" "$HOP1_IP" "$HOP2_IP" "$SILENT_IP")
args=()
for h in "${hosts[@]}"; do args+=(--range "$h-$h"); done
in_mon "$cli" scan --home "$work/home" --profile "$work/lab.vtx" "${args[@]}" >/dev/null

start=$(date +%s.%N)
in_mon "$cli" tree --home "$work/home" --profile "$work/lab.vtx" > "$work/tree.txt"
tree_s=$(echo "$(date +%s.%N) - $start" | bc)
start=$(date +%s.%N)
for h in "${hosts[@]}"; do in_mon traceroute -I -n -q 1 -w 1 "$h" >/dev/null 2>&1 || true; done
trace_s=$(echo "$(date +%s.%N) - $start" | bc)
printf "hierarchical view of %d hosts: vantorix-cli tree %.2f s (%d tree lines); traceroute -I one after another %.2f s\n" \
  "${#hosts[@]}" "$tree_s" "$(grep -c . "$work/tree.txt")" "$trace_s"

echo "advanced traceroute on $HOP2_IP, 60 s:"
in_mon "$cli" trace "$HOP2_IP" --seconds 60 > "$work/trace.txt" &
in_mon mtr --report --report-cycles 12 -i 5 -n "$HOP2_IP" > "$work/mtr.txt" 2>&1 &
wait
cat "$work/trace.txt" "$work/mtr.txt"
