#!/usr/bin/env python3
"""Answers ICMP echo requests the way a Windows stack does: TTL 128 and code 0 whatever code the
request carried. Runs in a lab namespace whose kernel echo is switched off."""
import socket
import struct
import sys


def checksum(data: bytes) -> int:
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return ~total & 0xFFFF


def main() -> None:
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_TTL, 128)
    while True:
        packet, (source, _) = sock.recvfrom(2048)
        ihl = (packet[0] & 0x0F) * 4
        icmp = packet[ihl:]
        if len(icmp) < 8 or icmp[0] != 8:
            continue
        reply = bytearray(b"\0\0\0\0" + icmp[4:])
        struct.pack_into("!H", reply, 2, checksum(bytes(reply)))
        sock.sendto(bytes(reply), (source, 0))


if __name__ == "__main__":
    sys.exit(main())
