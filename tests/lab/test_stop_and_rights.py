"""Stopping a cycle with SIGTERM leaves no half-written profile and saves nothing; every command
stops within a second of the first signal, prints what it has and ends with 130, and a second
signal ends it at once; without the raw-socket right the program says how to grant it."""
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import labtest
from labtest import LAB, LAN_RANGE


class StopAndRights(labtest.LabCase):
    def test_sigterm_mid_discovery_stops_cleanly_without_saving(self):
        fresh = self.home / "fresh.vtx"
        run = self.start_cli("scan", "--home", str(self.home), "--profile", str(fresh),
                             "--range", "10.199.4.0-10.199.7.255", "--template", "ISDN", "--log")
        run.wait_for("-> Ping Request to 10.199.4.", "err")
        time.sleep(0.5)
        stopped_at = time.time()
        run.send_signal(signal.SIGTERM)
        status, out, err = run.finish(timeout=30)
        self.assertEqual(status, 130, err)
        self.assertLess(time.time() - stopped_at, 10)
        self.assertIn(" * STOP: Stop Completed", err)
        self.assertNotIn(" * Profile Saved", err)
        self.assertFalse(fresh.exists(), "a stopped first cycle writes no profile")
        self.assertEqual(list(self.home.glob("fresh.vtx*")), [], "no temporary file left")

    def test_stop_keeps_an_existing_profile_as_it_was(self):
        profile = self.home / "kept.vtx"
        labtest.write_profile(profile, [("10.199.4.0", 1024)], network=(2, 2000, 40, 16, 500, 200, 60))
        before = profile.read_bytes()
        run = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile), "--log")
        run.wait_for("-> Ping Request to", "err")
        run.send_signal(signal.SIGINT)
        status, out, err = run.finish(timeout=30)
        self.assertEqual(status, 130, err)
        self.assertEqual(profile.read_bytes(), before)

    def test_every_command_stops_within_a_second_of_a_signal(self):
        slow_routes = self.home / "routes.vtx"
        labtest.write_profile(slow_routes, [("10.199.8.0", 256)],
                              nodes=[LAB["SILENT_IP"], "10.199.8.77", "10.199.8.78"])
        watched = "%s:8080" % LAB["DEAD_IP"]
        # (what, arguments, what shows it is under way, signal, expected on standard output)
        cases = [
            ("scan between cycles", ["scan", "--home", str(self.home), "--range",
                                     "%s-%s" % (LAB["PLAIN_IP"], LAB["PLAIN_IP"]), "--cycles", "3",
                                     "--interval", "60"], ("Trapping Completed", "err"),
             signal.SIGINT, LAB["PLAIN_IP"]),
            ("tree over dead routes", ["tree", "--profile", str(slow_routes), "--home", str(self.home)],
             None, signal.SIGTERM, "localhost"),
            ("watch in its TCP budget", ["watch", "--host", watched, "--timeout", "60",
                                         "--udp-port", "0"], None, signal.SIGINT, ""),
            ("host", ["host", LAB["SILENT_IP"], "--home", str(self.home)], None, signal.SIGHUP,
             "TraceRoute:"),
            ("trace", ["trace", LAB["SILENT_IP"], "--seconds", "60"], None, signal.SIGTERM,
             LAB["SILENT_IP"]),
            ("snmp", ["snmp", LAB["DEAD_IP"], "--timeout", "5000"], None, signal.SIGINT, ""),
            ("criteria", ["criteria", LAB["DEAD_IP"], "--home", str(self.home), "--udp-port", "0"],
             None, signal.SIGINT, ""),
        ]
        for what, args, under_way, sig, printed in cases:
            with self.subTest(what):
                run = self.start_cli(*args, "--log" if args[0] == "scan" else "--format",
                                     *([] if args[0] == "scan" else ["text"]))
                if under_way:
                    run.wait_for(*under_way)
                time.sleep(1.5)
                self.assertIsNone(run.process.poll(), "still working when the signal comes")
                signalled = time.monotonic()
                run.send_signal(sig)
                status, out, err = run.finish(timeout=30)
                self.assertLess(time.monotonic() - signalled, 1.0, err)
                self.assertEqual(status, 130, err)
                self.assertIn(printed, out)
                if args[0] == "watch":
                    self.assertNotIn("cycle", out.lower(), "no half cycle is printed")

    def test_a_signal_at_once_and_a_second_signal(self):
        # From the program's first code on, a signal is its own: it ends in order with 130, even
        # before its libraries have started. (The dynamic loader's milliseconds before that are
        # the kernel's.)
        run = self.start_cli("scan", "--home", str(self.home), "--range", LAN_RANGE)
        run.wait_until_running("vantorix-cli")
        run.send_signal(signal.SIGINT)
        status, _, err = run.finish(timeout=30)
        self.assertEqual(status, 130, err)
        # A stop that would wait (a TCP budget of a minute) gives way to a second signal at once.
        run = self.start_cli("watch", "--host", "%s:8080" % LAB["DEAD_IP"], "--timeout", "60",
                             "--udp-port", "0")
        time.sleep(1.0)
        signalled = time.monotonic()
        run.send_signal(signal.SIGTERM)
        run.send_signal(signal.SIGTERM)
        status, _, err = run.finish(timeout=30)
        self.assertLess(time.monotonic() - signalled, 1.0, err)
        self.assertEqual(status, 130, err)

    def test_without_the_raw_socket_right_it_says_how_to_grant_it(self):
        # A copy of the program without the file capability that run-vantorix.sh may have
        # granted: the kernel refuses to run a file whose capability the bounding set lacks.
        plain = pathlib.Path(tempfile.mkdtemp(prefix="vtx-nocap-"))
        self.addCleanup(shutil.rmtree, plain, True)
        os.chmod(plain, 0o755)
        cli = plain / "vantorix-cli"
        shutil.copyfile(labtest.CLI, cli)
        os.chmod(cli, 0o755)
        done = subprocess.run(
            ["ip", "netns", "exec", LAB["MON"], "setpriv", "--reuid=nobody", "--regid=nogroup",
             "--clear-groups", "--inh-caps=-all", "--bounding-set=-all", str(cli), "scan",
             "--home", str(self.home / "nobody"), "--range", LAN_RANGE],
            capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn("setcap cap_net_raw+ep", done.stderr)


if __name__ == "__main__":
    unittest.main()
