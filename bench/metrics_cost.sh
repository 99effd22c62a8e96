#!/usr/bin/env bash
# What serving the metrics costs, on the worst case of a /16 on loopback in a namespace of its
# own (every address answers, so the list has 65,536 nodes): two runs of two cycles each, one
# not scraped and one scraped every second over HTTP. Gives each run's cycle times (--timing),
# and for the scraped run every scrape's time and size (curl), those of the first cycle (which
# has no completed cycle to show yet) apart; every other scrape asks for gzip, as Prometheus
# does. A benchmark, not a test. Needs root.
#   bench/metrics_cost.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
command -v curl >/dev/null || { echo "needs curl" >&2; exit 1; }
space=vtx-metrics16
port=9464
work=$(mktemp -d)
ip netns del "$space" 2>/dev/null || true
ip netns add "$space"
trap 'ip netns del "$space" 2>/dev/null || true; rm -rf "$work"' EXIT
ip -n "$space" link set lo up
in_space() { ip netns exec "$space" "$@"; }

scan() {  # name [extra options]
  local name=$1
  shift
  in_space "$cli" scan --home "$work/$name" --timing --format json --cycles 2 --interval 0 \
    --range 127.1.0.0-127.1.255.255 "$@" > /dev/null 2> "$work/$name.err"
  grep '^timing' "$work/$name.err" | sed "s/^/$name: /"
}

scan quiet

# The scraped run: one scrape a second (each waits for the one before) until the scan ends,
# plain and gzip in turn.
scan scraped --metrics-listen "127.0.0.1:$port" &
scan_pid=$!
sleep 1
n=0
while kill -0 "$scan_pid" 2>/dev/null; do
  n=$((n + 1))
  if [ $((n % 2)) -eq 0 ]; then how=gzip; ask=(--compressed); else how=plain; ask=(); fi
  # time, bytes on the wire, how, bytes of text (after gzip is undone)
  line=$(in_space curl -s -o "$work/body" --max-time 10 "${ask[@]}" -w "%{time_total} %{size_download} $how" \
    "http://127.0.0.1:$port/metrics") && echo "$line $(stat -c %s "$work/body")" >> "$work/scrapes" || true
  sleep 1
done
wait "$scan_pid"

python3 - "$work/scrapes" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
empty = [float(t) * 1000 for t, _, _, text in rows if int(text) == 0]
print(f"scrapes: {len(rows)} ({len(empty)} before the first cycle completed, median {statistics.median(empty):.2f} ms)"
      if empty else f"scrapes: {len(rows)}")
for how in ("plain", "gzip"):
    full = [(float(t) * 1000, int(s)) for t, s, h, text in rows if int(text) > 0 and h == how]
    if full:
        times = sorted(t for t, _ in full)
        print(f"{how} scrapes of the /16's figures: {len(full)}, {full[-1][1]:,} bytes, time min {times[0]:.1f} "
              f"median {statistics.median(times):.1f} max {times[-1]:.1f} ms")
PY
