#!/usr/bin/env bash
# The Word and Excel exports open in LibreOffice with the table intact: one cycle of vantorix-cli
# over four of the lab's hosts writes both after it ends (--export), LibreOffice converts the .doc
# to text and the .xls to CSV, and the converted texts hold the table's cells. Needs the lab (root)
# and LibreOffice (libreoffice-writer-nogui, libreoffice-calc-nogui).
set -euo pipefail
cli=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ip netns exec vtx-mon "$cli" scan --home "$work/home" --range 10.199.1.10-10.199.1.13 --profile "$work/loop.vtx" \
  --export "doc:$work/nodes-\$profile.doc" --export "xls:$work/nodes-\$profile.xls" >/dev/null
[ -s "$work/nodes-loop.doc" ] && [ -s "$work/nodes-loop.xls" ] || fail "the exports were not written"
export HOME="$work"  # LibreOffice keeps its profile there
# Converts one file; the first start of LibreOffice in a fresh profile may end before converting,
# so a conversion that produced nothing is tried once more. Its output is shown on failure.
convert_to() {  # filter file expected-output
  for attempt in 1 2; do
    timeout 120 soffice --headless --norestore --convert-to "$1" --outdir "$work/out" "$2" \
      >>"$work/soffice.log" 2>&1 || true
    [ -s "$3" ] && return 0
  done
  cat "$work/soffice.log" >&2
  fail "LibreOffice did not convert $(basename "$2")"
}
convert_to "txt:Text (encoded):UTF8" "$work/nodes-loop.doc" "$work/out/nodes-loop.txt"
convert_to csv "$work/nodes-loop.xls" "$work/out/nodes-loop.csv"
for f in "$work/out/nodes-loop.txt" "$work/out/nodes-loop.csv"; do
  [ -s "$f" ] || fail "$(basename "$f") is missing"
  for cell in "Indirizzo IP" "10.199.1.12" "ONLINE" "Stessa LAN" "LABPC1" "Intel Corporate" "00:1B:21:0A:00:10"; do
    grep -q "$cell" "$f" || { cat "$f" >&2; fail "$(basename "$f") lacks $cell"; }
  done
done
# The spreadsheet kept the columns: the node's row has its address and state in two cells.
grep -q '^10\.199\.1\.12,ONLINE,' "$work/out/nodes-loop.csv" || { cat "$work/out/nodes-loop.csv" >&2; fail "the rows lost their cells"; }

# Host names that a spreadsheet would run as formulas reach LibreOffice's CSV import as text: the
# converted sheet holds their text and no formula.
lab=$(cd "$(dirname "$0")/../lab" && pwd)
python3 - "$lab" "$work/hostile.vtx" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import labtest
names = ['=1+2', '=HYPERLINK("http://a.invalid/";"clic")', "=cmd|' /C calc'!A0", '+1+2', '-1+2',
         '@SUM(1;2)']
labtest.write_profile(sys.argv[2], [("10.0.0.0", 256)],
                      nodes=[("10.0.0.%d" % (i + 1), name) for i, name in enumerate(names)])
PY
"$cli" export --home "$work/home" --profile "$work/hostile.vtx" --format csv --out "$work/hostile.csv"
convert_to fods "$work/hostile.csv" "$work/out/hostile.fods"
if grep -q 'table:formula' "$work/out/hostile.fods"; then
  grep -o 'table:formula="[^"]*"' "$work/out/hostile.fods" >&2
  fail "a host name became a formula"
fi
for text in "=1+2" "=HYPERLINK" "+1+2" "-1+2" "@SUM"; do
  grep -qF -e "$text" "$work/out/hostile.fods" || fail "the sheet lacks the text $text"
done
echo "office checks passed"
