"""A report over the lab's LAN from the command line: three steps on a fast report clock, with
vtx-gone (whose name is markup) switched off after the first. The grid shows it online in step 0
and offline after; its page shows both states and its name as text; every link of the site and
of its exported copy resolves; a damaged log still gives the pages of its whole steps."""
import html.parser
import json
import os
import pathlib
import re
import struct
import subprocess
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

        # A run killed after its first step: the log's header still has steps to come.
        header = bytearray(data)
        header[0:8] = struct.pack("<ii", 1, 2)
        log.write_bytes(bytes(header))
        done = self.cli("report", "--home", str(self.home), "--profile", str(profile), "--format", "json")
        self.assertEqual(done.returncode, 0, done.stderr)
        result = json.loads(done.stdout)
        self.assertEqual((result["stepsPromised"], result["stepsPlanned"], result["finished"]), (1, 3, False))
        self.assertIn("the report is not finished: 1 of its 3 steps were taken", done.stderr)
        log.write_bytes(data)

        self.check_export_on_a_full_disk(profile)

    def check_export_on_a_full_disk(self, profile):
        """On a small file system that fills up, a new export leaves the earlier one whole and no
        copy of its own; into a new folder it leaves nothing; with room again it goes through."""
        disk = self.home / "small"
        disk.mkdir()
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=24m", "tmpfs", str(disk)], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", str(disk)])
        site = disk / "site"

        def export(folder):
            return self.cli("report", "--home", str(self.home), "--profile", str(profile), "--out", str(folder))

        done = export(site)
        self.assertEqual(done.returncode, 0, done.stderr)
        earlier = files_of(site)
        size = sum(len(data) for data in earlier.values())
        filler = disk / "filler"
        with open(filler, "wb") as out:
            try:
                while True:
                    out.write(b"\0" * (1 << 20))
                    out.flush()
            except OSError:
                pass
        os.truncate(filler, max(0, filler.stat().st_size - size // 2))

        done = export(site)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("No space left on device", done.stderr)
        self.assertIn("the folder is left as it was", done.stderr)
        self.assertEqual(files_of(site), earlier)
        self.assertEqual([p.name for p in site.iterdir() if p.name.startswith(".vtx-report-new-")], [])
        done = export(disk / "new")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertFalse((disk / "new").exists(), "no partial folder")

        filler.unlink()
        done = export(site)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(files_of(site), earlier)


def files_of(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


if __name__ == "__main__":
    unittest.main()
