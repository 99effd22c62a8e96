"""One cycle over the lab finds every live host and no dead one, with the facts the lab's peers
give; a second cycle sees a host go and another come."""
import unittest

import labtest
from labtest import LAB, LAN_RANGE, ROUTED_RANGES

MARKUP_NAME = 'gone"><img/src=x/onerror=alert(1)><script>alert(2)</script>.vtxlab'
ODD_NAME = "evil\x1b]0;owned\x07\x1b[2J" + "\ufffd" * 6 + ".vtxlab"


def expected_rows():
    # address: (Distanza, Sist. Op., HostName, NetBIOS Name, NetBIOS User, SNMP)
    lan = "Stessa LAN"
    return {
        LAB["R1_LAN"]: (lan, "NON WIN", "r1.vtxlab", "-", "-", "-"),
        LAB["MON_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        # The hosts file's name, not the name server's (dns-plain.vtxlab).
        LAB["PLAIN_IP"]: (lan, "NON WIN", "plain.vtxlab", "-", "-", "-"),
        LAB["SNMP_IP"]: (lan, "NON WIN", "snmp.vtxlab", "-", "-", "ON"),
        LAB["SNMP2_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        LAB["NBT_IP"]: (lan, "NON WIN", "labpc1.vtxlab", LAB["NBT_NAME"], LAB["NBT_NAME"], "-"),
        # Its name comes from the lab's name server.
        LAB["WIN_IP"]: (lan, "WINDOWS", "winbox.vtxlab", "-", "-", "-"),
        LAB["SMTP_IP"]: (lan, "NON WIN", "mail.vtxlab", "-", "-", "-"),
        LAB["GONE_IP"]: (lan, "NON WIN", MARKUP_NAME, "-", "-", "-"),
        LAB["SVC_IP"]: (lan, "NON WIN", "svc.vtxlab", "-", "-", "-"),
        LAB["MUTE_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        # The name server's name for it is none a host may carry: not taken.
        LAB["FILTERED_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        LAB["UPDATE_IP"]: (lan, "NON WIN", "update.vtxlab", "-", "-", "-"),
        # Its 60 000-byte answer is more than the presence probe reads: not seen as an agent.
        LAB["HOSTILE_SNMP_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        # UDPONLY_IP and TCPONLY_IP drop echo requests: a sweep does not find them.
        # The hostile name: escapes kept as escaped text, broken bytes as U+FFFD.
        LAB["ODD_IP"]: (lan, "NON WIN", ODD_NAME, "-", "-", "-"),
        # The busy LAN's pingers, with no name anywhere.
        LAB["CHATTER1_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        LAB["CHATTER2_IP"]: (lan, "NON WIN", "-", "-", "-", "-"),
        "10.199.2.1": (lan, "NON WIN", "-", "-", "-", "-"),  # r1's far side answers itself
        "10.199.2.2": ("01 Hop", "NON WIN", "r2.vtxlab", "-", "-", "-"),
        "10.199.2.3": ("01 Hop", "NON WIN", "r3.vtxlab", "-", "-", "-"),
        LAB["HOP1_IP"]: ("01 Hop", "NON WIN", "hop1.vtxlab", "-", "-", "-"),
        "10.199.3.1": ("01 Hop", "NON WIN", "-", "-", "-", "-"),
        LAB["HOP2_IP"]: ("02 Hop", "NON WIN", "hop2.vtxlab", "-", "-", "-"),
        "10.199.8.1": ("01 Hop", "NON WIN", "-", "-", "-", "-"),
        # r3 sends no time-exceeded: the probe keeps the last TTL that got no answer.
        LAB["SILENT_IP"]: ("02 Hop", "NON WIN", "silent.vtxlab", "-", "-", "-"),
    }


class Discovery(labtest.LabCase):
    def test_first_cycle_finds_every_live_host_with_its_facts(self):
        ranges = [arg for r in [LAN_RANGE, *ROUTED_RANGES] for arg in ("--range", r)]
        result = self.scan_json("--profile", str(self.home / "lab.vtx"), *ranges)
        rows = labtest.nodes_by_address(result)
        expected = expected_rows()
        self.assertEqual(set(rows), set(expected), "live hosts found, no dead one")
        for address, (distance, os_class, host, nbt_name, nbt_user, snmp) in expected.items():
            row = rows[address]
            got = (row["Distance"], row["OS"], row["HostName"], row["NetBIOSName"],
                   row["NetBIOSUser"], row["SNMP"])
            self.assertEqual(got, (distance, os_class, host, nbt_name, nbt_user, snmp), address)
            self.assertEqual(row["Status"], "ONLINE")
        self.assertEqual(sorted(result["new"]), sorted(expected))
        self.assertEqual(result["backOnline"], [])
        self.assertEqual(result["goneOffline"], [])
        self.assertTrue((self.home / "lab.vtx").is_file(), "profile saved")

    def test_a_lost_first_request_does_not_make_a_linux_host_windows(self):
        # Both hosts lose the first code-30 request that reaches them: the cycle's first pass.
        # The second pass (code 0) finds them; the IP check's code-30 echo then tells the class.
        hosts = {"vtx-plain": (LAB["PLAIN_IP"], "NON WIN"), "vtx-win": (LAB["WIN_IP"], "WINDOWS")}
        for name in hosts:
            rule = labtest.drop_coded_pings(name, every=2)
            self.addCleanup(labtest.undrop_coded_pings, name, rule)
        args = [a for address, _ in hosts.values() for a in ("--range", "%s-%s" % (address, address))]
        rows = labtest.nodes_by_address(self.scan_json("--profile", str(self.home / "os.vtx"), *args))
        for name, (address, os_class) in hosts.items():
            self.assertEqual(labtest.dropped_packets(name), 1, "%s lost its first request" % name)
            self.assertEqual(rows[address]["OS"], os_class, name)

    def test_second_cycle_sees_a_host_go_and_another_come(self):
        profile = str(self.home / "lan.vtx")
        first = self.scan_json("--profile", profile, "--range", LAN_RANGE)
        self.assertIn(LAB["GONE_IP"], labtest.nodes_by_address(first))

        # Reopened, the loaded nodes report nothing; then one host goes and one comes.
        run = self.start_cli("scan", "--home", str(self.home), "--profile", profile,
                             "--cycles", "2", "--interval", "4")
        cycle1 = run.wait_for("IP andati Offline:")
        self.assertIn("Nuovi IP in rete:\n", cycle1, "reopened: nothing new")
        self.assertIn("IP andati Offline:\n", cycle1)
        labtest.set_host("vtx-gone", False)
        labtest.set_host("vtx-late", True)
        cycle2 = run.wait_for("IP andati Offline:")
        status, out, err = run.finish()
        self.assertEqual(status, 0, err)
        self.assertIn("Nuovi IP in rete: %s\n" % LAB["LATE_IP"], cycle2)
        self.assertIn("IP andati Offline: %s\n" % LAB["GONE_IP"], cycle2)
        self.assertRegex(out, r"\n%s +OFFLINE " % LAB["GONE_IP"].replace(".", r"\."))


if __name__ == "__main__":
    unittest.main()
