"""The SNMP details tree against the lab's agents, through vantorix-cli: the lab agent's real
interfaces, addresses, routes, listening sockets, processes and LAN Manager subtree; a second
agent that takes only its own community; a hostile agent whose walks go round; a stop in the
middle of a request."""
import ipaddress
import json
import re
import signal
import time

from labtest import LAB, LabCase, ns


def lines_under(node, text):
    """The texts of the children of the first line with this text, at any depth."""
    for child in node.get("children", []):
        if child["text"] == text:
            return [c["text"] for c in child.get("children", [])]
        found = lines_under(child, text)
        if found is not None:
            return found
    return None


def all_texts(nodes):
    for n in nodes:
        yield n["text"]
        yield from all_texts(n.get("children", []))


class SnmpTest(LabCase):
    def snmp(self, address, *communities, timeout=120):
        args = ["snmp", address, "--format", "json"]
        for community in communities:
            args += ["--community", community]
        done = self.cli(*args, timeout=timeout)
        return done, json.loads(done.stdout)

    def test_the_lab_agent_tells_the_truth_about_its_namespace(self):
        done, result = self.snmp(LAB["SNMP_IP"], LAB["COMMUNITY"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(result["outcome"], "completed")
        tree = {"children": result["tree"]}
        # Interfaces and addresses as "ip" sees them inside the agent's namespace.
        addresses = json.loads(ns("vtx-snmp", "ip", "-j", "-4", "addr").stdout)
        names = [f"Interfaccia {i + 1:02d}: {a['ifname']}" for i, a in enumerate(addresses)]
        interfaces = lines_under(tree, "Interfacce di Rete")
        self.assertEqual(interfaces[0], f"Totale Interfacce: {len(addresses)}")
        self.assertEqual(interfaces[1:], names)
        networks = lines_under(tree, "TCP/IP Networks")
        for a in addresses:
            info = a["addr_info"][0]
            mask = str(ipaddress.ip_network(f"0.0.0.0/{info['prefixlen']}").netmask)
            self.assertIn(f"IP Address: {info['local']:<15} - Subnet Mask: {mask:<15}", networks)
        routes = lines_under(tree, "Routes")
        for route in json.loads(ns("vtx-snmp", "ip", "-j", "-4", "route").stdout):
            dst = "0.0.0.0/0" if route["dst"] == "default" else route["dst"]
            net = ipaddress.ip_network(dst if "/" in dst else dst + "/32")
            self.assertIn(f"IP Address: {str(net.network_address):<15} - Subnet Mask: {str(net.netmask):<15}", routes)
        # Listening sockets as "ss" sees them.
        texts = list(all_texts(result["tree"]))
        for line in ns("vtx-snmp", "ss", "-Hltn4").stdout.splitlines():
            local = line.split()[3]
            host, port = local.rsplit(":", 1)
            host = "0.0.0.0" if host == "*" else host
            self.assertTrue(any(re.match(rf"Listen\s+{re.escape(host)}\s*:\s*{port}\s", t) for t in texts), local)
        self.assertTrue(any(re.match(rf"Listen\s+{re.escape(LAB['SNMP_IP'])}\s*:\s*161\s", t) for t in texts))
        # Processes (the agent sees the machine's) include the agent itself; the LAN Manager
        # subtree of the lab's pass_persist script.
        self.assertIn("snmpd", lines_under(tree, "Processes"))
        # The print server's printer: its device row, its status and the detected errors.
        self.assertEqual(lines_under(tree, "Devices"), ["Printer: Lab laser printer"])
        self.assertEqual(lines_under(tree, "Printer: Lab laser printer"), [
            "Type:               Printer", "Status:             Warning",
            "Printer Status:     Idle",
            "Low Paper:          NO", "No Paper:           YES", "Low Toner:          NO",
            "No Toner:           NO", "Door Open:          YES", "Jammed:             NO",
            "Offline:            NO", "Service Requested:  NO"])
        self.assertEqual(lines_under(tree, "Accounts"), ["admin", "mario"])
        shares = lines_under(tree, "Shares")
        self.assertEqual(shares, ["lp", "docs"])  # walk order: the index is the length first
        self.assertIn("LAN Manager WORKSTATION - PRIMARY DC", texts)
        self.assertEqual(lines_under(tree, "DC Authenticated Logons"), ["Client: LABPC1          - UserName: mario"])

    def test_a_stock_agent_without_lan_manager_shows_its_host_resources(self):
        # net-snmp as it installs: no LAN Manager MIB, devices numbered from 196608, no
        # hrSWOSIndex. Its drives, devices, processes and software are shown all the same.
        done, result = self.snmp(LAB["HOP1_IP"], LAB["STOCK_COMMUNITY"], timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(result["outcome"], "completed")
        tree = {"children": result["tree"]}
        for section in ("Drives", "Devices", "Processes", "Installed Software"):
            self.assertTrue(lines_under(tree, section), section)
        self.assertIn("snmpd", lines_under(tree, "Processes"))
        self.assertTrue(any(line.startswith("Processor: ") for line in lines_under(tree, "Devices")))
        software = lines_under(tree, "Installed Software")
        self.assertTrue(any(name.startswith("snmpd_") for name in software), software[:5])
        texts = list(all_texts(result["tree"]))
        for lan_manager in ("Accounts", "Shares", "Services"):
            self.assertNotIn(lan_manager, texts)
        self.assertFalse(any(t.startswith("LAN Manager") for t in texts))

    def test_only_the_second_community_is_taken(self):
        done, result = self.snmp(LAB["SNMP2_IP"], LAB["COMMUNITY"], LAB["OTHER_COMMUNITY"])
        self.assertEqual(done.returncode, 0, done.stderr)
        system = lines_under({"children": result["tree"]}, "Dettagli Sistema")
        self.assertEqual(system[:2], ["Descrizione:      Vantorix lab agent vtx-snmp2",
                                      f"Community String: {LAB['OTHER_COMMUNITY']}"])

    def test_a_hostile_agent_cannot_hold_the_walks_or_the_screen(self):
        started = time.monotonic()
        done, result = self.snmp(LAB["HOSTILE_SNMP_IP"], LAB["COMMUNITY"], timeout=60)
        self.assertLess(time.monotonic() - started, 20)
        self.assertEqual(result["outcome"], "completed", done.stderr)
        for text in all_texts(result["tree"]):
            self.assertFalse(any(ord(c) < 0x20 or ord(c) == 0x7F for c in text), repr(text))
            self.assertLessEqual(len(text.encode()), 300)
        self.assertLess(result["requests"], 400)

    def test_no_agent_fails_and_a_stop_is_quick(self):
        # A closed port answers "unreachable": each community fails at its first error.
        done, result = self.snmp(LAB["PLAIN_IP"], "a", "b", timeout=60)
        self.assertEqual(result["outcome"], "failed")
        self.assertEqual(done.returncode, 1)
        # A host that drops UDP costs every try its time-out: 2 communities x 3 tries x 1 s.
        started = time.monotonic()
        done, result = self.snmp(LAB["TCPONLY_IP"], "a", "b", timeout=60)
        self.assertEqual(result["outcome"], "failed")
        self.assertGreater(time.monotonic() - started, 5.5)
        # A stop in the middle of a try ends the program at once.
        run = self.start_cli("snmp", LAB["TCPONLY_IP"], "--community", "a")
        time.sleep(1.5)
        stopped = time.monotonic()
        run.process.send_signal(signal.SIGINT)
        run.process.wait(timeout=5)
        self.assertLess(time.monotonic() - stopped, 0.5)
        self.assertEqual(run.process.returncode, 130)
