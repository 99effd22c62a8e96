"""The hardware address and maker of every node on the LAN, read from the monitor's neighbour
table after a cycle, kept beside the profile, and a change of hands reported."""
import json
import unittest

import labtest
from labtest import LAB, LAN_RANGE

ROUTED_RANGE = "10.199.2.0-10.199.2.255"


def link_address(host_ns):
    """The hardware address the lab host's eth0 really has."""
    for field in labtest.ns(host_ns, "ip", "-o", "link", "show", "eth0").stdout.split("link/ether ")[1:]:
        return field.split()[0].upper()
    return None


class HardwareAddresses(labtest.LabCase):
    def test_lan_hosts_show_their_address_and_maker_routed_hosts_none(self):
        profile = self.home / "mac.vtx"
        result = self.scan_json("--profile", str(profile), "--range", LAN_RANGE, "--range", ROUTED_RANGE)
        rows = labtest.nodes_by_address(result)
        makers = {"vtx-plain": ("PLAIN_IP", "Intel Corporate"),
                  "vtx-snmp": ("SNMP_IP", "Raspberry Pi Foundation"),
                  "vtx-win": ("WIN_IP", "amministrato localmente"),
                  "vtx-svc": ("SVC_IP", "Hewlett Packard")}
        for host_ns, (key, maker) in makers.items():
            row = rows[LAB[key]]
            self.assertEqual(row["mac"], link_address(host_ns), host_ns)
            self.assertEqual(row["vendor"], maker, host_ns)
        # Every other host on the LAN has its real address too (the monitor itself has none:
        # it is not its own neighbour); nodes behind r1 have none.
        for address, row in rows.items():
            if row["Distance"] == "Stessa LAN" and address not in (LAB["MON_IP"], "10.199.2.1"):
                self.assertRegex(row["mac"] or "", r"^([0-9A-F]{2}:){5}[0-9A-F]{2}$", address)
            if row["Distance"] != "Stessa LAN":
                self.assertIsNone(row["mac"], address)
                self.assertIsNone(row["vendor"], address)
        self.assertEqual(result["macChanged"], [])
        kept = (self.home / "mac.vtx-mac").read_text().splitlines()
        self.assertEqual(kept[0], "Vantorix MAC 1")
        self.assertTrue(any(line.startswith(LAB["PLAIN_IP"] + " " + link_address("vtx-plain") + " ")
                            for line in kept), kept)

    def test_an_address_that_changes_hands_is_reported(self):
        profile = str(self.home / "change.vtx")
        first = self.scan_json("--profile", profile, "--range", LAN_RANGE)
        self.assertEqual(first["macChanged"], [], "the first sight is no change")
        old = link_address("vtx-plain")
        new = "3C:D9:2B:0A:00:99"
        self.addCleanup(labtest.ns, LAB["MON"], "ip", "neigh", "flush", "to", LAB["PLAIN_IP"], check=False)
        self.addCleanup(labtest.ns, "vtx-plain", "ip", "link", "set", "eth0", "address", LAB["PLAIN_MAC"])
        labtest.ns("vtx-plain", "ip", "link", "set", "eth0", "address", new)
        # Another device behind the address: the monitor's entry for it is out of date until
        # it expires; the test lets it expire now.
        labtest.ns(LAB["MON"], "ip", "neigh", "flush", "to", LAB["PLAIN_IP"])
        done = self.cli("scan", "--home", str(self.home), "--profile", profile, "--format", "json", "--log")
        self.assertEqual(done.returncode, 0, done.stderr)
        second = json.loads(done.stdout)
        self.assertEqual(second["macChanged"], [
            {"address": LAB["PLAIN_IP"], "old": old, "new": new, "vendor": "Hewlett Packard"}])
        self.assertEqual(labtest.nodes_by_address(second)[LAB["PLAIN_IP"]]["mac"], new)
        self.assertIn(f" * MAC changed for {LAB['PLAIN_IP']}: {old} -> {new} (Hewlett Packard)", done.stderr)


if __name__ == "__main__":
    unittest.main()
