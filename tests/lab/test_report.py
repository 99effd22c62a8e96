"""A report over the lab's LAN from the command line: three steps on a fast report clock, with
vtx-gone (whose name is markup) switched off after the first. The grid shows it online in step 0
and offline after; its page shows both states and its name as text; every link of the site and
of its exported copy resolves; a damaged log still gives the pages of its whole steps."""
import html.parser
import json
import pathlib
import re
import struct
import time
import unittest

import labtest
from labtest import LAB, LAN_RANGE

MARKUP_NAME = 'gone"><img/src=x/onerror=alert(1)><script>alert(2)</script>.vtxlab'


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.anchors = [], set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.targets.append(value)
            if tag == "a" and name == "name":
                self.anchors.add(value)


def broken_links(site):
    pages = {}
    for page in site.glob("*.html"):
        parser = Links()
        parser.feed(page.read_text(errors="replace"))
        pages[page.name] = parser
    broken = []
    for name, parser in pages.items():
        for target in parser.targets:
            if target.startswith("http"):
                continue
            file, _, anchor = target.partition("#")
            if "\\" in target or not (site / file).exists():
                broken.append("%s -> %s" % (name, target))
            elif anchor and anchor not in pages[file].anchors:
                broken.append("%s -> %s" % (name, target))
    return broken


def bmp_size(path):
    data = pathlib.Path(path).read_bytes()[:26]
    assert data[:2] == b"BM", path
    return struct.unpack("<ii", data[18:26])


def steps_done(log):
    try:
        return struct.unpack("<i", log.read_bytes()[:4])[0]
    except (OSError, struct.error):
        return 0


class Report(labtest.LabCase):
    def test_three_steps_with_a_host_switched_off(self):
        profile = self.home / "lab.vtx"
        log = self.home / "lab.vtx-report"
        # 1 hour every 30 minutes: 3 steps. The report clock's second lasts 8 ms, so the steps
        # come 14.4 s apart.
        run = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile),
                             "--range", LAN_RANGE, "--report", "1:30", "--report-tick-ms", "8")
        deadline = time.time() + 60
        while steps_done(log) < 1 and time.time() < deadline and run.process.poll() is None:
            time.sleep(0.05)
        self.assertEqual(steps_done(log), 1, "the first step is written")
        labtest.set_host("vtx-gone", False)
        status, out, err = run.finish(timeout=120)
        self.assertEqual(status, 0, err)
        self.assertIn("pages: %s/Report/index.html" % self.home, out)
        self.assertIn("3 steps", out)
        self.assertEqual(steps_done(log), 3)

        site = self.home / "Report"
        self.assertEqual(broken_links(site), [])
        gone = LAB["GONE_IP"]
        grid = (site / "Report.html").read_text()
        columns = re.findall(r'color="#[0-9A-F]+">(10\.199\.1\.\d+)</font>', grid)
        k = columns.index(gone)
        self.assertEqual(columns[: len(columns) // 2], sorted(columns[: len(columns) // 2],
                                                               key=lambda a: int(a.split(".")[3])))

        def cell(step):
            at = grid.index('<a name="%d-%d">' % (step, k))
            return re.search(r'src="images/(\w+)\.gif"', grid[at:]).group(1)

        self.assertEqual([cell(0), cell(1), cell(2)], ["online", "offline", "offline"])
        page = (site / ("%s.html" % gone)).read_text()
        self.assertEqual(page.count("images/on.gif"), 1)
        self.assertEqual(page.count("images/off.gif"), 2)
        self.assertNotIn("<script>", page)
        self.assertNotIn("<img/src=x", page)
        self.assertIn("gone&quot;&gt;&lt;img/src=x/onerror=alert(1)&gt;&lt;script&gt;", page)
        self.assertEqual(bmp_size(site / "images" / "statsstatus.bmp"), (289, 193))
        self.assertEqual(bmp_size(site / "images" / "statsonoffperref.bmp"), (697, 409))

        # The same pages from the log alone, copied into a folder of their own.
        copy = self.home / "copy"
        done = self.cli("report", "--home", str(self.home), "--profile", str(profile),
                        "--out", str(copy), "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "", "only our messages, and none when all is well")
        result = json.loads(done.stdout)
        self.assertEqual((result["steps"], result["stepsPromised"], result["damaged"]), (3, 3, False))
        self.assertTrue(result["charts"])
        self.assertEqual(broken_links(copy), [])
        self.assertEqual((copy / ("%s.html" % gone)).read_text(), page)

        # A log cut inside its last entry: the whole steps are shown and the file is left alone.
        data = log.read_bytes()
        log.write_bytes(data[:-50])
        done = self.cli("report", "--home", str(self.home), "--profile", str(profile))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("the report log is damaged: 2 of its 3 steps are whole", done.stderr)
        self.assertIn("2 steps", done.stdout)
        self.assertEqual(log.read_bytes(), data[:-50])
        self.assertIn("Non completo", (site / "index.html").read_text())


if __name__ == "__main__":
    unittest.main()
