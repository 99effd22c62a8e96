#!/usr/bin/env python3
"""A broken or hostile SNMPv1 agent: its texts are 60 000 bytes long and full of terminal
escapes and control characters, it claims a million interfaces, and its GETNEXT answers never
move forward (the same name back, or a smaller one). A browser must end its walks and show the
texts harmlessly. Usage: hostile_snmp.py ADDRESS PORT COMMUNITY"""
import socket
import sys


def length(n):
    if n < 0x80:
        return bytes([n])
    out = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(out)]) + out


def tlv(tag, body):
    return bytes([tag]) + length(len(body)) + body


def integer(n):
    return tlv(0x02, n.to_bytes(max(1, (n.bit_length() + 8) // 8), "big", signed=True))


def encode_oid(parts):
    body = bytes([parts[0] * 40 + parts[1]])
    for p in parts[2:]:
        chunk = [p & 0x7F]
        p >>= 7
        while p:
            chunk.append(0x80 | (p & 0x7F))
            p >>= 7
        body += bytes(reversed(chunk))
    return tlv(0x06, body)


def read(data, at):
    tag = data[at]
    n = data[at + 1]
    at += 2
    if n & 0x80:
        count = n & 0x7F
        n = int.from_bytes(data[at:at + count], "big")
        at += count
    return tag, data[at:at + n], at + n


def decode_oid(body):
    parts = [body[0] // 40, body[0] % 40]
    value = 0
    for b in body[1:]:
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            parts.append(value)
            value = 0
    return parts


NASTY = ("\x1b]0;owned\x07\x1b[2J\r\n\x00hidden" + "x" * 60000).encode()
SYS_DESCR = [1, 3, 6, 1, 2, 1, 1, 1, 0]
IF_NUMBER = [1, 3, 6, 1, 2, 1, 2, 1, 0]


def respond(request, community, turn):
    _, message, _ = read(request, 0)
    _, version, at = read(message, 0)
    _, asked_community, at = read(message, at)
    if asked_community != community:
        return None
    pdu_tag, pdu, _ = read(message, at)
    _, reqid, at = read(pdu, 0)
    _, _, at = read(pdu, at)
    _, _, at = read(pdu, at)
    _, bindings, _ = read(pdu, at)
    _, binding, _ = read(bindings, 0)
    _, name, _ = read(binding, 0)
    oid = decode_oid(name)
    if pdu_tag == 0xA0:  # GET
        if oid == IF_NUMBER:
            value = integer(1000000)
        elif oid[:8] == [1, 3, 6, 1, 2, 1, 1, 5][:8] or oid == SYS_DESCR or oid[:7] == [1, 3, 6, 1, 2, 1, 1]:
            value = tlv(0x04, NASTY)
        else:
            value = integer(1)
        answer = oid
    else:  # GETNEXT: the same name, or one step back
        answer = list(oid)
        if turn % 2 and answer[-1] > 0:
            answer[-1] -= 1
        value = integer(1)
    varbind = tlv(0x30, tlv(0x30, encode_oid(answer) + value))
    body = tlv(0x02, reqid) + integer(0) + integer(0) + varbind
    return tlv(0x30, tlv(0x02, version) + tlv(0x04, community) + tlv(0xA2, body))


def main():
    address, port, community = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((address, port))
    turn = 0
    while True:
        data, peer = s.recvfrom(65535)
        turn += 1
        try:
            reply = respond(data, community, turn)
        except (IndexError, ValueError):
            continue
        if reply:
            s.sendto(reply, peer)


main()
