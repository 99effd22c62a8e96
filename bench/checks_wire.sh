#!/usr/bin/env bash
# What the IP checks put on the wire: the NetBIOS (UDP 137) and SNMP (UDP 161) queries of a first
# cycle over a /22 on loopback in a namespace of its own (every address answers the ping, nobody
# the queries), captured with tcpdump, for one or more vantorix-cli builds in turn, RUNS times
# each. For each kind and run: how many queries, to how many addresses, the gaps between two
# queries of the kind (shortest, 5th percentile, median, mean), the shortest gap from a check's
# NetBIOS query to its SNMP one, and how much of the order follows the addresses (the order the
# echo replies, and so the checks, came in). With two builds it also says whether the runs sent
# the same queries to the same addresses, and in the same order. A benchmark, not a test: it
# reports and never fails a build. Needs root and tcpdump.
#   [RUNS=2] [RANGE=127.2.0.0-127.2.3.255] bench/checks_wire.sh path/to/vantorix-cli [another...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 path/to/vantorix-cli [another...]" >&2; exit 2; }
command -v tcpdump >/dev/null || { echo "needs tcpdump" >&2; exit 1; }
range=${RANGE:-127.2.0.0-127.2.3.255}
space=vtx-wire
work=$(mktemp -d)
ip netns del "$space" 2>/dev/null || true
ip netns add "$space"
trap 'ip netns del "$space" 2>/dev/null || true; rm -rf "$work"' EXIT
ip -n "$space" link set lo up

n=0
for run in $(seq 1 "${RUNS:-2}"); do
  for cli in "$@"; do
    n=$((n + 1))
    out="$work/$n"
    ip netns exec "$space" tcpdump -i lo -n -B 16384 -U -w "$out.pcap" \
      'udp and (dst port 137 or dst port 161)' 2> "$out.tcpdump" &
    dump=$!
    until grep -q "listening on" "$out.tcpdump" 2>/dev/null; do sleep 0.05; done
    rm -rf "$work/home"
    ip netns exec "$space" "$cli" scan --home "$work/home" --format json --timing --range "$range" \
      > /dev/null 2> "$out.err" || true
    sleep 0.5
    kill -INT "$dump"
    wait "$dump" || true
    tcpdump -tt -n -r "$out.pcap" 2> /dev/null > "$out.txt"
    echo "$cli" > "$out.name"
  done
done

python3 - "$work" "$n" <<'PY'
import statistics, sys, ipaddress
work, count = sys.argv[1], int(sys.argv[2])

def read(path):
    kinds = {"137": [], "161": []}
    for line in open(path):
        parts = line.split()
        # 1734480000.123456 IP 127.0.0.1.12035 > 127.2.0.5.137: UDP, length 50
        if len(parts) < 5 or parts[1] != "IP":
            continue
        destination = parts[4].rstrip(":")
        address, port = destination.rsplit(".", 1)
        if port in kinds:
            kinds[port].append((float(parts[0]), address))
    return kinds

def follows_addresses(addresses):
    keys = [int(ipaddress.ip_address(a)) for a in addresses]
    if len(keys) < 2:
        return 1.0
    return sum(1 for a, b in zip(keys, keys[1:]) if b > a) / (len(keys) - 1)

runs = []
for i in range(1, count + 1):
    name = open(f"{work}/{i}.name").read().strip()
    timing = [l.strip() for l in open(f"{work}/{i}.err") if l.startswith("timing")]
    runs.append((name, read(f"{work}/{i}.txt"), timing))

for name, kinds, timing in runs:
    print(name)
    nbt_at = {}
    for t, a in kinds["137"]:
        nbt_at.setdefault(a, t)
    for port, label in (("137", "NetBIOS"), ("161", "SNMP")):
        queries = kinds[port]
        gaps = sorted((b[0] - a[0]) * 1000 for a, b in zip(queries, queries[1:]))
        if not gaps:
            print(f"  {label:<8} {len(queries)} queries")
            continue
        p5 = gaps[len(gaps) // 20]
        print(f"  {label:<8} {len(queries)} queries to {len({a for _, a in queries})} addresses; gap ms "
              f"min {gaps[0]:.3f}  p5 {p5:.3f}  median {statistics.median(gaps):.3f}  "
              f"mean {statistics.mean(gaps):.3f}; in address order {follows_addresses([a for _, a in queries]):.1%}")
    after = [(t - nbt_at[a]) * 1000 for t, a in kinds["161"] if a in nbt_at]
    if after:
        print(f"  SNMP after the check's NetBIOS query: min {min(after):.3f} ms  median "
              f"{statistics.median(after):.3f} ms")
    for line in timing:
        print(f"  {line}")

names = sorted({name for name, _, _ in runs})
if len(names) > 1:
    print("between the builds:")
    first = {name: kinds for name, kinds, _ in reversed(runs)}
    base = first[names[0]]
    for other in names[1:]:
        for port, label in (("137", "NetBIOS"), ("161", "SNMP")):
            a = [x for _, x in base[port]]
            b = [x for _, x in first[other][port]]
            print(f"  {label:<8} {names[0]} vs {other}: count {len(a)} / {len(b)}, same addresses "
                  f"{sorted(a) == sorted(b)}, same order {a == b}")
PY
