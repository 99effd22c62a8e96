"""Vantorix itself, offscreen in the monitor namespace: it opens a prepared profile, runs its
first cycle over the lab, saves what it found, and closes in order on SIGTERM."""
import os
import signal
import subprocess
import time
import unittest

import labtest
from labtest import LAB

GUI = os.environ.get("VTX_GUI", str(labtest.HERE.parents[1] / "build" / "bin" / "vantorix"))


class Gui(labtest.LabCase):
    def test_first_cycle_fills_the_profile_and_sigterm_closes(self):
        profile = self.home / "gui.vtx"
        labtest.write_profile(profile, [("10.199.1.0", 256), ("10.199.2.0", 256)])
        written = profile.stat().st_mtime_ns
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", VANTORIX_HOME=str(self.home / "app"),
                   XDG_CONFIG_HOME=str(self.home / "config"), VANTORIX_COMMUNITY=LAB["COMMUNITY"])
        window = subprocess.Popen(["ip", "netns", "exec", LAB["MON"], GUI, "/p", str(profile)],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True)
        try:
            deadline = time.time() + 60
            while time.time() < deadline and profile.stat().st_mtime_ns == written:
                self.assertIsNone(window.poll(), "the window ended early")
                time.sleep(0.2)
            self.assertNotEqual(profile.stat().st_mtime_ns, written, "the cycle saved the profile")
            nodes = labtest.read_profile_nodes(profile)
            for address in (LAB["PLAIN_IP"], LAB["WIN_IP"], LAB["HOP1_IP"], LAB["NBT_IP"]):
                self.assertIn(address, nodes)
            self.assertEqual(nodes[LAB["PLAIN_IP"]], ("plain.vtxlab", 0, 1))
            self.assertEqual(nodes[LAB["WIN_IP"]][2], 0, "WINDOWS")
            self.assertEqual(nodes[LAB["HOP1_IP"]][1], 1)
            # A second start hands its address to the running copy and ends; without an
            # address it ends silently. The first copy keeps running.
            for args in ([LAB["PLAIN_IP"]], []):
                second = subprocess.run(["ip", "netns", "exec", LAB["MON"], GUI, *args], env=env,
                                        capture_output=True, text=True, timeout=15)
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertIsNone(window.poll(), "the first copy still runs")
            window.send_signal(signal.SIGTERM)
            self.assertEqual(window.wait(timeout=15), 0)
        finally:
            if window.poll() is None:
                window.kill()
                window.wait()
        self.assertTrue((self.home / "config" / "Vantorix" / "registry.ini").is_file(),
                        "settings saved on close")


if __name__ == "__main__":
    unittest.main()
