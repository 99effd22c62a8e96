"""Helpers of the lab tests: the lab's addresses, running the command-line program in the
monitor namespace, switching lab hosts, and writing profile files byte by byte."""
import json
import os
import pathlib
import shlex
import struct
import subprocess
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CLI = os.environ.get("VTX_CLI", str(HERE.parents[1] / "build" / "bin" / "vantorix-cli"))


def _conf():
    values = {}
    for line in (HERE / "lab.conf").read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if "=" in line:
            key, value = line.split("=", 1)
            values[key] = value.strip()
    values["LAB_DIR"] = os.environ.get("VTX_LAB_DIR", "/tmp/vtx-lab")
    return values


LAB = _conf()
LAN_RANGE = "10.199.1.0-10.199.1.255"
ROUTED_RANGES = ["10.199.2.0-10.199.2.255", "10.199.3.0-10.199.3.255", "10.199.8.0-10.199.8.255"]


def ns(name, *command, check=True):
    return subprocess.run(["ip", "netns", "exec", name, *command], check=check,
                          capture_output=True, text=True)


def drop_coded_pings(host_ns, every=1):
    """Makes a lab host drop echo requests with code 30 (every one, or the first of every
    `every`), as a lossy link would; gives the rule's arguments, for its removal and counters."""
    rule = ["INPUT", "-p", "icmp", "--icmp-type", "8/30"]
    if every > 1:
        rule += ["-m", "statistic", "--mode", "nth", "--every", str(every), "--packet", "0"]
    rule += ["-j", "DROP"]
    ns(host_ns, "iptables", "-I", *rule)
    return rule


def undrop_coded_pings(host_ns, rule):
    ns(host_ns, "iptables", "-D", *rule, check=False)


def dropped_packets(host_ns):
    """Packets the first INPUT rule of the host dropped."""
    listing = ns(host_ns, "iptables", "-L", "INPUT", "-v", "-x", "-n", "--line-numbers").stdout
    for line in listing.splitlines():
        fields = line.split()
        if fields and fields[0] == "1":
            return int(fields[1])
    return 0


HOST_ADDRESSES = {"vtx-gone": LAB["GONE_IP"], "vtx-late": LAB["LATE_IP"]}


def set_host(name, up):
    """Switches a lab host's link; a host switched on is back when it answers the monitor, so
    that the next test does not find it coming up half-way through a cycle."""
    ns(name, "ip", "link", "set", "eth0", "up" if up else "down")
    if up and name in HOST_ADDRESSES:
        for _ in range(20):
            if ns(LAB["MON"], "ping", "-c1", "-W1", HOST_ADDRESSES[name], check=False).returncode == 0:
                return


class LabCase(unittest.TestCase):
    """A test with a fresh application folder of its own; lab hosts are put back afterwards."""

    def setUp(self):
        self.home = pathlib.Path(tempfile.mkdtemp(prefix="vtx-labtest-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.home)])
        self.addCleanup(set_host, "vtx-late", False)
        self.addCleanup(set_host, "vtx-gone", True)

    def cli(self, *args, env=None, timeout=180):
        """Runs vantorix-cli in the monitor namespace; returns the finished process."""
        environment = dict(os.environ, VANTORIX_COMMUNITY=LAB["COMMUNITY"])
        environment.update(env or {})
        command = ["ip", "netns", "exec", LAB["MON"], CLI, *args]
        return subprocess.run(command, capture_output=True, text=True, env=environment,
                              timeout=timeout)

    def start_cli(self, *args, env=None):
        """Starts vantorix-cli in the monitor namespace, its output going to files."""
        environment = dict(os.environ, VANTORIX_COMMUNITY=LAB["COMMUNITY"])
        environment.update(env or {})
        out = tempfile.NamedTemporaryFile(dir=self.home, prefix="out-", delete=False)
        err = tempfile.NamedTemporaryFile(dir=self.home, prefix="err-", delete=False)
        process = subprocess.Popen(["ip", "netns", "exec", LAB["MON"], CLI, *args],
                                   stdout=out, stderr=err, env=environment)
        return Running(process, pathlib.Path(out.name), pathlib.Path(err.name))

    def scan_json(self, *args, **kw):
        done = self.cli("scan", "--home", str(self.home), "--format", "json", *args, **kw)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)


def nodes_by_address(result):
    return {node["IPAddress"]: node for node in result["nodes"]}


def write_profile(path, ranges, trap=None, network=(2, 1000, 2, 64, 50, 25, 20), precise=1,
                  communities=("vtxlab",), nodes=()):
    """A profile file as the program writes it: header, ranges, nodes, SNMP block."""
    trap = dict(dict(notify=0, trap_new=0, window=1, sound=1, mail=0, port=25, server="",
                     user="", address=""), **(trap or {}))

    def text(value, width):
        data = value.encode()[: width - 1]
        return data + b"\0" * (width - len(data))

    out = b"Vantorix" + struct.pack("<d", 2.5035)
    out += struct.pack("<7i", *network)
    out += struct.pack("<6i", trap["notify"], trap["trap_new"], trap["window"], trap["sound"],
                       trap["mail"], precise)
    out += struct.pack("<i", trap["port"])
    out += text(trap["server"], 64) + text(trap["user"], 32) + text(trap["address"], 64)
    assert len(out) == 232
    out += struct.pack("<i", len(ranges))
    for first, total in ranges:
        a, b, c, d = (int(x) for x in first.split("."))
        out += struct.pack("<Ii", (a << 24) | (b << 16) | (c << 8) | d, total)
    out += struct.pack("<i", len(nodes))
    records = []
    for node in nodes:  # offline nodes: an address, or (address, host name as bytes or text)
        address, name = (node, "-") if isinstance(node, str) else node
        a, b, c, d = (int(x) for x in address.split("."))
        name = name if isinstance(name, bytes) else name.encode()
        name = name[:127] + b"\0" * (128 - len(name[:127]))
        records.append(struct.pack("<I", (a << 24) | (b << 16) | (c << 8) | d) + name + b"\0\0" +
                       text("", 16) + text("", 16) + b"\0\0" + struct.pack("<3i", 0, 1, 0))
    out += b"".join(records)
    out += struct.pack("<3i", 1000, 2, len(communities))
    for community in communities:
        out += struct.pack("<i", len(community)) + community.encode()
    pathlib.Path(path).write_bytes(out)


class Running:
    """A program running in the background whose output is read as it grows."""

    def __init__(self, process, out, err):
        self.process, self.out, self.err = process, out, err
        self.read = {"out": 0, "err": 0}

    def wait_for(self, text, stream="out", timeout=60):
        """Waits until the output not read yet holds the text; gives that output up to the
        end of the text's line, which counts as read."""
        path = self.out if stream == "out" else self.err
        deadline = time.time() + timeout
        while time.time() < deadline:
            content = path.read_text(errors="replace")
            at = content.find(text, self.read[stream])
            if at >= 0:
                end = content.find("\n", at)
                end = len(content) if end < 0 else end + 1
                chunk = content[self.read[stream]:end]
                self.read[stream] = end
                return chunk
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        raise AssertionError("did not see %r in %s" % (text, shlex.quote(content)))

    def send_signal(self, sig):
        self.process.send_signal(sig)

    def wait_until_running(self, program, timeout=10):
        """Waits until the program's own first code has run: the process is the program (past the
        namespace wrapper's exec) and it has blocked SIGHUP, SIGINT and SIGTERM, which it does
        before any library starts."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if os.readlink("/proc/%d/exe" % self.process.pid).endswith(program):
                    status = pathlib.Path("/proc/%d/status" % self.process.pid).read_text()
                    blocked = int(status.split("SigBlk:")[1].split()[0], 16)
                    if blocked & 0x4003 == 0x4003:
                        return
            except (OSError, IndexError, ValueError):
                pass
            time.sleep(0.001)
        raise AssertionError("%s did not start" % program)

    def finish(self, timeout=90):
        """Waits for the end; gives the exit status and the unread output and error text."""
        status = self.process.wait(timeout=timeout)
        out = self.out.read_text(errors="replace")[self.read["out"]:]
        err = self.err.read_text(errors="replace")
        return status, out, err


def read_profile_nodes(path):
    """The nodes of a profile file: address -> (hostName, distance, notWindows)."""
    data = pathlib.Path(path).read_bytes()
    at = 232
    (ranges,) = struct.unpack_from("<i", data, at)
    at += 4 + 8 * ranges
    (count,) = struct.unpack_from("<i", data, at)
    at += 4
    nodes = {}
    for _ in range(count):
        ip = struct.unpack_from("<I", data, at)[0]
        host = data[at + 4:at + 132].split(b"\0", 1)[0].decode(errors="replace")
        distance, not_windows = struct.unpack_from("<ii", data, at + 168)
        address = ".".join(str((ip >> s) & 0xFF) for s in (24, 16, 8, 0))
        nodes[address] = (host, distance, not_windows)
        at += 180
    return nodes
