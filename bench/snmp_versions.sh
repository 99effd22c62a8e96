#!/usr/bin/env bash
# The SNMP details tree of the lab agent through SNMPv1, v2c and v3 (authPriv, SHA-1 and AES-128),
# measured with "vantorix-cli snmp", against snmpwalk -v1 and snmpbulkwalk -v2c and -v3 of the
# same subtrees (system, interfaces, IP, ICMP, TCP, UDP, Host Resources, LAN Manager), RUNS runs
# each, in the same run. For each: the time (the CLI's own reading time and its whole run; the
# walks' whole run), and the requests the agent received, from its snmpInPkts counter (read
# before and after, less the read itself). A benchmark: it reports and never fails.
# Needs root and a built tree.   [RUNS=3] [BULK=25] bash bench/snmp_versions.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "${1:-$root/build}")/bin/vantorix-cli
source "$root/bench/lab_bench.sh"
needs_tools "apt-get install snmp python3" snmpwalk snmpbulkwalk snmpget python3
bring_up_lab
runs=${RUNS:-3}
bulk=${BULK:-25}

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.3f}')"; }
received() { in_mon snmpget -v1 -c "$COMMUNITY" -Oqv -t 1 -r 2 "$SNMP_IP" .1.3.6.1.2.1.11.1.0; }

umask 077
printf '%s\n' "$V3_PRIV_AUTH_PASS" > "$work/auth"
printf '%s\n' "$V3_PRIV_PRIV_PASS" > "$work/priv"

declare -A cli_args=(
  [1]="--community $COMMUNITY"
  [2c]="--snmp-version 2c --community $V2C_COMMUNITY --bulk-size $bulk"
  [3]="--snmp-version 3 --user $V3_PRIV_USER --auth-protocol SHA --auth-pass-file $work/auth --priv-protocol AES --priv-pass-file $work/priv --bulk-size $bulk"
)
for version in 1 2c 3; do
  for run in $(seq 1 "$runs"); do
    before=$(received)
    t0=$(now)
    # shellcheck disable=SC2086
    in_mon "$cli" snmp "$SNMP_IP" ${cli_args[$version]} --format json > "$work/tree.json"
    t1=$(now)
    after=$(received)
    python3 - "$work/tree.json" "$(elapsed "$t0" "$t1")" "$run" "$version" "$((after - before - 1))" <<'PY'
import json, sys
tree = json.load(open(sys.argv[1]))
def count(nodes):
    return sum(1 + count(n.get("children", [])) for n in nodes)
print(f"vantorix-cli snmp -v{sys.argv[4]:<2} run {sys.argv[3]}: reading {tree['elapsed_ms'] / 1000:.3f} s, "
      f"whole run {sys.argv[2]} s, {tree['requests']} requests counted, {sys.argv[5]} received by the agent, "
      f"{count(tree['tree'])} lines, {tree['outcome']}")
PY
  done
done

subtrees=(.1.3.6.1.2.1.1 .1.3.6.1.2.1.2 .1.3.6.1.2.1.4 .1.3.6.1.2.1.5 .1.3.6.1.2.1.6 .1.3.6.1.2.1.7
          .1.3.6.1.2.1.25 .1.3.6.1.4.1.77.1)
declare -A walks=(
  [snmpwalk -v1]="snmpwalk -v1 -c $COMMUNITY"
  [snmpbulkwalk -v2c]="snmpbulkwalk -v2c -c $V2C_COMMUNITY -Cr$bulk"
  [snmpbulkwalk -v3]="snmpbulkwalk -v3 -l authPriv -u $V3_PRIV_USER -a SHA -A $V3_PRIV_AUTH_PASS -x AES -X $V3_PRIV_PRIV_PASS -Cr$bulk"
)
for walk in "snmpwalk -v1" "snmpbulkwalk -v2c" "snmpbulkwalk -v3"; do
  for run in $(seq 1 "$runs"); do
    before=$(received)
    t0=$(now)
    objects=0
    for subtree in "${subtrees[@]}"; do
      # shellcheck disable=SC2086
      n=$(in_mon ${walks[$walk]} -On -t 1 -r 2 "$SNMP_IP" "$subtree" | wc -l)
      objects=$((objects + n))
    done
    t1=$(now)
    after=$(received)
    echo "$walk run $run: $(elapsed "$t0" "$t1") s, $((after - before - 1)) received by the agent, $objects objects"
  done
done
