#!/usr/bin/env bash
# What the metrics of a /16 cost a real Prometheus: a /16 on loopback in a namespace of its own
# (every address answers, so the list has 65,536 nodes) swept by vantorix-cli scan with
# --metrics-listen, scraped by /usr/bin/prometheus (a fresh TSDB in a temporary folder, web on
# loopback in the same namespace) that also scrapes itself. Two runs: --metrics-nodes all and
# --metrics-nodes trapped (a new profile traps nothing, so only the ranges' totals). Per run:
# the cycle times (--timing), one scrape of our own after the first and second cycles (plain
# and gzip: bytes and time), and from Prometheus's API the samples per scrape, the series of
# the job by name, the scrape durations (the first full scrape, which also makes the series,
# apart from the later ones), the head series and Prometheus's memory (its own
# process_resident_memory_bytes, and VmHWM / VmRSS from /proc), with the scan's own VmHWM.
# A benchmark, not a test. Needs root, curl and prometheus.
# RANGE= another range, for a quick try of the script itself.
#   [CYCLES=3] [INTERVAL=30] [SCRAPE_INTERVAL=5s] [SCRAPE_TIMEOUT=5s] \
#     bench/metrics_prometheus.sh [path/to/vantorix-cli] [all|trapped]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
shift || true
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(all trapped)
prometheus=${PROMETHEUS:-/usr/bin/prometheus}
cycles=${CYCLES:-3}
interval=${INTERVAL:-30}
range=${RANGE:-127.1.0.0-127.1.255.255}
scrape_interval=${SCRAPE_INTERVAL:-5s}
scrape_timeout=${SCRAPE_TIMEOUT:-5s}
command -v curl >/dev/null || { echo "needs curl" >&2; exit 1; }
[ -x "$prometheus" ] || { echo "needs prometheus: apt-get install prometheus" >&2; exit 1; }
[ -x "$cli" ] || { echo "no $cli" >&2; exit 1; }
# A copy of the program away from its tree takes the shipped files from the build tree.
[ -d "$(dirname "$cli")/../share/vantorix" ] || export VANTORIX_SHARE=${VANTORIX_SHARE:-$root/build/share/vantorix}
space=vtx-prom16
port=9464
web=127.0.0.1:9090
work=$(mktemp -d)
prom_pid=""
scan_pid=""

stop() {  # pid: SIGTERM, then SIGKILL after 10 s
  local pid=$1 i
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null || true
  for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$scan_pid"
  stop "$prom_pid"
  ip netns del "$space" 2>/dev/null || true
  rm -rf "$work"
}
ip netns del "$space" 2>/dev/null || true
ip netns add "$space"
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
ip -n "$space" link set lo up
in_space() { ip netns exec "$space" "$@"; }

cat > "$work/prometheus.yml" <<EOF
global:
  scrape_interval: $scrape_interval
  scrape_timeout: $scrape_timeout
scrape_configs:
  - job_name: vantorix
    static_configs:
      - targets: ['127.0.0.1:$port']
  - job_name: prometheus
    static_configs:
      - targets: ['$web']
EOF
"$(dirname "$prometheus")/promtool" check config "$work/prometheus.yml" > /dev/null 2>&1 ||
  { echo "promtool rejects the configuration" >&2; exit 1; }

# One instant query's result as JSON ("time" optional).
query() {  # promql [time]
  local at=()
  [ -z "${2:-}" ] || at=(--data-urlencode "time=$2")
  in_space curl -s -G --max-time 30 --data-urlencode "query=$1" "${at[@]}" "http://$web/api/v1/query"
}

# One scrape of our own: "how seconds bytes-on-the-wire bytes-of-text".
own_scrape() {  # plain|gzip
  local ask=()
  [ "$1" = plain ] || ask=(--compressed)
  in_space curl -s -o "$work/body" --max-time 30 "${ask[@]}" -w "$1 %{time_total} %{size_download}" \
    "http://127.0.0.1:$port/metrics" && echo " $(stat -c %s "$work/body")"
}

run() {  # all|trapped
  local mode=$1 dir=$work/$1 i done_cycles=0 scraped=0 hwm=0 now
  mkdir -p "$dir/tsdb"
  ip netns exec "$space" "$prometheus" --config.file="$work/prometheus.yml" \
    --storage.tsdb.path="$dir/tsdb" --web.listen-address="$web" --log.level=warn \
    --enable-feature=extra-scrape-metrics > /dev/null 2> "$dir/prometheus.err" &
  prom_pid=$!
  for i in $(seq 100); do
    in_space curl -sf -o /dev/null "http://$web/-/ready" && break
    kill -0 "$prom_pid" 2>/dev/null || { cat "$dir/prometheus.err" >&2; exit 1; }
    sleep 0.2
  done
  ip netns exec "$space" "$cli" scan --home "$dir/home" --timing --format json --cycles "$cycles" \
    --interval "$interval" --range "$range" --metrics-listen "127.0.0.1:$port" \
    --metrics-nodes "$mode" > "$dir/cycles.json" 2> "$dir/scan.err" &
  scan_pid=$!
  local start=$(date +%s.%N)
  # Our own scrapes come in the pause after the first and the second cycle (not after the last,
  # whose figures the run stops serving once Prometheus has them). The scan's peak memory is
  # polled on the way.
  while kill -0 "$scan_pid" 2>/dev/null; do
    now=$(awk '/^VmHWM/ {print $2}' "/proc/$scan_pid/status" 2>/dev/null || true)
    [ -z "$now" ] || hwm=$now
    done_cycles=$(wc -l < "$dir/cycles.json")
    if [ "$done_cycles" -gt "$scraped" ] && [ "$done_cycles" -lt "$cycles" ] && [ "$scraped" -lt 2 ]; then
      scraped=$done_cycles
      sleep 1
      { own_scrape plain; own_scrape gzip; } | sed "s/^/$done_cycles /" >> "$dir/own" || true
    fi
    sleep 1
  done
  local rc=0
  wait "$scan_pid" || rc=$?
  scan_pid=""
  local end=$(date +%s.%N)
  [ "$rc" -eq 0 ] || { echo "$mode: scan ended with $rc" >&2; tail -5 "$dir/scan.err" >&2; }
  # Two more self-scrapes, so that Prometheus's own figures cover the end of the run.
  sleep 11
  local span=$(( $(date +%s) - ${start%.*} + 60 ))s
  query "scrape_samples_scraped{job=\"vantorix\"}[$span]" > "$dir/samples.json"
  query "scrape_duration_seconds{job=\"vantorix\"}[$span]" > "$dir/durations.json"
  query "scrape_body_size_bytes{job=\"vantorix\"}[$span]" > "$dir/body.json"
  query "up{job=\"vantorix\"}[$span]" > "$dir/up.json"
  query "prometheus_tsdb_head_series[$span]" > "$dir/head.json"
  query "process_resident_memory_bytes{job=\"prometheus\"}[$span]" > "$dir/rss.json"
  query "go_memstats_heap_inuse_bytes{job=\"prometheus\"}[$span]" > "$dir/heap.json"
  grep -E '^(VmHWM|VmRSS)' "/proc/$prom_pid/status" > "$dir/prometheus.status"
  # Series of our job in the head at the last full scrape (later ones are marked stale).
  local last_full
  last_full=$(python3 - "$dir/samples.json" <<'PY'
import json, sys
values = json.load(open(sys.argv[1]))["data"]["result"][0]["values"]
top = max(float(v) for _, v in values)
print([t for t, v in values if float(v) == top][-1])
PY
)
  query "count({job=\"vantorix\"})" "$last_full" > "$dir/series_ours.json"
  query "count by (__name__) ({job=\"vantorix\"})" "$last_full" > "$dir/series_names.json"
  stop "$prom_pid"
  prom_pid=""
  python3 - "$mode" "$dir" "$hwm" "$start" "$end" "$rc" <<'PY'
import json, os, statistics, sys
mode, d, scan_hwm, start, end, rc = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
def series(name):
    try:
        result = json.load(open(os.path.join(d, name + ".json")))["data"]["result"]
    except (OSError, KeyError, ValueError):
        return []
    return [(float(t), float(v)) for t, v in result[0]["values"]] if result else []
MB = 1e6
samples, durations, body, up = series("samples"), series("durations"), dict(series("body")), dict(series("up"))
head, rss, heap = series("head"), series("rss"), series("heap")
top = max(v for _, v in samples)
full = [t for t, v in samples if v == top and up.get(t) == 1]
dur = dict(durations)
full_dur = [dur[t] * 1000 for t in full if t in dur]
failed = sum(1 for t, v in up.items() if v == 0 and start <= t <= end)
ours = json.load(open(os.path.join(d, "series_ours.json")))["data"]["result"]
print(f"== --metrics-nodes {mode}" + ("" if rc == "0" else f" (scan exit status {rc})"))
for line in open(os.path.join(d, "scan.err")):
    if line.startswith("timing"):
        print("  " + line.rstrip())
cycles = [json.loads(line) for line in open(os.path.join(d, "cycles.json")) if line.strip()]
print("  cycles (ms):", ", ".join(str(c.get("cycle_ms")) for c in cycles), f"  run {end - start:.0f} s")
names = json.load(open(os.path.join(d, "series_names.json")))["data"]["result"]
names = sorted(((r["metric"]["__name__"], int(r["value"][1])) for r in names), key=lambda n: -n[1])
rows = [
    ("samples per full scrape", f"{top:,.0f}"),
    ("series of the job in the head", f"{float(ours[0]['value'][1]):,.0f}" if ours else "?"),
    ("  of which", ", ".join(f"{n} {c:,}" for n, c in names if c > 1) or "-"),
    ("scrapes of Prometheus", f"{len(samples)} ({len(full)} full, {failed} failed during the run)"),
]
if full and full[-1] in body:
    rows.append(("body per full scrape (Prometheus)", f"{body[full[-1]]:,.0f} bytes of text"))
# The first full scrape also makes every series in the head; the ones after only append.
if full_dur:
    rows.append(("first full scrape (Prometheus)", f"{full_dur[0]:.0f} ms"))
if len(full_dur) > 1:
    later = full_dur[1:]
    rows.append(("later full scrapes (Prometheus)", f"last {later[-1]:.0f} ms, median {statistics.median(later):.0f}, max {max(later):.0f}"))
all_dur = [v * 1000 for _, v in durations]
if all_dur:
    rows.append(("scrape duration, any scrape", f"max {max(all_dur):.0f} ms"))
for line in open(os.path.join(d, "own")) if os.path.exists(os.path.join(d, "own")) else []:
    cycle, how, secs, wire, text = line.split()
    rows.append((f"own scrape after cycle {cycle}, {how}", f"{int(wire):,} bytes ({int(text):,} of text), {float(secs) * 1000:.0f} ms"))
if head:
    rows.append(("prometheus_tsdb_head_series", f"last {head[-1][1]:,.0f}, max {max(v for _, v in head):,.0f}"))
if rss:
    rows.append(("Prometheus RSS (own metric)", f"last {rss[-1][1] / MB:.0f} MB, max {max(v for _, v in rss) / MB:.0f} MB"))
if heap:
    rows.append(("Prometheus heap in use", f"last {heap[-1][1] / MB:.0f} MB, max {max(v for _, v in heap) / MB:.0f} MB"))
status = dict(line.split(":", 1) for line in open(os.path.join(d, "prometheus.status")))
rows.append(("Prometheus /proc", f"VmHWM {int(status['VmHWM'].split()[0]) / 1000:.0f} MB, VmRSS {int(status['VmRSS'].split()[0]) / 1000:.0f} MB"))
rows.append(("vantorix-cli VmHWM", f"{scan_hwm / 1000:.0f} MB"))
width = max(len(k) for k, _ in rows)
for k, v in rows:
    print(f"  {k:<{width}}  {v}")
PY
}

echo "load before: $(uptime)"
for mode in "${modes[@]}"; do
  run "$mode"
done
echo "load after: $(uptime)"
