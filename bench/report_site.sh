#!/usr/bin/env bash
# The HTML report's figures with report_bench (offscreen, no lab): the site of 25 steps x 1,000
# nodes (3 runs), of 200 x 5,000, of a 999-hour report (59,941 steps) over 10 nodes and of 2,000 x
# 500 (memory against the report's length), each with its time, longest stall of the window's
# thread, peak memory and size; then "Graphic HTML" of 65,536 nodes (3 runs).
# Needs a built tree.   bash bench/report_site.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$(realpath "${1:-$root/build}")/bin/report_bench
export QT_LOGGING_RULES="qt.qpa.*=false"
for run in 1 2 3; do "$bench" 25 1000 2>/dev/null; done
for size in "200 5000" "59941 10" "2000 500"; do "$bench" $size 2>/dev/null; done
for run in 1 2 3; do "$bench" --profile-html 65536 2>/dev/null; done
