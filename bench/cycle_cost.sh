#!/usr/bin/env bash
# What a first cycle costs the machine against a plain sweeper of the same addresses: a /16 on
# loopback in a namespace of its own (every address answers), swept by vantorix-cli ("LAN
# 100Mbit"), by fping -g -i 1 -r 1 and by wire_floor (the same addresses sent the wire of the
# checks, one echo request and the NetBIOS and SNMP queries each, and nothing else: the floor
# of what the checks' wire costs on loopback), one after the other, RUNS times. For each: wall time,
# CPU (user + system), the most threads at any moment (polled every 50 ms) and the peak memory
# (maximum resident set), also per node, and the context switches per node (voluntary and
# involuntary, from the same accounting). STRACE=1 adds the system calls of a /20 first cycle
# under strace -c -f. A benchmark, not a test. Needs root and fping.
#   [RUNS=3] [STRACE=1] bench/cycle_cost.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
command -v fping >/dev/null || { echo "needs fping: apt-get install fping" >&2; exit 1; }
space=vtx-cost16
work=$(mktemp -d)
ip netns del "$space" 2>/dev/null || true
ip netns add "$space"
trap 'ip netns del "$space" 2>/dev/null || true; rm -rf "$work"' EXIT
ip -n "$space" link set lo up
nodes=65536

# Runs the command in the namespace under /usr/bin/time while polling its thread count; prints
# "wall cpu threads rss_kb switches".
measure() {  # program-name command...
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M %w %c" -o "$work/time" ip netns exec "$space" "$@" > /dev/null 2>&1 &
  local waiter=$! pid="" most=0 now
  while kill -0 "$waiter" 2>/dev/null; do
    [ -n "$pid" ] || pid=$(pgrep -n -x "$name" || true)
    if [ -n "$pid" ] && now=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null); then
      [ -z "$now" ] || [ "$now" -le "$most" ] || most=$now
    fi
    sleep 0.05
  done
  wait "$waiter" || true
  read -r wall user sys rss voluntary involuntary < <(tail -n 1 "$work/time")
  echo "$wall $(echo "$user + $sys" | bc) $most $rss $((voluntary + involuntary))"
}

# The yardstick of the checks' wire: what one echo and the two queries per address cost with
# nothing else around them.
cc -O2 -o "$work/wire_floor" "$root/bench/wire_floor.c"

for run in $(seq 1 "${RUNS:-3}"); do
  rm -rf "$work/home"
  echo "vantorix-cli $(measure vantorix-cli "$cli" scan --home "$work/home" --format json \
    --range 127.1.0.0-127.1.255.255)" >> "$work/results"
  echo "fping $(measure fping fping -g 127.1.0.0/16 -i 1 -r 1 -q -a)" >> "$work/results"
  echo "wire_floor $(measure wire_floor "$work/wire_floor" 127.1.0.0 65536)" >> "$work/results"
done

python3 - "$work/results" "$nodes" <<'PY'
import statistics, sys
nodes = int(sys.argv[2])
rows = {}
for line in open(sys.argv[1]):
    tool, *values = line.split()
    rows.setdefault(tool, []).append([float(v) for v in values])
print(f"/16 on loopback ({nodes:,} answering addresses), first cycle, {len(rows['fping'])} runs: min / median / max")
for tool, runs in rows.items():
    columns = list(zip(*runs))
    def spread(values, form):
        values = sorted(values)
        return " / ".join(form.format(v) for v in (values[0], statistics.median(values), values[-1]))
    print(f"  {tool:<13} wall {spread(columns[0], '{:.1f}')} s   cpu {spread(columns[1], '{:.1f}')} s   "
          f"threads {spread(columns[2], '{:.0f}')}   peak memory {spread([v / 1024 for v in columns[3]], '{:.1f}')} MB "
          f"({spread([v * 1024 / nodes for v in columns[3]], '{:.0f}')} B per node)   "
          f"context switches per node {spread([v / nodes for v in columns[4]], '{:.1f}')}")
PY

if [ -n "${STRACE:-}" ]; then
  command -v strace >/dev/null || { echo "STRACE=1 needs strace" >&2; exit 1; }
  rm -rf "$work/home"
  ip netns exec "$space" strace -c -f -o "$work/strace" "$cli" scan --home "$work/home" --format json \
    --range 127.1.0.0-127.1.15.255 > /dev/null 2>&1 || true
  echo "system calls of a /20 first cycle (strace -c -f), the busiest:"
  head -n 22 "$work/strace"
fi
