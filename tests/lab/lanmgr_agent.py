#!/usr/bin/env python3
"""The LAN Manager subtree (1.3.6.1.4.1.77.1) of the lab's SNMP agent, served to snmpd through
its pass_persist protocol: a workstation that is also the primary domain controller, with two
accounts, two shares (one a printer), two services, one session and one domain logon.

It also answers hrSWOSIndex.0 (the process of the operating system), which Linux's snmpd lacks
and a Windows agent has, and the device and printer tables of a print server's agent (snmpd
runs without its own, -I -hr_device,hr_print): device 1 is a network printer with its
hrPrinterTable row (idle, with "no paper" and "door open" among its detected errors).

With an OID as its argument the script answers only inside that subtree, as one registration
of snmpd must: a GETNEXT past its end is "NONE", and snmpd goes on with the next registration."""
import sys

BASE = (1, 3, 6, 1, 4, 1, 77, 1)


def text_index(text):
    return (len(text), *text.encode())


def build():
    v = {}

    def put(suffix, kind, value):
        v[BASE + tuple(suffix)] = (kind, value)

    put((1, 3, 0), "octet", "09")  # WORKSTATION and PRIMARY DC
    put((2, 1, 0), "string", "Vantorix lab server")
    put((2, 2, 0), "integer", 2)
    for name, state in (("Server", 1), ("Spooler", 4)):
        put((2, 3, 1, 1, *text_index(name)), "string", name)
        put((2, 3, 1, 3, *text_index(name)), "integer", state)
    for n, value in ((4, 12), (5, 1), (6, 3), (7, 40), (8, 0), (9, 2), (10, 1), (11, 0), (12, 123456),
                     (13, 654321), (14, 7), (15, 2), (21, 5), (22, 65535)):
        put((2, n, 0), "counter" if n < 15 else "integer", value)
    put((2, 19, 0), "integer", 1)
    session = (*text_index("10.199.1.2"), *text_index("mario"))
    for column, kind, value in ((1, "string", "10.199.1.2"), (2, "string", "mario"), (4, "integer", 3),
                                (5, "integer", 600), (6, "integer", 30), (7, "integer", 10),
                                (8, "integer", 1)):
        put((2, 20, 1, column, *session), kind, value)
    put((2, 24, 0), "integer", 2)
    for user in ("admin", "mario"):
        put((2, 25, 1, 1, *text_index(user)), "string", user)
    put((2, 26, 0), "integer", 2)
    for name, path, comment in (("docs", "C:\\docs", "Documenti"), ("lp", "LocalsplOnly", "Stampante")):
        put((2, 27, 1, 1, *text_index(name)), "string", name)
        put((2, 27, 1, 2, *text_index(name)), "string", path)
        put((2, 27, 1, 3, *text_index(name)), "string", comment)
    v[(1, 3, 6, 1, 2, 1, 25, 4, 1, 0)] = ("integer", 1)
    device = (1, 3, 6, 1, 2, 1, 25, 3, 2, 1)
    v[(*device, 1, 1)] = ("integer", 1)
    v[(*device, 2, 1)] = ("objectid", ".1.3.6.1.2.1.25.3.1.5")  # hrDevicePrinter
    v[(*device, 3, 1)] = ("string", "Lab laser printer")
    v[(*device, 5, 1)] = ("integer", 3)  # warning
    printer = (1, 3, 6, 1, 2, 1, 25, 3, 5, 1)
    v[(*printer, 1, 1)] = ("integer", 3)  # idle
    v[(*printer, 2, 1)] = ("string", "H")  # 0x48: noPaper (bit 1) and doorOpen (bit 4)
    put((4, 1, 0), "string", "VTXLAB")
    put((4, 2, 0), "string", "VTXLAB")
    put((4, 7, 0), "integer", 1)
    logon = (*text_index("mario"), *text_index("LABPC1"))
    put((4, 8, 1, 1, *logon), "string", "mario")
    put((4, 8, 1, 2, *logon), "string", "LABPC1")
    return v


def parse(text):
    return tuple(int(p) for p in text.strip().strip(".").split(".") if p)


SUBTREE = parse(sys.argv[1]) if len(sys.argv) > 1 else ()
VALUES = {oid: value for oid, value in build().items() if oid[:len(SUBTREE)] == SUBTREE}
ORDER = sorted(VALUES)


def answer(oid):
    kind, value = VALUES[oid]
    print("." + ".".join(map(str, oid)))
    print(kind)
    print(value)


def main():
    for line in sys.stdin:
        command = line.strip()
        if command == "PING":
            print("PONG")
        elif command in ("get", "getnext"):
            oid = parse(sys.stdin.readline())
            if command == "get":
                if oid in VALUES:
                    answer(oid)
                else:
                    print("NONE")
            else:
                following = [o for o in ORDER if o > oid]
                if following:
                    answer(following[0])
                else:
                    print("NONE")
        elif command == "set":
            sys.stdin.readline()
            sys.stdin.readline()
            print("not-writable")
        elif command == "":
            break
        sys.stdout.flush()


main()
