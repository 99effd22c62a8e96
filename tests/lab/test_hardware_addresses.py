"""The hardware address and maker of every node on the LAN, read from the monitor's neighbour
table after a cycle, kept beside the profile, and a change of hands reported."""
import email
import json
import pathlib
import time
import unittest

import labtest
from labtest import LAB, LAN_RANGE

ROUTED_RANGE = "10.199.2.0-10.199.2.255"
MAIL_DIR = pathlib.Path(LAB["LAB_DIR"]) / "mail"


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

    def give_plain_another_device(self, new):
        """Another device takes vtx-plain's address. The monitor's entry for it would be out of
        date until it expires; the test lets it expire at once."""
        self.addCleanup(labtest.ns, LAB["MON"], "ip", "neigh", "flush", "to", LAB["PLAIN_IP"], check=False)
        self.addCleanup(labtest.ns, "vtx-plain", "ip", "link", "set", "eth0", "address", LAB["PLAIN_MAC"])
        labtest.ns("vtx-plain", "ip", "link", "set", "eth0", "address", new)
        labtest.ns(LAB["MON"], "ip", "neigh", "flush", "to", LAB["PLAIN_IP"])

    def test_the_change_is_mailed_and_listed_between_two_cycles(self):
        start = time.time()
        profile = self.home / "mail.vtx"
        labtest.write_profile(profile, [("10.199.1.0", 256)],
                              trap=dict(notify=0, mail=1, server=LAB["SMTP_IP"], port=25,
                                        address="noc@vtxlab.test", window=0, sound=0))
        run = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile),
                             "--cycles", "2", "--interval", "4")
        cycle1 = run.wait_for("IP andati Offline:")
        self.assertNotIn("MAC cambiato:", cycle1)
        old = link_address("vtx-plain")
        new = "B8:27:EB:0A:00:98"
        self.give_plain_another_device(new)
        status, out, err = run.finish()
        self.assertEqual(status, 0, err)
        self.assertIn(f"MAC cambiato: {LAB['PLAIN_IP']} {old} -> {new} (Raspberry Pi Foundation)\n", out)
        mails = [email.message_from_string(p.read_text()) for p in sorted(MAIL_DIR.glob("*.eml"))
                 if int(p.name.split("-")[0]) >= start * 1000]
        self.assertEqual(len(mails), 1, err)
        self.assertIn(f"MAC cambiati:\n* {LAB['PLAIN_IP']}: {old} -> {new} (Raspberry Pi Foundation)\n",
                      mails[0].get_payload())

    def test_an_address_that_changes_hands_is_reported(self):
        profile = str(self.home / "change.vtx")
        first = self.scan_json("--profile", profile, "--range", LAN_RANGE)
        self.assertEqual(first["macChanged"], [], "the first sight is no change")
        old = link_address("vtx-plain")
        new = "3C:D9:2B:0A:00:99"
        self.give_plain_another_device(new)
        done = self.cli("scan", "--home", str(self.home), "--profile", profile, "--format", "json", "--log")
        self.assertEqual(done.returncode, 0, done.stderr)
        second = json.loads(done.stdout)
        self.assertEqual(second["macChanged"], [
            {"address": LAB["PLAIN_IP"], "old": old, "new": new, "vendor": "Hewlett Packard"}])
        self.assertEqual(labtest.nodes_by_address(second)[LAB["PLAIN_IP"]]["mac"], new)
        self.assertIn(f" * MAC changed for {LAB['PLAIN_IP']}: {old} -> {new} (Hewlett Packard)", done.stderr)

    def test_a_device_swapped_while_stopped_is_mailed_in_the_first_cycle(self):
        """The first cycle after a profile is opened mails no node list (its nodes start
        offline), but a hardware change is measured against the stored records: it is mailed.
        With --format json each cycle prints its own line, so the first cycle's change is kept."""
        profile = self.home / "swap.vtx"
        labtest.write_profile(profile, [("10.199.1.0", 256)],
                              trap=dict(notify=0, mail=1, server=LAB["SMTP_IP"], port=25,
                                        address="noc@vtxlab.test", window=0, sound=0))
        done = self.cli("scan", "--home", str(self.home), "--profile", str(profile))
        self.assertEqual(done.returncode, 0, done.stderr)
        old = link_address("vtx-plain")
        new = "B8:27:EB:0A:00:97"
        self.give_plain_another_device(new)
        start = time.time()
        done = self.cli("scan", "--home", str(self.home), "--profile", str(profile),
                        "--cycles", "2", "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        cycles = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual(len(cycles), 2, done.stdout[:300])
        self.assertEqual(cycles[0]["macChanged"], [
            {"address": LAB["PLAIN_IP"], "old": old, "new": new, "vendor": "Raspberry Pi Foundation"}])
        self.assertEqual(cycles[1]["macChanged"], [])
        mails = [email.message_from_string(p.read_text()) for p in sorted(MAIL_DIR.glob("*.eml"))
                 if int(p.name.split("-")[0]) >= start * 1000]
        self.assertEqual(len(mails), 1, done.stderr)
        body = mails[0].get_payload().replace("\r\n", "\n")
        self.assertTrue(body.startswith(
            f"MAC cambiati:\n* {LAB['PLAIN_IP']}: {old} -> {new} (Raspberry Pi Foundation)\n"), body)
        self.assertNotIn("IP andati Offline", body)


if __name__ == "__main__":
    unittest.main()
