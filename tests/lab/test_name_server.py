"""Reverse names when the lab's name server (a stock dnsmasq one router away) is stopped or
loses questions: a cycle's time stays bounded, the names a node has stay, the log says once
that the server does not answer, and a lossy server still gives every name."""
import json
import subprocess
import unittest

import labtest
from labtest import LAB, LAN_RANGE

NAMED = {LAB["WIN_IP"]: "winbox.vtxlab"}
ROUTED_NAMED = {"10.199.2.3": "r3.vtxlab"}
RANGES = ("--range", LAN_RANGE, "--range", "10.199.2.0-10.199.2.255")
SILENCE = " ! DNS server %s does not answer" % LAB["DNS_IP"]


def signal_name_server(sig):
    for pid in subprocess.run(["ip", "netns", "pids", "vtx-dns"], capture_output=True, text=True).stdout.split():
        subprocess.run(["kill", "-" + sig, pid], check=False)


class NameServer(labtest.LabCase):
    def scan(self, profile, *extra):
        done = self.cli("scan", "--home", str(self.home), "--profile", str(profile), *RANGES,
                        "--format", "json", "--log", *extra)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        return json.loads(done.stdout.splitlines()[-1]), done.stderr

    def names(self, result):
        rows = labtest.nodes_by_address(result)
        return {address: rows[address]["HostName"] for address in {**NAMED, **ROUTED_NAMED}}

    def test_a_stopped_server_bounds_the_cycle_and_keeps_the_names(self):
        profile = self.home / "dns.vtx"
        answering, _ = self.scan(profile)
        self.assertEqual(self.names(answering), {**NAMED, **ROUTED_NAMED})
        signal_name_server("STOP")
        self.addCleanup(signal_name_server, "CONT")
        silent, log = self.scan(profile)
        self.assertLessEqual(silent["cycle_ms"], answering["cycle_ms"] + 15000,
                             (answering["cycle_ms"], silent["cycle_ms"]))
        self.assertEqual(self.names(silent), {**NAMED, **ROUTED_NAMED}, "the names stay")
        self.assertEqual(log.count(SILENCE), 1, log[-3000:])

    def test_a_server_that_loses_one_question_in_ten_gives_every_name(self):
        rule = ["INPUT", "-p", "udp", "--dport", "53", "-m", "statistic", "--mode", "random",
                "--probability", "0.1", "-j", "DROP"]
        labtest.ns("vtx-dns", "iptables", "-I", *rule)
        self.addCleanup(labtest.ns, "vtx-dns", "iptables", "-D", *rule)
        result, log = self.scan(self.home / "lossy.vtx")
        self.assertEqual(self.names(result), {**NAMED, **ROUTED_NAMED})
        self.assertNotIn(SILENCE, log)


if __name__ == "__main__":
    unittest.main()
