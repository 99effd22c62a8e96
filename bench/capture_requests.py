#!/usr/bin/env python3
"""Records the kernel's send time of every ICMP echo request a source address puts on a link:
an AF_PACKET socket sees outgoing frames, and SO_TIMESTAMPNS gives each the time the kernel
handed it to the device. Writes "seconds.nanoseconds identifier code" lines to the output file
when stopped with SIGINT or SIGTERM; touches READY_FILE once it is listening.
    capture_requests.py IFACE SOURCE_ADDRESS OUTPUT READY_FILE"""
import pathlib
import signal
import socket
import struct
import sys

ETH_P_ALL = 0x0003
ETH_P_IP = 0x0800
SO_TIMESTAMPNS = 35


def main():
    iface, source, output, ready = sys.argv[1:5]
    wanted = socket.inet_aton(source)
    # Frames a host sends reach only sockets of every protocol, not those of one.
    sock = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(ETH_P_ALL))
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
    sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
    sock.bind((iface, ETH_P_ALL))
    sock.settimeout(0.2)
    stopping = []
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, lambda *_: stopping.append(True))
    pathlib.Path(ready).touch()
    rows = []
    while not stopping:
        try:
            packet, ancillary, _, address = sock.recvmsg(128, socket.CMSG_SPACE(16))
        except (socket.timeout, InterruptedError):
            continue
        if address[1] != ETH_P_IP or len(packet) < 28 or packet[9] != 1 or packet[12:16] != wanted:
            continue
        header = (packet[0] & 0x0F) * 4
        icmp = packet[header:header + 8]
        if len(icmp) < 8 or icmp[0] != 8:
            continue
        stamp = next((data for level, kind, data in ancillary
                      if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS), None)
        if stamp is None:
            continue
        seconds, nanoseconds = struct.unpack("qq", stamp[:16])
        identifier = struct.unpack("<H", icmp[4:6])[0]
        rows.append(f"{seconds}.{nanoseconds:09d} {identifier} {icmp[1]}\n")
    pathlib.Path(output).write_text("".join(rows))


if __name__ == "__main__":
    main()
