#!/usr/bin/env bash
# A cycle's time with the lab's name server answering and with it stopped (kill -STOP): a /24
# (the LAN) and a /20 (10.199.0.0/20: the LAN, the routed hosts and the 1,022-address block), in
# pairs, each on a fresh profile for the answering run and on that same profile when the server
# is silent. The goal: silent at most answering + 15 s. A benchmark, not a test. Needs root.
#   [RUNS=2] bench/name_server_silence.sh [path/to/vantorix-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/bin/vantorix-cli}
source "$root/bench/lab_bench.sh"
bring_up_lab

name_server() {  # STOP|CONT
  local pid
  for pid in $(ip netns pids vtx-dns); do kill -"$1" "$pid" || true; done
}
trap 'name_server CONT; rm -rf "$work"; [ -z "$started_lab" ] || "$root/tests/lab/lab-down.sh" >/dev/null' EXIT

cycle_ms() {  # profile range...
  local profile=$1
  shift
  local args=()
  for range in "$@"; do args+=(--range "$range"); done
  in_mon "$cli" scan --home "$work" --profile "$profile" "${args[@]}" --format json 2>/dev/null |
    tail -1 | python3 -c 'import json, sys; r = json.load(sys.stdin); print(r["cycle_ms"], sum(1 for n in r["nodes"] if n["Status"] == "ONLINE"))'
}

for run in $(seq 1 "${RUNS:-2}"); do
  for size in 24 20; do
    if [ "$size" = 24 ]; then ranges=(10.199.1.0-10.199.1.255); else ranges=(10.199.0.0-10.199.15.255); fi
    profile="$work/p$size-$run.vtx"
    read -r answering online < <(cycle_ms "$profile" "${ranges[@]}")
    name_server STOP
    read -r silent _ < <(cycle_ms "$profile" "${ranges[@]}")
    name_server CONT
    printf '/%s  %4s online  answering %7s ms  silent %7s ms  (+%s ms)\n' \
      "$size" "$online" "$answering" "$silent" "$((silent - answering))"
  done
done
