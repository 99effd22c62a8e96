#!/usr/bin/env bash
# How evenly a sweep paces its echo requests, from the kernel's own send times: a sweep of two
# ranges of 512 addresses behind the lab's router, where nobody answers ("LAN 100Mbit": one
# request per millisecond, two passes), while capture_requests.py records every request the
# monitor puts on its link. (Behind a router every frame goes to the router's known hardware
# address; on the LAN a frame to an address not yet resolved waits for its ARP answer, so the
# frames' times there show the neighbours' answers more than the sweep's pace.) Prints the shortest
# gap between two requests, how many gaps fall under 0.95 and 0.9 interval, the most requests
# in any 10 intervals, and the discovery phase against the pacing floor of its settings.
# A benchmark, not a test: it reports and never fails a build. Needs root.
#   [RUNS=3] bench/pacing.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
bring_up_lab

one_run() {
  rm -f "$work/ready" "$work/stamps"
  ip netns exec "$MON" python3 "$root/bench/capture_requests.py" eth0 "$MON_IP" "$work/stamps" \
    "$work/ready" &
  local capture=$!
  until [ -e "$work/ready" ]; do sleep 0.05; done
  in_mon "$cli" scan --home "$work/home-$1" --format json --timing \
    --range 10.199.16.0-10.199.17.255 --range 10.199.18.0-10.199.19.255 \
    > "$work/cli.json" 2> "$work/cli.err"
  kill -TERM "$capture"
  wait "$capture"
  python3 - "$work/stamps" "$work/cli.json" "$(grep '^timing' "$work/cli.err")" <<'PY'
import bisect, collections, json, sys
rows = [line.split() for line in open(sys.argv[1])]
# The cycle's requests carry the engine's identifier: the most frequent one. (IP checks and hop
# probes use identifiers of their own threads.)
engine_id = collections.Counter(r[1] for r in rows).most_common(1)[0][0]
times = [float(r[0]) for r in rows if r[1] == engine_id]
gaps = [(b - a) * 1000 for a, b in zip(times, times[1:])]
interval = 1.0
busiest = max(bisect.bisect_left(times, t + 10 * interval / 1000) - i for i, t in enumerate(times))
found = len(json.load(open(sys.argv[2]))["nodes"])
fields = dict(part.split("=") for part in sys.argv[3].split()[1:])
# Two ranges of 512 addresses (508 host addresses each), P 2, a 1 ms, BS 64 with 20 ms block
# pauses, 25 ms range pauses: pass 1 asks all 1016, pass 2 those that did not answer.
sends = 1016 + (1016 - found)
floor = sends * interval + 2 * (2 * 512 // 64) * 20 + 2 * 2 * 25
discovery = int(fields["discovery_ms"])
gs = sorted(gaps); print("median gap %.3f p90 %.3f" % (gs[len(gs)//2], gs[len(gs)*9//10]))
print(f"requests {len(times)} (expected {sends}); shortest gap {min(gaps):.3f} ms; "
      f"gaps under 0.95 ms: {sum(g < 0.95 for g in gaps)}, under 0.9 ms: {sum(g < 0.9 for g in gaps)}; "
      f"most requests in 10 intervals: {busiest}; discovery {discovery} ms against a floor of "
      f"{floor:.0f} ms ({100.0 * (discovery - floor) / floor:+.1f} %)")
PY
}

for run in $(seq 1 "${RUNS:-1}"); do one_run "$run"; done
