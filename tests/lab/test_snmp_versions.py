"""SNMPv2c and SNMPv3 against the lab's stock net-snmp agent, which has a community its access
rules take through v2c only, a user with authentication and privacy (SHA-1, AES-128), and a user
allowed authNoPriv at most (SHA-256): the same tree through 1, 2c and 3 with far fewer requests,
each connection error said as such, the passphrase files, and the presence column through each
version."""
import json
import os
import re
import time

from labtest import LAB, LabCase, nodes_by_address

V3_PRIV = ["--snmp-version", "3", "--user", LAB["V3_PRIV_USER"], "--auth-protocol", "SHA",
           "--priv-protocol", "AES"]


def tree_lines(nodes, depth=0):
    for n in nodes:
        yield "\t" * depth + n["text"]
        yield from tree_lines(n.get("children", []), depth + 1)


def comparable(result):
    """The tree's lines with their numbers masked (counters and times move between two reads)
    and without the line that names the community or the user."""
    return [re.sub(r"\d+", "#", line) for line in tree_lines(result["tree"])
            if not re.match(r"\t(Community String|Utente SNMPv3):", line)]


class SnmpVersionsTest(LabCase):
    def secret(self, name, text, mode=0o600):
        path = self.home / name
        path.write_text(text + "\n")
        os.chmod(path, mode)
        return str(path)

    def v3_priv_files(self, auth=None, priv=None):
        return ["--auth-pass-file", self.secret("auth", auth or LAB["V3_PRIV_AUTH_PASS"]),
                "--priv-pass-file", self.secret("priv", priv or LAB["V3_PRIV_PRIV_PASS"])]

    def snmp(self, *args, address=None):
        started = time.monotonic()
        done = self.cli("snmp", address or LAB["SNMP_IP"], "--format", "json", *args, timeout=120,
                        env={"HOME": str(self.home)})
        return done, json.loads(done.stdout) if done.stdout else None, time.monotonic() - started

    def test_the_same_tree_through_each_version(self):
        runs = {
            "1": ["--community", LAB["COMMUNITY"]],
            "2c": ["--snmp-version", "2c", "--community", LAB["V2C_COMMUNITY"]],
            "3": V3_PRIV + self.v3_priv_files(),
            "3 authNoPriv": ["--snmp-version", "3", "--user", LAB["V3_AUTH_USER"], "--security-level",
                             "authNoPriv", "--auth-protocol", "SHA-256", "--auth-pass-file",
                             self.secret("auth2", LAB["V3_AUTH_PASS"])],
        }
        results = {}
        for name, args in runs.items():
            done, result, _ = self.snmp(*args)
            self.assertEqual(done.returncode, 0, name + done.stderr)
            self.assertEqual(result["outcome"], "completed", name)
            results[name] = result
        reference = comparable(results["1"])
        self.assertGreater(len(reference), 1000, "the lab agent's whole tree")
        for name in ("2c", "3", "3 authNoPriv"):
            self.assertEqual(comparable(results[name]), reference, name)
            # GETBULK: a small part of the requests of SNMPv1.
            self.assertLess(results[name]["requests"] * 5, results["1"]["requests"], name)
        self.assertIn("\tUtente SNMPv3:    " + LAB["V3_PRIV_USER"], list(tree_lines(results["3"]["tree"])))
        self.assertIn("\tCommunity String: " + LAB["V2C_COMMUNITY"], list(tree_lines(results["2c"]["tree"])))
        # The SNMP library was kept from its own files: nothing persisted for the user.
        self.assertFalse((self.home / ".snmp").exists())

    def test_each_connection_error_says_which(self):
        wrong = self.secret("wrong", "not-the-passphrase")
        dead = LAB["DEAD_IP"]
        cases = [
            ("wrong community", ["--snmp-version", "2c", "--community", "nobody-knows"], None, "wrong-community",
             "l'agente non accetta le Community String"),
            ("v2c-only community through 1", ["--community", LAB["V2C_COMMUNITY"]], None, "no-answer", None),
            ("unknown user", ["--snmp-version", "3", "--user", "nobody", "--auth-protocol", "SHA", "--priv-protocol",
                              "AES"] + self.v3_priv_files(), None, "unknown-user", "utente SNMPv3 sconosciuto"),
            ("wrong auth passphrase", V3_PRIV + ["--auth-pass-file", wrong, "--priv-pass-file",
                                                 self.secret("p", LAB["V3_PRIV_PRIV_PASS"])],
             None, "wrong-authentication", "passphrase o protocollo di autenticazione errati"),
            ("wrong auth protocol", ["--snmp-version", "3", "--user", LAB["V3_PRIV_USER"], "--auth-protocol",
                                     "SHA-512", "--priv-protocol", "AES"] + self.v3_priv_files(),
             None, "wrong-authentication", "passphrase o protocollo di autenticazione errati"),
            ("wrong priv passphrase", V3_PRIV + ["--auth-pass-file", self.secret("a", LAB["V3_PRIV_AUTH_PASS"]),
                                                 "--priv-pass-file", wrong],
             None, "wrong-privacy", "passphrase o protocollo di cifratura errati"),
            ("level not allowed", ["--snmp-version", "3", "--user", LAB["V3_AUTH_USER"], "--auth-protocol", "SHA-256",
                                   "--auth-pass-file", self.secret("a2", LAB["V3_AUTH_PASS"]),
                                   "--priv-pass-file", self.secret("p2", LAB["V3_AUTH_PASS"])],
             None, "unsupported-security-level", "livello di sicurezza non ammesso"),
            ("time-out", ["--snmp-version", "3", "--user", LAB["V3_PRIV_USER"]] + self.v3_priv_files(),
             dead, "no-answer", "nessuna risposta entro il timeout"),
        ]
        for name, args, address, failure, text in cases:
            with self.subTest(name):
                done, result, took = self.snmp("--timeout", "500", "--retries", "1", *args, address=address)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(result["outcome"], "failed")
                self.assertEqual(result["failure"], failure)
                self.assertLess(took, 10, "never loops or hangs")
                plain = self.cli("snmp", address or LAB["SNMP_IP"], "--timeout", "500", "--retries", "1", *args)
                status = plain.stdout.splitlines()[-1]
                self.assertTrue(status.startswith("Connessione SNMP non riuscita"), status)
                if text:
                    self.assertIn(text, status)
                for secret in (LAB["V3_PRIV_AUTH_PASS"], LAB["V3_PRIV_PRIV_PASS"], "not-the-passphrase"):
                    self.assertNotIn(secret, plain.stdout + plain.stderr + done.stdout + done.stderr)

    def test_passphrase_files_others_can_read_are_refused(self):
        readable = self.secret("open", LAB["V3_PRIV_AUTH_PASS"], mode=0o644)
        done = self.cli("snmp", LAB["SNMP_IP"], *V3_PRIV, "--auth-pass-file", readable, "--priv-pass-file",
                        self.secret("p", LAB["V3_PRIV_PRIV_PASS"]))
        self.assertEqual(done.returncode, 2)
        self.assertIn("chmod 600", done.stderr)
        self.assertNotIn(LAB["V3_PRIV_AUTH_PASS"], done.stderr + done.stdout)
        missing = self.cli("snmp", LAB["SNMP_IP"], *V3_PRIV)
        self.assertEqual(missing.returncode, 2)
        self.assertIn("--auth-pass-file", missing.stderr)

    def test_presence_column_through_each_version(self):
        lan = ["--range", f"{LAB['PLAIN_IP']}-{LAB['SNMP2_IP']}"]
        # The profile's community is the v2c-only one: SNMPv1 finds no agent, 2c finds its own,
        # and the engine discovery of 3 finds every SNMPv3 agent whatever its communities.
        expected = {"1": set(), "2c": {LAB["SNMP_IP"]}, "3": {LAB["SNMP_IP"], LAB["SNMP2_IP"]}}
        for version, on in expected.items():
            with self.subTest(version):
                result = self.scan_json(*lan, "--snmp-version", version,
                                        env={"VANTORIX_COMMUNITY": LAB["V2C_COMMUNITY"]})
                nodes = nodes_by_address(result)
                self.assertEqual({a for a, n in nodes.items() if n["SNMP"] == "ON"}, on)
                self.assertEqual(nodes[LAB["PLAIN_IP"]]["SNMP"], "-")
