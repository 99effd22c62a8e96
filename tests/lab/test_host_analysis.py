"""The analysis of one host (vantorix-cli host / ports) against the lab's real servers: banners
and the operating system from an HTTP "Server:" line, names, NetBIOS, a traceroute that names
both routers, and the bounds that keep a filtered host or a mute server from holding the scan."""
import json
import re
import signal
import time
import unittest

import labtest
from labtest import LAB


def restore_r1():
    """Brings r1's routed side back with the routes that went with it."""
    labtest.ns("vtx-r1", "ip", "link", "set", "eth1", "up")
    labtest.ns("vtx-r1", "ip", "route", "replace", "10.199.3.0/24", "via", "10.199.2.2")
    labtest.ns("vtx-r1", "ip", "route", "replace", "10.199.8.0/24", "via", "10.199.2.3")


class HostAnalysis(labtest.LabCase):
    def analyse(self, *args):
        done = self.cli(*args, "--home", str(self.home), "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def test_banner_host_lists_its_servers_with_their_banners(self):
        result = self.analyse("host", LAB["SVC_IP"])
        ports = {p["port"]: p for p in result["ports"]}
        self.assertEqual(sorted(ports), [13, 21, 22, 25, 80, 443])
        self.assertEqual(ports[21]["banner"], "220 Service ready\r")  # the CR stays
        self.assertTrue(ports[22]["banner"].startswith("SSH-2.0-OpenSSH"), ports[22])
        self.assertTrue(ports[25]["banner"].startswith("220 "), ports[25])
        self.assertIn(":", ports[13]["banner"])
        self.assertEqual(ports[80]["banner"], "Server: Apache (Debian)")
        self.assertIsNone(ports[443]["banner"])  # no "Server:" line: no information
        self.assertEqual(result["os"], "Debian")  # the server's word beats the ping test
        self.assertEqual(result["names"][0], {"type": "Primary Name", "value": "svc.vtxlab", "found": True})
        self.assertEqual([h["hop"] for h in result["trace"]], ["-->"])  # same LAN
        self.assertEqual(len([p for p in result["pings"] if p is not None]), 4)
        # On a terminal the CR is the line's end, not a character shown as '?'.
        text = self.cli("ports", LAB["SVC_IP"], "--home", str(self.home))
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn("[220 Service ready]", text.stdout)

    def test_traceroute_names_both_routers(self):
        result = self.analyse("host", LAB["HOP2_IP"], "--no-ports")
        self.assertTrue(result["reached"])
        self.assertEqual([(h["hop"], h["address"], h["name"]) for h in result["trace"]],
                         [("01", LAB["R1_LAN"], "r1.vtxlab"), ("02", "10.199.2.2", "r2.vtxlab"),
                          ("-->", LAB["HOP2_IP"], "hop2.vtxlab")])
        self.assertEqual(result["os"], "NON WINDOWS")
        self.assertIsNone(result["mac"])  # behind two routers: no hardware address
        self.assertIsNone(result["vendor"])

    def test_advanced_trace_watches_every_hop(self):
        done = self.cli("trace", LAB["SILENT_IP"], "--seconds", "6", "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout)
        hops = result["hops"]
        self.assertEqual([h["hop"] for h in hops], ["01", "02", "-->"])
        self.assertEqual(hops[0]["name"], "r1.vtxlab")
        self.assertIsNone(hops[1]["address"])  # r3 sends no time-exceeded: a silent hop
        for hop in (hops[0], hops[2]):
            self.assertGreaterEqual(hop["answered"], 1, hop)
            self.assertEqual(hop["loss"], 0, hop)
            self.assertLessEqual(hop["min"], hop["avg"])
            self.assertLessEqual(hop["avg"], hop["max"])

    def test_tree_merges_the_routes_of_the_profile(self):
        profile = str(self.home / "tree.vtx")
        ranges = [LAB["PLAIN_IP"], LAB["HOP1_IP"], LAB["HOP2_IP"], LAB["SILENT_IP"]]
        args = [a for r in ranges for a in ("--range", "%s-%s" % (r, r))]
        done = self.cli("scan", "--home", str(self.home), "--profile", profile, *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.cli("tree", "--home", str(self.home), "--profile", profile)
        self.assertEqual(done.returncode, 0, done.stderr)
        # (the output is read as text: its CR LF line ends arrive as LF)
        lines = [re.sub(r"\d+ msec$", "N msec", line) for line in done.stdout.split("\n")]
        self.assertEqual(lines, [
            "localhost",
            "\t[00] 10.199.1.1 (r1.vtxlab) N msec",
            "\t\t[01] 10.199.2.2 (r2.vtxlab) N msec",
            "\t\t\t[02] 10.199.3.10 (hop2.vtxlab) N msec",
            "\t\t[01] 10.199.2.10 (hop1.vtxlab) N msec",
            "\t\t[01] ... (-)",
            "\t\t\t[02] 10.199.8.10 (silent.vtxlab) N msec",
            "\t[00] 10.199.1.10 (plain.vtxlab) N msec",
            ""])

    def test_advanced_trace_counts_losses_behind_a_link_that_went(self):
        self.addCleanup(restore_r1)
        running = self.start_cli("trace", LAB["HOP2_IP"], "--seconds", "16", "--format", "json")
        time.sleep(6)  # two rounds answered
        labtest.ns("vtx-r1", "ip", "link", "set", "eth1", "down")  # r1 loses the routed side
        self.assertEqual(running.process.wait(timeout=40), 0)
        hops = json.loads(running.out.read_text())["hops"]
        self.assertEqual([h["name"] for h in hops], ["r1.vtxlab", "r2.vtxlab", "hop2.vtxlab"])
        # (r1 itself answers a probe it cannot route with "unreachable", which is no answer: its
        # own row may lose too)
        for hop in hops[1:]:  # the hops behind it answered, then lost
            self.assertGreaterEqual(hop["answered"], 1, hop)
            self.assertGreaterEqual(hop["loss"], 1, hop)

    def test_netbios_and_windows_label(self):
        result = self.analyse("host", LAB["NBT_IP"], "--no-ports", "--no-trace")
        self.assertEqual(result["netbios"]["computerName"].strip(), LAB["NBT_NAME"])
        result = self.analyse("host", LAB["WIN_IP"], "--no-ports", "--no-trace")
        self.assertEqual(result["os"], "WINDOWS")
        self.assertEqual((result["mac"], result["vendor"]), (LAB["WIN_MAC"].upper(), "amministrato localmente"))
        self.assertIsNone(result["netbios"])

    def test_replies_to_code_zero_requests_leave_the_label_open(self):
        # The plain (Linux) host drops every code-30 request: the first ping is lost, pings 2-4
        # and the trace's destination answer requests with code 0, which tell nothing.
        rule = labtest.drop_coded_pings("vtx-plain")
        self.addCleanup(labtest.undrop_coded_pings, "vtx-plain", rule)
        result = self.analyse("host", LAB["PLAIN_IP"], "--no-ports")
        self.assertIsNone(result["pings"][0])
        self.assertEqual(len([p for p in result["pings"] if p is not None]), 3)
        self.assertTrue(result["reached"])
        self.assertEqual(result["os"], "...")

    def test_filtered_and_mute_hosts_end_within_the_bound(self):
        # One connect time-out (1000 ms) after the start delay (380 ms), whatever the list holds.
        for address, listed in ((LAB["FILTERED_IP"], []), (LAB["MUTE_IP"], [21])):
            started = time.monotonic()
            result = self.analyse("ports", address)
            took = time.monotonic() - started
            self.assertLess(took, 2 * 1.0 + 0.5, address)
            self.assertEqual([p["port"] for p in result["ports"]], listed)
            self.assertTrue(all(p["banner"] is None for p in result["ports"]))

    def test_interrupt_prints_what_was_found(self):
        running = self.start_cli("host", LAB["SILENT_IP"], "--home", str(self.home))
        time.sleep(1.5)
        running.process.send_signal(signal.SIGINT)
        self.assertEqual(running.process.wait(timeout=5), 130)
        self.assertIn("TraceRoute:", running.out.read_text())


if __name__ == "__main__":
    unittest.main()
