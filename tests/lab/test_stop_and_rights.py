"""Stopping a cycle with SIGTERM leaves no half-written profile and saves nothing; without the
raw-socket right the program says how to grant it."""
import signal
import subprocess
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

    def test_without_the_raw_socket_right_it_says_how_to_grant_it(self):
        done = subprocess.run(
            ["ip", "netns", "exec", LAB["MON"], "setpriv", "--reuid=nobody", "--regid=nogroup",
             "--clear-groups", "--inh-caps=-all", "--bounding-set=-all", labtest.CLI, "scan",
             "--home", str(self.home / "nobody"), "--range", LAN_RANGE],
            capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertIn("setcap cap_net_raw+ep", done.stderr)


if __name__ == "__main__":
    unittest.main()
