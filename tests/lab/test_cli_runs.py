"""The command-line program as users run it: names from the network shown without obeying them,
relative paths, ranges given on every run, a profile that cannot be written, stops while IP checks
wait for a silent name server, and a second signal while a mail server never answers."""
import contextlib
import json
import signal
import struct
import subprocess
import time
import unittest

import labtest
from labtest import LAB, LAN_RANGE

ODD_RANGE = "%s-%s" % (LAB["ODD_IP"], LAB["ODD_IP"])


@contextlib.contextmanager
def serving(namespace, script):
    """A small Python peer running in the namespace for the duration of the block."""
    peer = subprocess.Popen(["ip", "netns", "exec", namespace, "python3", "-c", script])
    time.sleep(0.5)
    try:
        yield
    finally:
        peer.kill()
        peer.wait()


@contextlib.contextmanager
def silent_name_server():
    """The lab's name server takes every query and never answers, for the block."""
    rule = ["INPUT", "-p", "udp", "--dport", "53", "-j", "DROP"]
    labtest.ns("vtx-dns", "iptables", "-I", *rule)
    try:
        yield
    finally:
        labtest.ns("vtx-dns", "iptables", "-D", *rule)

# A mail server that takes the connection and never greets.
MUTE_SMTP = """
import socket, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("%s", 2526))
s.listen(5)
held = []
while True:
    held.append(s.accept()[0])
""" % LAB["SMTP_IP"]


def stored_ranges(path):
    data = path.read_bytes()
    (count,) = struct.unpack_from("<i", data, 232)
    return count


class CliRuns(labtest.LabCase):
    def test_hostile_names_are_shown_not_obeyed(self):
        profile = str(self.home / "odd.vtx")
        text = subprocess.run(
            ["ip", "netns", "exec", LAB["MON"], labtest.CLI, "scan", "--home", str(self.home),
             "--profile", profile, "--range", ODD_RANGE],
            capture_output=True, env=dict(VANTORIX_COMMUNITY=LAB["COMMUNITY"]), timeout=120)
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn(b"evil?]0;owned??[2J", text.stdout)
        for control in (b"\x1b", b"\x07"):
            self.assertNotIn(control, text.stdout)
        text.stdout.decode("utf-8")  # strict: valid UTF-8
        raw = self.cli("scan", "--home", str(self.home), "--profile", profile, "--format", "json")
        self.assertEqual(raw.returncode, 0, raw.stderr)
        nodes = labtest.nodes_by_address(json.loads(raw.stdout))
        self.assertTrue(nodes[LAB["ODD_IP"]]["HostName"].startswith("evil\x1b]0;owned\x07"))

    def test_relative_profile_and_a_range_given_on_every_run(self):
        work = self.home / "work"
        work.mkdir()
        for _ in range(2):
            done = subprocess.run(
                ["ip", "netns", "exec", LAB["MON"], labtest.CLI, "scan", "--home",
                 str(self.home), "--profile", "mine.vtx", "--range", ODD_RANGE],
                cwd=work, capture_output=True, text=True, timeout=120,
                env=dict(VANTORIX_COMMUNITY=LAB["COMMUNITY"]))
            self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue((work / "mine.vtx").is_file(), "saved where the user stood")
        self.assertFalse((self.home / "mine.vtx").exists())
        self.assertEqual(stored_ranges(work / "mine.vtx"), 1, "the range is stored once")
        self.assertIn("has the range %s-%s already" % (LAB["ODD_IP"], LAB["ODD_IP"]), done.stderr)

    def test_unwritable_profiles_are_refused_before_the_sweep(self):
        locked = self.home / "locked.vtx"
        labtest.write_profile(locked, [(LAB["ODD_IP"], 1)])
        locked.chmod(0o444)
        for path in (self.home / "no-such-folder" / "p.vtx", locked):
            with self.subTest(path=path.name):
                started = time.time()
                done = self.cli("scan", "--home", str(self.home), "--profile", str(path),
                                "--range", LAN_RANGE)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertLess(time.time() - started, 5, "refused at once, not after a sweep")
                self.assertIn("the profile cannot be saved", done.stderr)
        self.assertEqual(locked.read_bytes()[:8], b"Vantorix")

    def test_without_a_profile_nothing_claims_to_be_saved(self):
        done = self.cli("scan", "--home", str(self.home), "--range", ODD_RANGE, "--log")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn(" * Profile Saved", done.stderr)
        self.assertIn(" * Trapping Completed", done.stderr)

    def test_sigterm_while_checks_wait_for_a_silent_name_server(self):
        fresh = self.home / "fresh.vtx"
        with silent_name_server():
            run = self.start_cli("scan", "--home", str(self.home), "--profile", str(fresh),
                                 "--range", LAN_RANGE, "--log")
            run.wait_for(" * Waiting for IP Checks to Terminate", "err", timeout=60)
            stopped_at = time.time()
            run.send_signal(signal.SIGTERM)
            status, out, err = run.finish(timeout=30)
        self.assertEqual(status, 130, err)
        self.assertLess(time.time() - stopped_at, 2)
        self.assertNotIn(" * Profile Saved", err)
        self.assertNotIn(" * Trapping Completed", err)
        self.assertFalse(fresh.exists(), "an interrupted cycle is not saved")

    def test_a_second_signal_ends_a_stop_that_waits_for_a_mute_mail_server(self):
        profile = self.home / "mute.vtx"
        labtest.write_profile(profile, [("10.199.1.0", 256)],
                              trap=dict(notify=1, mail=1, server=LAB["SMTP_IP"], port=2526,
                                        address="noc@vtxlab.test", window=0, sound=0))
        with serving("vtx-smtp", MUTE_SMTP):
            run = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile),
                                 "--cycles", "2", "--interval", "3", "--log")
            run.wait_for("IP andati Offline:")
            labtest.set_host("vtx-late", True)
            run.wait_for(" * Profile Saved", "err")  # the first cycle's
            run.wait_for(" * Profile Saved", "err", timeout=60)  # the second cycle's
            time.sleep(1)  # the trapping now waits for the server's greeting
            run.send_signal(signal.SIGTERM)
            time.sleep(1)
            self.assertIsNone(run.process.poll(), "a completed cycle finishes its trapping")
            run.send_signal(signal.SIGTERM)
            stopped_at = time.time()
            status, out, err = run.finish(timeout=10)
        self.assertEqual(status, 130, err)
        self.assertLess(time.time() - stopped_at, 2)
        self.assertIn("stopped at once", err)


if __name__ == "__main__":
    unittest.main()
