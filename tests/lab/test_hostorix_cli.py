"""Hostorix's core without windows in the lab: the add-host criteria of the four kinds of host,
and a cycle whose TCP checks of silent hosts share one budget."""
import json
import struct
import subprocess
import time

from labtest import LAB, LabCase

HOSTORIX_PORT = 12037


def host_file(path, hosts):
    """hostlist.dat as Hostorix writes it: count, then address, name and ports per host."""
    out = struct.pack("<I", len(hosts))
    for address, name, ports in hosts:
        out += bytes(int(x) for x in address.split(".")) + name.encode() + b"\0"
        out += struct.pack("<H", len(ports)) + b"".join(struct.pack("<H", p) for p in ports)
    path.write_bytes(out)


class HostorixCliTest(LabCase):
    def criteria(self, host):
        done = self.cli("criteria", host, "--home", str(self.home), "--format", "json", timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)

    def test_criteria_of_the_four_kinds_of_host(self):
        cases = {
            LAB["PLAIN_IP"]: (["Ping Sweep", "UDP Check"], []),
            LAB["UDPONLY_IP"]: (["UDP Check"], []),
            LAB["TCPONLY_IP"]: (["TCP Port 8080 (http-proxy)"], [8080]),
            LAB["DEAD_IP"]: ([], []),
        }
        for host, (rows, ports) in cases.items():
            with self.subTest(host=host):
                found = self.criteria(host)
                self.assertEqual(sorted(found["criteria"]), sorted(rows))
                self.assertEqual(found["ports"], ports)
                self.assertEqual(found["tried"], 187)  # every port of the shipped list
        # A typed name is stored as typed.
        self.assertEqual(self.criteria("svc.vtxlab")["name"], "svc.vtxlab")

    def test_silent_hosts_share_one_tcp_budget(self):
        # Three hosts whose TCP ports never answer (SYNs dropped, ICMP answered but not UDP
        # probes of a dead address): the filtered host is up by ping; the dead ones wait.
        self.cli("home", "--home", str(self.home))
        host_file(self.home / "hostlist.dat", [
            (LAB["FILTERED_IP"], "filtered", [22]),
            (LAB["DEAD_IP"], "", [80, 443]),
            ("10.199.1.99", "", [22]),
        ])
        started = time.monotonic()
        done = self.cli("watch", "--home", str(self.home), "--timeout", "2", "--format", "json",
                        "--udp-port", "0", "--cycles", "2", "--interval", "0")
        self.assertEqual(done.returncode, 0, done.stderr)
        first, second = (json.loads(line) for line in done.stdout.splitlines())
        self.assertEqual([h["state"] for h in first["hosts"]], ["up", "down", "down"])
        self.assertFalse(first["alert"])   # the first cycle never alerts
        self.assertFalse(second["alert"])  # nothing changed
        self.assertEqual(first["tcp_threads"], 2)
        self.assertLess(first["tcp_ms"], 2600)  # one budget of 2 s, not 2 s per host or port
        self.assertLess(time.monotonic() - started, 20)

    def test_watch_beside_a_hostorix_that_holds_its_port(self):
        # Another program (a Hostorix window) holds the fixed UDP port in the monitor: the watch
        # says so, takes a free port, and its probes' answers still reach it.
        holder = subprocess.Popen(
            ["ip", "netns", "exec", LAB["MON"], "/usr/bin/python3", "-c",
             "import socket, sys; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
             "s.bind(('', %d)); print('bound', flush=True); sys.stdin.read()" % HOSTORIX_PORT],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline().strip(), "bound")
        done = self.cli("watch", "--host", LAB["UDPONLY_IP"], "--timeout", "2", "--format", "json",
                        "--cycles", "1", "--interval", "0")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stderr, r"UDP port %d is in use by another program: using port "
                                      r"\d+ instead" % HOSTORIX_PORT)
        cycle = json.loads(done.stdout)
        # This host answers only the UDP probe's closed port: up only if the answer came back.
        self.assertEqual([h["state"] for h in cycle["hosts"]], ["up"])
