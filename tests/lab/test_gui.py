"""Vantorix itself, offscreen in the monitor namespace: it opens a prepared profile, runs its
first cycle over the lab, saves what it found, and closes in order on SIGTERM."""
import os
import signal
import struct
import subprocess
import time
import unittest

import labtest
from labtest import LAB

GUI = os.environ.get("VTX_GUI", str(labtest.HERE.parents[1] / "build" / "bin" / "vantorix"))
HOSTORIX = os.environ.get("VTX_HOSTORIX", str(labtest.HERE.parents[1] / "build" / "bin" / "hostorix"))


def host_list(*hosts):
    """hostlist.dat: the count, then per host its address, name and TCP ports."""
    out = struct.pack("<I", len(hosts))
    for address, ports in hosts:
        out += bytes(int(x) for x in address.split(".")) + b"\0"
        out += struct.pack("<H", len(ports)) + b"".join(struct.pack("<H", p) for p in ports)
    return out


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


    def test_both_programs_close_in_order_on_a_stop_signal(self):
        """A desktop session that ends, systemctl stop or kill: the program stops its work, saves
        what closing saves, and ends with status 0."""
        profile = self.home / "busy.vtx"
        labtest.write_profile(profile, [("10.199.4.0", 1024)], network=(2, 2000, 40, 16, 500, 200, 60))
        cases = [
            ("Vantorix, SIGHUP mid-cycle", [GUI, "/p", str(profile)], signal.SIGHUP,
             ["config/Vantorix/registry.ini"]),
            ("Vantorix, SIGTERM mid-cycle", [GUI, "/p", str(profile)], signal.SIGTERM,
             ["config/Vantorix/registry.ini"]),
            ("Hostorix, SIGTERM in its TCP budget", [HOSTORIX], signal.SIGTERM,
             ["app/hostlist.dat", "config/Vantorix/registry.ini"]),
            ("Hostorix, SIGHUP", [HOSTORIX], signal.SIGHUP,
             ["app/hostlist.dat", "config/Vantorix/registry.ini"]),
        ]
        for what, command, sig, saved in cases:
            with self.subTest(what):
                written = profile.stat().st_mtime_ns
                for folder in ("app", "config"):
                    subprocess.run(["rm", "-rf", str(self.home / folder)], check=True)
                (self.home / "app").mkdir()
                listed = host_list((LAB["DEAD_IP"], [8080]))
                (self.home / "app" / "hostlist.dat").write_bytes(listed)
                env = dict(os.environ, QT_QPA_PLATFORM="offscreen", VANTORIX_HOME=str(self.home / "app"),
                           XDG_CONFIG_HOME=str(self.home / "config"),
                           VANTORIX_COMMUNITY=LAB["COMMUNITY"])
                window = subprocess.Popen(["ip", "netns", "exec", LAB["MON"], *command], env=env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                try:
                    time.sleep(4)  # up, its first cycle under way
                    self.assertIsNone(window.poll(), window.stderr.read() if window.poll() else "")
                    signalled = time.monotonic()
                    window.send_signal(sig)
                    self.assertEqual(window.wait(timeout=30), 0, window.stderr.read())
                    self.assertLess(time.monotonic() - signalled, 15)
                finally:
                    if window.poll() is None:
                        window.kill()
                        window.wait()
                for name in saved:
                    self.assertTrue((self.home / name).is_file(), name)
                if command[0] == GUI:
                    self.assertNotEqual(profile.stat().st_mtime_ns, written, "the profile saved on close")
                if command[0] == HOSTORIX:
                    self.assertEqual((self.home / "app" / "hostlist.dat").read_bytes(), listed)
                    self.assertIn("Hostorix", (self.home / "config/Vantorix/registry.ini").read_text())


if __name__ == "__main__":
    unittest.main()
