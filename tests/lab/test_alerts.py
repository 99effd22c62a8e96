"""Alerts beside the trap mail, against the lab's HTTP endpoint (plain and HTTPS with a
certificate made at bring-up): each cycle with news POSTed as one JSON document with its token;
HTTPS verified by a CA file or taken by its key's pin, and refused (and said) with a certificate
that does not verify; an endpoint that swallows the connection does not make a cycle longer."""
import json
import os
import pathlib
import subprocess
import time
import uuid

import labtest
from labtest import LAB

HOOKS = pathlib.Path(LAB["LAB_DIR"]) / "hooks"


def received(port, path):
    file = HOOKS / f"{port}.jsonl"
    if not file.exists():
        return []
    return [r for r in map(json.loads, file.read_text().splitlines()) if r["path"] == path]


class Alerts(labtest.LabCase):
    def profile(self):
        path = self.home / "alerts.vtx"
        labtest.write_profile(path, [("10.199.1.0", 256)], trap=dict(notify=1, window=0, sound=0))
        return str(path)

    def run_with_late_host(self, *args, cycles=2):
        """A scan of the LAN whose second cycle finds the late host new."""
        run = self.start_cli("scan", "--home", str(self.home), "--profile", self.profile(), "--format", "json",
                             "--cycles", str(cycles), "--interval", "2", *args)
        first = run.wait_for("\"cycle_ms\"")
        labtest.set_host("vtx-late", True)
        status, out, err = run.finish()
        labtest.set_host("vtx-late", False)
        lines = (first + out).splitlines()
        return status, [json.loads(line) for line in lines if line.startswith("{")], err

    def secret(self, name, text):
        path = self.home / name
        path.write_text(text + "\n")
        os.chmod(path, 0o600)
        return str(path)

    def test_each_cycle_with_news_is_posted_once_with_its_token(self):
        path = "/hook-" + uuid.uuid4().hex
        token = "lab-token-" + uuid.uuid4().hex
        status, cycles, err = self.run_with_late_host(
            "--webhook", f"http://{LAB['SMTP_IP']}:{LAB['WEBHOOK_PORT']}{path}",
            "--webhook-token-file", self.secret("token", token))
        self.assertEqual(status, 0, err)
        self.assertEqual(cycles[1]["new"], [LAB["LATE_IP"]])
        posts = received(LAB["WEBHOOK_PORT"], path)
        self.assertEqual(len(posts), 1, "the quiet first cycle sends nothing; the second one document")
        post = posts[0]
        self.assertEqual(post["headers"]["Authorization"], "Bearer " + token)
        self.assertEqual(post["headers"]["Content-Type"], "application/json")
        news = json.loads(post["body"])
        self.assertEqual(news["schema"], "vantorix-alert/1")
        self.assertEqual(news["program"], "vantorix")
        self.assertEqual(news["profile"], "alerts")
        self.assertEqual([n["address"] for n in news["new"]], [LAB["LATE_IP"]])
        self.assertEqual(news["back_online"], [])
        self.assertEqual(news["gone_offline"], [])
        self.assertLess(abs(news["cycle_time"] - time.time()), 60)
        self.assertNotIn(token, err)

    def test_https_is_verified_and_a_wrong_certificate_refused(self):
        crt = str(pathlib.Path(LAB["LAB_DIR"]) / "hooks.crt")
        pin = subprocess.run(
            "openssl x509 -in %s -pubkey -noout | openssl pkey -pubin -outform der | "
            "openssl dgst -sha256 -binary | base64" % crt, shell=True, capture_output=True, text=True,
            check=True).stdout.strip()
        url = f"https://{LAB['SMTP_IP']}:{LAB['WEBHOOK_TLS_PORT']}"
        cases = [
            ("CA file", ["--webhook-ca-file", crt], True),
            ("pinned key", ["--webhook-pin", "sha256//" + pin], True),
            ("system certificates", [], False),
            ("another certificate", ["--webhook-ca-file", str(pathlib.Path(LAB["LAB_DIR"]) / "smtp.crt")], False),
            ("another pin", ["--webhook-pin", "sha256//" + "A" * 43 + "="], False),
        ]
        for name, args, delivered in cases:
            with self.subTest(name):
                path = "/tls-" + uuid.uuid4().hex
                status, cycles, err = self.run_with_late_host("--webhook", url + path, *args)
                self.assertEqual(status, 0, err)
                self.assertEqual(len(received(LAB["WEBHOOK_TLS_PORT"], path)), 1 if delivered else 0, err)
                if not delivered:
                    self.assertIn("webhook: a message was dropped", err)

    def test_an_endpoint_that_swallows_the_connection_does_not_lengthen_a_cycle(self):
        # Every TCP SYN to the filtered host is dropped: each try waits its whole time-out.
        black_hole = f"http://{LAB['FILTERED_IP']}/hook"
        started = time.monotonic()
        status, with_hook, err = self.run_with_late_host("--webhook", black_hole, cycles=3)
        took = time.monotonic() - started
        self.assertEqual(status, 0, err)
        status, without, _ = self.run_with_late_host(cycles=3)
        self.assertEqual(status, 0)
        # The third cycle runs while the second one's news is being tried.
        self.assertLess(with_hook[2]["cycle_ms"], without[2]["cycle_ms"] * 1.5 + 1000)
        self.assertIn("webhook: ", err)
        self.assertIn("dropped", err)
        self.assertLess(took, sum(c["cycle_ms"] for c in with_hook) / 1000 + 4 + 15)
