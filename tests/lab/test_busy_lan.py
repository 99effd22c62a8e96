"""On a busy LAN (the chatter hosts of lab.conf ping each other and the monitor 100 times a
second) the raw-ICMP readers report no loss that did not happen: the losses of the advanced
traceroute and the hosts Hostorix's watch finds down are held against a capture of the monitor's
link, which tells which requests really went unanswered."""
import contextlib
import json
import signal
import struct
import subprocess
import time
import unittest

import labtest
from labtest import LAB

ECHO_REPLY, ECHO_REQUEST, TIME_EXCEEDED = 0, 8, 11


class Icmp:
    """One ICMP message of the capture. `about` is the far end of the echo exchange it belongs
    to; an error's `id`, `seq` and `about` are those of the echo request it quotes."""

    def __init__(self, ip):
        header = (ip[0] & 15) * 4
        self.ttl = ip[8]
        self.src, self.dst = (".".join(map(str, ip[at:at + 4])) for at in (12, 16))
        icmp = ip[header:]
        self.type, self.code = icmp[0], icmp[1]
        self.id, self.seq = struct.unpack(">HH", icmp[4:8])
        self.about = self.src if self.type == ECHO_REPLY else self.dst
        if self.type == TIME_EXCEEDED and len(icmp) >= 8 + 28:
            quoted = icmp[8:]
            inner = quoted[(quoted[0] & 15) * 4:]
            if quoted[9] == 1 and inner[0] == ECHO_REQUEST:
                self.about = ".".join(map(str, quoted[16:20]))
                self.id, self.seq = struct.unpack(">HH", inner[4:8])


def read_capture(data):
    """The IPv4 ICMP messages of a pcap file of Ethernet frames, in order."""
    magic = struct.unpack("<I", data[:4])[0]
    assert magic in (0xA1B2C3D4, 0xA1B23C4D), "not a little-endian pcap file"
    messages, at = [], 24
    while at + 16 <= len(data):
        length = struct.unpack_from("<I", data, at + 8)[0]
        frame = data[at + 16:at + 16 + length]
        at += 16 + length
        if frame[12:14] == b"\x08\x00" and frame[14 + 9] == 1:
            messages.append(Icmp(frame[14:]))
    return messages


def echo_requests_received():
    """Echo requests the monitor has received since its namespace was made."""
    table = labtest.ns(LAB["MON"], "cat", "/proc/net/snmp").stdout
    rows = [line.split() for line in table.splitlines() if line.startswith("Icmp:")]
    return int(rows[1][rows[0].index("InEchos")])


@contextlib.contextmanager
def busy_capture(path):
    """tcpdump on the monitor's eth0 for the block (every ICMP message but the chatter's); the
    list it yields is filled with the messages when the block ends. Nothing may be dropped, and
    the monitor must have been pinged at its busy rate throughout."""
    messages = []
    received, started = echo_requests_received(), time.monotonic()
    with open(path, "wb") as out:
        dump = subprocess.Popen(
            ["ip", "netns", "exec", LAB["MON"], "tcpdump", "-i", "eth0", "-n", "--immediate-mode",
             "-U", "-w", "-", "icmp and not host %s" % LAB["CHATTER2_IP"]],
            stdout=out, stderr=subprocess.PIPE, text=True)
    try:
        assert "listening on" in dump.stderr.readline(), "tcpdump did not start"
        yield messages
    finally:
        time.sleep(0.5)  # the last answers
        dump.send_signal(signal.SIGINT)
        _, report = dump.communicate(timeout=10)
    assert "\n0 packets dropped by kernel" in report, report
    rate = (echo_requests_received() - received) / (time.monotonic() - started)
    assert rate > 80, "the monitor was pinged %.0f times a second, not 100" % rate
    messages.extend(read_capture(path.read_bytes()))


class BusyLan(labtest.LabCase):
    def test_trace_loses_no_probe_the_capture_shows_answered(self):
        targets = {LAB["PLAIN_IP"]: ["-->"], LAB["HOP2_IP"]: ["01", "02", "-->"]}
        with busy_capture(self.home / "trace.pcap") as messages:
            runs = {t: self.start_cli("trace", t, "--seconds", "16", "--format", "json")
                    for t in targets}
            results = {}
            for target, run in runs.items():
                status, out, err = run.finish(timeout=60)
                self.assertEqual(status, 0, err)
                results[target] = json.loads(out)
        for target, captions in targets.items():
            hops = results[target]["hops"]
            self.assertEqual([h["hop"] for h in hops], captions, target)
            # The route's discovery sends first, under an identifier of its own; then each hop's
            # monitor probes with the hop's TTL every 5 s.
            sent = [m for m in messages if m.type == ECHO_REQUEST and m.src == LAB["MON_IP"]
                    and m.dst == target]
            answered = {(m.id, m.seq) for m in messages if m.dst == LAB["MON_IP"]
                        and m.about == target and m.type in (ECHO_REPLY, TIME_EXCEEDED)}
            for ttl, hop in enumerate(hops, 1):
                with self.subTest(target=target, ttl=ttl):
                    probes = [(m.id, m.seq) in answered for m in sent
                              if m.ttl == ttl and m.id != sent[0].id]
                    detail = "%r; answered on the link: %r" % (hop, probes)
                    self.assertGreaterEqual(len(probes), 3, detail)  # probes after two pauses
                    self.assertLessEqual(hop["loss"], probes.count(False), detail)

    def test_watch_finds_up_every_host_the_capture_shows_answering(self):
        hosts = [LAB["PLAIN_IP"], LAB["HOP2_IP"]]
        # Both filter UDP: only their echo replies can find them up.
        rule = ["INPUT", "-p", "udp", "-j", "DROP"]
        for name in ("vtx-plain", "vtx-hop2"):
            labtest.ns(name, "iptables", "-I", *rule)
            self.addCleanup(labtest.ns, name, "iptables", "-D", *rule)
        with busy_capture(self.home / "watch.pcap") as messages:
            done = self.cli("watch", "--host", hosts[0], "--host", hosts[1], "--cycles", "3",
                            "--interval", "5", "--timeout", "2", "--udp-port", "0",
                            "--format", "json", timeout=90)
        self.assertEqual(done.returncode, 0, done.stderr)
        cycles = [json.loads(line) for line in done.stdout.splitlines()]
        # Each cycle's sweep pings under an identifier of its own.
        sweeps = list(dict.fromkeys(m.id for m in messages
                                    if m.type == ECHO_REQUEST and m.src == LAB["MON_IP"]))
        self.assertEqual(len(sweeps), len(cycles), "one sweep per cycle")
        for cycle, sweep in zip(cycles, sweeps):
            replied = {m.src for m in messages if m.type == ECHO_REPLY and m.id == sweep}
            self.assertEqual(replied, set(hosts), "both hosts answered on the link")
            self.assertEqual([h["state"] for h in cycle["hosts"]], ["up", "up"], cycle)


if __name__ == "__main__":
    unittest.main()
