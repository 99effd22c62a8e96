#!/usr/bin/env bash
# The SNMP details tree in the lab, measured with "vantorix-cli snmp":
#  1. the whole tree of the lab agent (LAN Manager from a script) and of the stock snmpd on the
#     routed Linux host, 3 runs each, against snmpwalk -v1 of the same subtrees (system,
#     interfaces, IP, ICMP, TCP, UDP, Host Resources, LAN Manager), 3 runs;
#  2. a host that drops UDP, asked with three communities: the time to "failed".
# Needs root and a built tree.   bash bench/snmp_tree.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build}")/bin/vantorix-cli
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install snmp python3" snmpwalk python3
bring_up_lab

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }

# The whole tree of one agent, 3 runs, against snmpwalk -v1 of the same subtrees, 3 runs.
measure_agent() {  # label address community
  local label=$1 address=$2 community=$3
  for run in 1 2 3; do
    t0=$(now)
    in_mon "$cli" snmp "$address" --community "$community" --format json > "$work/tree.json"
    t1=$(now)
    python3 - "$work/tree.json" "$(elapsed "$t0" "$t1")" "$run" "$label" <<'PY'
import json, sys
tree = json.load(open(sys.argv[1]))
def count(nodes):
    return sum(1 + count(n.get("children", [])) for n in nodes)
print(f"{sys.argv[4]}: vantorix-cli snmp run {sys.argv[3]}: {sys.argv[2]} s, {tree['requests']} requests, "
      f"{count(tree['tree'])} lines, {tree['outcome']}")
PY
  done
  subtrees=(.1.3.6.1.2.1.1 .1.3.6.1.2.1.2 .1.3.6.1.2.1.4 .1.3.6.1.2.1.5 .1.3.6.1.2.1.6 .1.3.6.1.2.1.7
            .1.3.6.1.2.1.25 .1.3.6.1.4.1.77.1)
  for run in 1 2 3; do
    t0=$(now)
    objects=0
    for subtree in "${subtrees[@]}"; do
      n=$(in_mon snmpwalk -v1 -c "$community" -On -t 1 -r 2 "$address" "$subtree" | wc -l)
      objects=$((objects + n))
    done
    t1=$(now)
    echo "$label: snmpwalk -v1 run $run: $(elapsed "$t0" "$t1") s, $objects objects"
  done
}
measure_agent "lab agent (LAN Manager script)" "$SNMP_IP" "$COMMUNITY"
measure_agent "stock snmpd" "$HOP1_IP" "$STOCK_COMMUNITY"

t0=$(now)
in_mon "$cli" snmp "$TCPONLY_IP" --community a --community b --community c > /dev/null || true
t1=$(now)
echo "no agent (UDP dropped), 3 communities: failed after $(elapsed "$t0" "$t1") s"
