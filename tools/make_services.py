#!/usr/bin/env python3
"""Builds assets/appfolder/vtxservices.dat from tools/services.tsv.

File layout (little-endian): count (u32), then per entry: port (i32), L1 (u32, name length + 1),
name + NUL, L2 (u32, description length + 1), description + NUL. Entries in ascending port order.
Run from anywhere: python3 tools/make_services.py
"""
import struct
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "services.tsv"
TARGET = HERE.parent / "assets" / "appfolder" / "vtxservices.dat"


def read_entries(path):
    entries = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            sys.exit(f"{path}:{number}: expected port, name and description separated by tabs")
        port, name, description = int(fields[0]), fields[1].strip(), fields[2].strip()
        if not 1 <= port <= 65535 or not name or len(name.encode()) > 99 or len(description.encode()) > 299:
            sys.exit(f"{path}:{number}: port, name or description out of bounds")
        entries.append((port, name, description))
    # Stable sort: same-port entries keep their order, as the program's own list does.
    return sorted(entries, key=lambda e: e[0])


def encode(entries):
    out = bytearray(struct.pack("<I", len(entries)))
    for port, name, description in entries:
        n, d = name.encode() + b"\0", description.encode() + b"\0"
        out += struct.pack("<iI", port, len(n)) + n + struct.pack("<I", len(d)) + d
    return bytes(out)


if __name__ == "__main__":
    entries = read_entries(SOURCE)
    TARGET.parent.mkdir(parents=True, exist_ok=True)
    TARGET.write_bytes(encode(entries))
    print(f"{TARGET}: {len(entries)} services")
