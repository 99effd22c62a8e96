"""The metrics of a headless run, read as a monitoring system reads them: a stock Prometheus one
router away scrapes the scan's and the watch's /metrics every second, and its query API must
show a lab host go from 1 to 0 when the host is switched off; the file output passes promtool;
hostile names come through the format whole."""
import json
import signal
import subprocess
import time

from labtest import LAB, LAN_RANGE, ROUTED_RANGES, LabCase, ns, set_host
from test_hostorix_cli import host_file

SCAN_RANGE = "10.199.1.10-10.199.1.21"
MARKUP_NAME = 'gone"><img/src=x/onerror=alert(1)><script>alert(2)</script>.vtxlab'
# A watched host's name as a user may type it, with every character the format escapes.
HOSTILE_NAME = 'a "quoted" back\\slash\nsecond line <b>markup</b>'


def prometheus(query):
    """The instant vector Prometheus gives for the query, asked from the monitor's side."""
    url = "http://%s:%s/api/v1/query" % (LAB["PROM_IP"], LAB["PROM_PORT"])
    done = ns(LAB["MON"], "/usr/bin/python3", "-c", """
import sys, urllib.parse, urllib.request
data = urllib.parse.urlencode({"query": sys.argv[2]}).encode()
print(urllib.request.urlopen(sys.argv[1], data=data, timeout=5).read().decode())
""", url, query)
    answer = json.loads(done.stdout)
    assert answer["status"] == "success", answer
    return answer["data"]["result"]


def wait_for_value(query, value, timeout=60):
    """Waits until every series of the query has the value; gives those series."""
    deadline = time.time() + timeout
    series = []
    while time.time() < deadline:
        series = prometheus(query)
        if series and all(s["value"][1] == value for s in series):
            return series
        time.sleep(0.5)
    raise AssertionError("%s did not become %s: %r" % (query, value, series))


def http_status(address, port, method, path):
    done = ns(LAB["MON"], "/usr/bin/python3", "-c", """
import http.client, sys
c = http.client.HTTPConnection(sys.argv[1], int(sys.argv[2]), timeout=5)
c.request(sys.argv[3], sys.argv[4])
r = c.getresponse()
print(r.status, r.getheader("Content-Type"))
""", address, str(port), method, path, check=False)
    return done.stdout.strip() or done.stderr.strip().splitlines()[-1]


class MetricsTest(LabCase):
    def start_scan(self, *extra):
        run = self.start_cli("scan", "--home", str(self.home), "--range", SCAN_RANGE,
                             "--cycles", "1000", "--interval", "1", *extra)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        return run

    def stop(self, run):
        run.send_signal(signal.SIGINT)
        status, _, err = run.finish(timeout=60)
        self.assertIn(status, (0, 130), err)  # between cycles, or a cycle that was stopped
        return err

    def test_prometheus_sees_a_host_go_offline(self):
        metrics_file = self.home / "vantorix.prom"
        run = self.start_scan("--metrics-listen", "%s:%s" % (LAB["MON_IP"], LAB["METRICS_PORT"]),
                              "--metrics-file", str(metrics_file))
        gone = 'vantorix_node_up{address="%s"}' % LAB["GONE_IP"]
        up = wait_for_value(gone, "1")
        # The state's series carries the node's address alone; its description is in node_info.
        # (The profile label is empty here: a run without a profile; Prometheus drops it.)
        self.assertEqual(sorted(up[0]["metric"]), ["__name__", "address", "instance", "job", "site"])
        labels = prometheus('vantorix_node_info{address="%s"}' % LAB["GONE_IP"])[0]["metric"]
        # The markup name arrives as it was, and the scrape configuration's labels beside it.
        self.assertEqual(labels["hostname"], MARKUP_NAME)
        self.assertEqual((labels["job"], labels["site"], labels["distance"]),
                         ("vantorix", "lab", "Stessa LAN"))
        self.assertEqual(prometheus('vantorix_node_info{address="%s"}' % LAB["PLAIN_IP"])[0]["metric"]
                         ["vendor"], "Intel Corporate")
        # The name with terminal escapes keeps its text; the escapes do not survive.
        odd = prometheus('vantorix_node_info{address="%s"}' % LAB["ODD_IP"])[0]["metric"]["hostname"]
        self.assertTrue(odd.startswith("evil?]0;owned??[2J"), odd)
        self.assertFalse(any(ord(c) < 32 for c in odd))

        set_host("vtx-gone", False)
        wait_for_value(gone, "0")
        wait_for_value('vantorix_last_cycle_changes{change="gone_offline"}', "1", timeout=30)
        cycles = float(prometheus("vantorix_cycles_total")[0]["value"][1])
        self.assertGreaterEqual(cycles, 2)

        # Only /metrics, only GET; nothing on the other addresses of the monitor.
        port = LAB["METRICS_PORT"]
        self.assertEqual(http_status(LAB["MON_IP"], port, "GET", "/metrics"),
                         "200 text/plain; version=0.0.4; charset=utf-8")
        self.assertTrue(http_status(LAB["MON_IP"], port, "GET", "/").startswith("404"))
        self.assertTrue(http_status(LAB["MON_IP"], port, "POST", "/metrics").startswith("404"))
        self.assertIn("Connection refused", http_status("127.0.0.1", port, "GET", "/metrics"))
        self.stop(run)

        check = subprocess.run(["promtool", "check", "metrics"], input=metrics_file.read_bytes(),
                               capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        text = metrics_file.read_text()
        self.assertIn('hostname="gone\\"><img/src=x/onerror=alert(1)><script>alert(2)</script>.vtxlab"',
                      text)
        self.assertIn('vantorix_node_up{profile="",address="%s"} ' % LAB["GONE_IP"], text)

    def test_trickling_clients_do_not_keep_prometheus_out_and_the_last_cycle_reaches_it(self):
        """Twenty clients that each send a header line every 4 s hold connections from the
        monitor's own address; Prometheus, scraping every second, keeps getting its figures; the
        run's last cycle is served until it is scraped, and then the run ends."""
        listen = "%s:%s" % (LAB["MON_IP"], LAB["METRICS_PORT"])
        started = time.time()
        run = self.start_cli("scan", "--home", str(self.home), "--range", SCAN_RANGE,
                             "--cycles", "3", "--interval", "12", "--metrics-listen", listen)
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        trickle = subprocess.Popen(["ip", "netns", "exec", LAB["MON"], "/usr/bin/python3", "-c", """
import socket, sys, time
clients = []
def begin():  # a request's first line, the rest to come slowly
    try:
        c = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=2)
        c.sendall(b"GET /metrics HTTP/1.1\\r\\n")
        clients.append(c)
    except OSError:
        pass
for _ in range(20):
    begin()
while True:
    time.sleep(4)
    for c in list(clients):
        try:
            c.sendall(b"X-Slow: 1\\r\\n")
        except OSError:
            clients.remove(c)
            begin()
""", LAB["MON_IP"], str(LAB["METRICS_PORT"])])
        self.addCleanup(lambda: (trickle.kill(), trickle.wait()))
        status, _, err = run.finish(timeout=120)
        ended = time.time()
        self.assertEqual(status, 0, err)
        self.assertLess(ended - started, 2 * 12 + 10, "the last cycle waited for one scrape, not the interval")
        time.sleep(2)
        # Over this run's own time only: an earlier test's run may have served more cycles.
        series = prometheus('max_over_time(vantorix_cycles_total{job="vantorix"}[%ds] @ %.3f)'
                            % (int(ended + 1 - started) + 1, ended + 1))
        self.assertEqual([s["value"][1] for s in series], ["3"], series)
        # Every scrape while the run served got through (the first seconds bind the port).
        window = int(ended - 1.5 - (started + 4))
        down = prometheus('min_over_time(up{job="vantorix"}[%ds] @ %.3f)' % (window, ended - 1.5))
        self.assertEqual([s["value"][1] for s in down], ["1"], down)

    def test_the_readme_alert_rules_fire(self):
        """The shipped rules (docs/prometheus, on the lab's clock) in the lab's Prometheus: a node
        that answered and no longer does, and figures that stop coming during a long pause."""
        run = self.start_cli("scan", "--home", str(self.home), "--range", SCAN_RANGE,
                             "--cycles", "3", "--interval", "15",
                             "--metrics-listen", "%s:%s" % (LAB["MON_IP"], LAB["METRICS_PORT"]))
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        wait_for_value('vantorix_node_up{address="%s"}' % LAB["GONE_IP"], "1")
        set_host("vtx-gone", False)
        firing = 'ALERTS{alertname="%s",alertstate="firing"}'
        # Between the cycles the figures age past the lab's 6 s.
        stale = wait_for_value(firing % "VantorixFiguresStale", "1", timeout=30)
        self.assertEqual(stale[0]["metric"]["job"], "vantorix")
        down = wait_for_value(firing % "VantorixNodeWentDown", "1", timeout=40)
        self.assertEqual([s["metric"]["address"] for s in down], [LAB["GONE_IP"]])
        self.stop(run)

    def test_every_node_with_a_distance_has_its_hop_count(self):
        # Routed nodes write "01 Hop", "02 Hop": each gets the count, as the same LAN gets 0.
        metrics_file = self.home / "routed.prom"
        ranges = ["--range", SCAN_RANGE] + [a for r in ROUTED_RANGES for a in ("--range", r)]
        result = self.scan_json(*ranges, "--metrics-file", str(metrics_file))
        distances = {n["IPAddress"]: n["Distance"] for n in result["nodes"]}
        hops = {}
        for line in metrics_file.read_text().splitlines():
            if line.startswith("vantorix_node_hops{"):
                address = line.split('address="', 1)[1].split('"', 1)[0]
                hops[address] = int(float(line.rsplit(" ", 1)[1]))
        routed = {a: d for a, d in distances.items() if d.endswith(" Hop")}
        self.assertGreaterEqual(len(routed), 7, distances)
        for address, distance in distances.items():
            expected = 0 if distance == "Stessa LAN" else int(distance.split()[0])
            self.assertEqual(hops.get(address), expected, "%s (%s)" % (address, distance))

    def test_each_answer_has_its_own_round_trip_time_as_ping_measures_it(self):
        # The sweep of the LAN and the routed ranges takes seconds; each node's time must still
        # be that of its own request, in the band ping measures for the same hosts.
        metrics_file = self.home / "rtt.prom"
        ranges = [a for r in [LAN_RANGE] + ROUTED_RANGES for a in ("--range", r)]
        started = time.monotonic()
        result = self.scan_json(*ranges, "--metrics-file", str(metrics_file))
        sweep = time.monotonic() - started
        online = {n["IPAddress"] for n in result["nodes"] if n["Status"] == "ONLINE"}
        rtt = {}
        for line in metrics_file.read_text().splitlines():
            if line.startswith("vantorix_node_echo_rtt_seconds{"):
                address = line.split('address="', 1)[1].split('"', 1)[0]
                rtt[address] = float(line.rsplit(" ", 1)[1])
        self.assertGreaterEqual(len(online), 20, result["nodes"][:3])
        self.assertEqual(set(rtt), online, "every node that answered, and only those")
        self.assertGreater(sweep, 2.0)
        lan = sorted(a for a in online if a.startswith("10.199.1."))
        routed = sorted(a for a in online if not a.startswith("10.199.1."))
        samples = {lan[0]: "same LAN", lan[-1]: "same LAN", routed[0]: "routed", routed[-1]: "routed"}
        for address, where in samples.items():
            done = ns(LAB["MON"], "ping", "-n", "-q", "-c", "5", "-i", "0.2", address)
            low, _, high = done.stdout.rsplit("=", 1)[1].split("/")[:3]
            low, high = float(low) / 1000, float(high) / 1000
            self.assertGreater(rtt[address], 0.0, address)
            # ping stamps in the kernel; the engine reads its clock on its own threads, which a
            # busy machine may delay by a few milliseconds, never by a pass.
            self.assertLess(rtt[address], high + 0.02, "%s (%s): ping %.6f-%.6f" % (address, where, low, high))
        self.assertLess(max(rtt.values()), 0.05, sorted(rtt.items(), key=lambda i: -i[1])[:5])

    def test_watch_metrics_name_the_test_that_found_each_host_up(self):
        self.cli("home", "--home", str(self.home))
        host_file(self.home / "hostlist.dat", [
            (LAB["PLAIN_IP"], HOSTILE_NAME, []),
            (LAB["UDPONLY_IP"], "udponly", []),
            (LAB["TCPONLY_IP"], "tcponly", [8080]),
            (LAB["DEAD_IP"], "dead", [80]),
        ])
        # The plain host drops the UDP probes: only its echo reply can find it up.
        rule = ["INPUT", "-p", "udp", "-j", "DROP"]
        ns("vtx-plain", "iptables", "-I", *rule)
        self.addCleanup(ns, "vtx-plain", "iptables", "-D", *rule, check=False)
        metrics_file = self.home / "hostorix.prom"
        run = self.start_cli("watch", "--home", str(self.home), "--timeout", "2", "--udp-port", "0",
                             "--cycles", "1000", "--interval", "1", "--metrics-file", str(metrics_file),
                             "--metrics-listen", "%s:%s" % (LAB["MON_IP"], LAB["WATCH_METRICS_PORT"]))
        self.addCleanup(lambda: run.process.poll() is None and run.process.kill())
        found = {}
        deadline = time.time() + 60
        while time.time() < deadline and len(found) < 4:
            found = {s["metric"]["address"]: s for s in prometheus("hostorix_host_up")}
            time.sleep(0.5)
        self.assertEqual({a: s["value"][1] for a, s in found.items()}, {
            LAB["PLAIN_IP"]: "1", LAB["UDPONLY_IP"]: "1", LAB["TCPONLY_IP"]: "1", LAB["DEAD_IP"]: "0"})
        by = {s["metric"]["address"]: s["metric"]["criterion"] for s in prometheus("hostorix_host_up_by == 1")}
        self.assertEqual(by, {LAB["PLAIN_IP"]: "icmp", LAB["UDPONLY_IP"]: "udp", LAB["TCPONLY_IP"]: "tcp"})
        names = {s["metric"]["address"]: s["metric"]["name"] for s in prometheus("hostorix_host_info")}
        self.assertEqual(names[LAB["PLAIN_IP"]], HOSTILE_NAME)
        check_times = {s["metric"]["address"]: float(s["value"][1])
                       for s in prometheus("hostorix_host_check_seconds")}
        # The silent host waited for the whole TCP budget; the TCP host needed the sweep first.
        self.assertGreaterEqual(check_times[LAB["DEAD_IP"]], 2)
        self.assertGreater(check_times[LAB["TCPONLY_IP"]], check_times[LAB["UDPONLY_IP"]])
        self.stop(run)
        check = subprocess.run(["promtool", "check", "metrics"], input=metrics_file.read_bytes(),
                               capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn('name="a \\"quoted\\" back\\\\slash\\nsecond line <b>markup</b>"',
                      metrics_file.read_text())

    def test_an_address_that_cannot_be_served_is_refused_before_the_sweep(self):
        # Taken: a listener of our own on the port.
        holder = subprocess.Popen(["ip", "netns", "exec", LAB["MON"], "/usr/bin/python3", "-c", """
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # past earlier tests' TIME_WAIT
s.bind((sys.argv[1], int(sys.argv[2]))); s.listen(); print("ready", flush=True)
time.sleep(60)
""", LAB["MON_IP"], LAB["METRICS_PORT"]], stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "ready")
        cases = {
            "%s:%s" % (LAB["MON_IP"], LAB["METRICS_PORT"]): "Address already in use",
            "10.199.1.99:%s" % LAB["METRICS_PORT"]: "Cannot assign requested address",
        }
        profile = self.home / "refused.vtx"
        for listen, reason in cases.items():
            for command in (["scan", "--profile", str(profile), "--range", SCAN_RANGE],
                            ["watch", "--host", LAB["PLAIN_IP"], "--udp-port", "0"]):
                with self.subTest(listen=listen, command=command[0]):
                    started = time.monotonic()
                    done = self.cli(*command, "--home", str(self.home), "--metrics-listen", listen)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn("cannot serve the metrics on %s: %s" % (listen, reason), done.stderr)
                    self.assertEqual(done.stdout, "")
                    self.assertLess(time.monotonic() - started, 2)
        self.assertFalse(profile.exists())
