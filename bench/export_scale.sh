#!/usr/bin/env bash
# The list exports of a large profile, in one run:
#   - vantorix-cli export of a 65,536-node profile in every format, 3 runs each (wall time and peak
#     memory from /usr/bin/time), beside the profile alone (a report command that finds no log
#     loads it and stops) and cat of each output for scale;
#   - headless LibreOffice opening the Word export of 4,096 and 65,536 rows (converting it to
#     text), and the Excel export of 65,536 rows for scale, 3 runs each.
# A benchmark, not a test: it reports and never fails a build. Needs LibreOffice and python3.
#   bench/export_scale.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work"  # LibreOffice keeps its profile there
python3 - "$root/tests/lab" "$work" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import labtest
for n in (4096, 65536):
    nodes = [("10.%d.%d.%d" % (i >> 16, (i >> 8) & 255, i & 255), "host-%d.example.lan" % i) for i in range(1, n + 1)]
    labtest.write_profile("%s/p%d.vtx" % (sys.argv[2], n), [("10.0.0.0", 4 * 65536)], nodes=nodes)
PY
"$cli" home --home "$work/home" >/dev/null
measure() {  # label command...: three runs, "min/median/max s, peak KB"
  local times=() peak=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r t m < <(tail -1 "$work/time")
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  printf "%s/%s/%s s, peak %d KB" $(printf '%s\n' "${times[@]}" | sort -n | paste -sd' ') "$peak"
}
echo "profile of 65,536 nodes loaded alone: $(measure "$cli" report --home "$work/home" --profile "$work/p65536.vtx")"
for f in txt csv xml html mhtml doc xls; do
  line=$(measure "$cli" export --home "$work/home" --profile "$work/p65536.vtx" --format "$f" --out "$work/n65536.$f")
  size=$(stat -c %s "$work/n65536.$f")
  cat_s=$( { /usr/bin/time -f "%e" cat "$work/n65536.$f" >/dev/null; } 2>&1 )
  printf "export %-5s 65,536 rows: %s; %d bytes (cat %s s)\n" "$f" "$line" "$size" "$cat_s"
done
"$cli" export --home "$work/home" --profile "$work/p4096.vtx" --format doc --out "$work/n4096.doc"
soffice --headless --norestore --convert-to txt --outdir "$work/warm" /dev/null >/dev/null 2>&1 || true
for n in 4096 65536; do
  echo "LibreOffice opens the Word export of $n rows: $(measure timeout 600 soffice --headless --norestore \
    --convert-to 'txt:Text (encoded):UTF8' --outdir "$work/out" "$work/n$n.doc")"
done
echo "LibreOffice opens the Excel export of 65536 rows: $(measure timeout 600 soffice --headless --norestore \
  --convert-to csv --outdir "$work/out" "$work/n65536.xls")"
