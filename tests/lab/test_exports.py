"""The node list exports of the command-line program against the lab: a cycle with --export
writes the file its pattern names, with the lab's hosts; every format of "export" is written,
the XML parses with an XML parser and the HTML pages with an HTML parser, hostile names and all."""
import email
import glob
import html.parser
import json
import os
import time
import unittest
import xml.etree.ElementTree as ET

import labtest
from labtest import LAB, LAN_RANGE


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.cells, self.scripts, self.images = [], 0, 0

    def handle_starttag(self, tag, attrs):
        self.scripts += tag == "script"
        self.images += tag == "img"

    def handle_data(self, data):
        self.cells.append(data)


class Exports(labtest.LabCase):
    def test_cycle_export_and_every_format(self):
        profile = str(self.home / "ufficio.vtx")
        pattern = str(self.home / "out" / "nodi-$profile-$date.xml")
        os.makedirs(self.home / "out")
        # Files a user keeps beside a profile and an export, named as our temporary files once were.
        users = [self.home / name for name in ("ufficio.vtx.backup", "ufficio.vtx.241216",
                                               "nodes.csv.backup", "nodes.csv.a1B2c3")]
        for kept in users:
            kept.write_text("the user's own")
            os.utime(kept, (1, 1))  # older than any run
        done = self.cli("scan", "--home", str(self.home), "--profile", profile, "--range", LAN_RANGE,
                        "--export", "xml:" + pattern, "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        written = glob.glob(str(self.home / "out" / "nodi-ufficio-*.xml"))
        self.assertEqual(len(written), 1, os.listdir(self.home / "out"))
        self.assertRegex(os.path.basename(written[0]), r"^nodi-ufficio-\d{12}\.xml$")
        root = ET.parse(written[0]).getroot()  # a real parser: the hostile name is escaped
        self.assertEqual(root.tag, "NodesList")
        addresses = {node.find("IPAddress").text for node in root}
        for host in (LAB["PLAIN_IP"], LAB["NBT_IP"], LAB["ODD_IP"], LAB["SVC_IP"]):
            self.assertIn(host, addresses)
        odd = [n for n in root if n.find("IPAddress").text == LAB["ODD_IP"]][0]
        self.assertIn("evil", odd.find("HostName").text)
        self.assertEqual([c.tag for c in odd], ["IPAddress", "Status", "Distance", "OS", "HostName",
                                                "NetBIOSName", "NetBIOSUser", "SNMP", "Trap",
                                                "MACAddress", "Vendor"])
        svc = [n for n in root if n.find("IPAddress").text == LAB["SVC_IP"]][0]
        self.assertEqual((svc.find("MACAddress").text, svc.find("Vendor").text),
                         (LAB["SVC_MAC"].upper(), "Hewlett Packard"))

        for fmt in ("txt", "csv", "xml", "html", "mhtml", "doc", "xls"):
            out = self.home / ("nodes." + fmt)
            done = self.cli("export", "--home", str(self.home), "--profile", profile, "--format", fmt,
                            "--out", str(out))
            self.assertEqual(done.returncode, 0, done.stderr)
            for kept in users:
                self.assertEqual(kept.read_text(), "the user's own", kept)
            data = out.read_bytes()
            self.assertIn(LAB["SVC_IP"].encode(), data, fmt)
            # The reopened profile shows the hardware addresses kept beside it.
            self.assertIn(LAB["SVC_MAC"].upper().encode(), data, fmt)
            data.decode("utf-8")  # every export is UTF-8
            if fmt == "html":
                page = Cells()
                page.feed(data.decode())
                self.assertEqual(page.scripts, 0)
                self.assertIn(LAB["NBT_NAME"], "".join(page.cells))
            if fmt == "mhtml":
                message = email.message_from_bytes(data)
                parts = list(message.walk())
                page = [p for p in parts if p.get_content_type() == "text/html"][0]
                text = page.get_payload(decode=True).decode("utf-8")
                cells = Cells()
                cells.feed(text)
                self.assertIn("evil", "".join(cells.cells))
                bitmaps = [p for p in parts if p.get_content_type() == "image/bmp"]
                self.assertTrue(bitmaps)
                self.assertTrue(all(len(p.get_payload(decode=True)) == 1078 for p in bitmaps))
                self.assertEqual(cells.images, text.count("<IMG"))
            if fmt == "xml":
                ET.fromstring(data)


if __name__ == "__main__":
    unittest.main()
