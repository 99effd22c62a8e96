"""Alerts beside the trap mail, against the lab's HTTP endpoint (plain and HTTPS with a
certificate made at bring-up) and its stock mosquitto broker: each cycle with news POSTed as one
JSON document with its token, or as an ntfy message; HTTPS verified by a CA file or taken by its
key's pin, and refused (and said) with a certificate that does not verify; an endpoint that
swallows the connection does not make a cycle longer; watched states, availability and Home
Assistant's discovery retained on the broker, entities no longer watched removed, the last will
said when the program dies."""
import json
import os
import pathlib
import signal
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

    def test_ntfy_gets_a_short_text_with_title_priority_and_tags(self):
        path = "/ntfy-" + uuid.uuid4().hex
        token = "tk_" + uuid.uuid4().hex
        status, cycles, err = self.run_with_late_host(
            "--ntfy", f"http://{LAB['SMTP_IP']}:{LAB['WEBHOOK_PORT']}{path}",
            "--ntfy-token-file", self.secret("ntfy-token", token))
        self.assertEqual(status, 0, err)
        posts = received(LAB["WEBHOOK_PORT"], path)
        self.assertEqual(len(posts), 1, err)
        headers = posts[0]["headers"]
        self.assertEqual(headers["Title"], "Vantorix - alerts")
        self.assertEqual(headers["Priority"], "default")
        self.assertEqual(headers["Tags"], "new")
        self.assertEqual(headers["Authorization"], "Bearer " + token)
        self.assertTrue(headers["Content-Type"].startswith("text/plain"))
        # The late host's hardware address is a locally administered one, and so said.
        self.assertEqual(posts[0]["body"], "Nuovi IP in rete:\n* " + LAB["LATE_IP"] + " - amministrato localmente")

    def test_a_test_message_on_each_channel_says_what_the_other_end_answered(self):
        path = "/prova-" + uuid.uuid4().hex
        hook = f"http://{LAB['SMTP_IP']}:{LAB['WEBHOOK_PORT']}{path}"
        credentials = str(pathlib.Path(LAB["LAB_DIR"]) / "mqtt.credentials")
        cases = [
            ("webhook", ["--webhook", hook], 0, "delivered: HTTP 204"),
            ("ntfy", ["--ntfy", hook + "-ntfy"], 0, "delivered: HTTP 204"),
            ("mqtt", ["--mqtt", LAB["SMTP_IP"], "--mqtt-credentials-file", credentials], 0,
             f"the broker {LAB['SMTP_IP']}:{LAB['MQTT_PORT']} acknowledged the message on vantorix/casa/test"),
            ("mqtt", ["--mqtt", LAB["SMTP_IP"]], 1, "not authorised"),
            ("webhook", ["--webhook", f"http://{LAB['DEAD_IP']}/hook"], 1, "not delivered"),
        ]
        profile = self.profile().replace("alerts.vtx", "casa.vtx")
        for channel, args, expected, said in cases:
            with self.subTest(channel=channel, args=args):
                status, out, err = self.start_cli("alert-test", channel, "--profile", profile, *args).finish()
                self.assertEqual(status, expected, out + err)
                self.assertIn(said, out)
        posts = received(LAB["WEBHOOK_PORT"], path)
        self.assertEqual(len(posts), 1)
        self.assertTrue(json.loads(posts[0]["body"])["test"])
        self.assertEqual(received(LAB["WEBHOOK_PORT"], path + "-ntfy")[0]["headers"]["Title"], "Vantorix - casa")


def broker(*args):
    return ["-h", LAB["SMTP_IP"], "-u", LAB["MQTT_USER"], "-P", LAB["MQTT_PASS"], *args]


def retained(*topics):
    """What the lab's broker keeps under the topics: {topic: payload}."""
    filters = [arg for topic in topics for arg in ("-t", topic)]
    done = labtest.ns(LAB["MON"], "mosquitto_sub", *broker(*filters, "-v", "--retained-only", "-W", "2"),
                      check=False)
    kept = {}
    for line in done.stdout.splitlines():
        topic, _, payload = line.partition(" ")
        kept[topic] = payload
    return kept


class Mqtt(labtest.LabCase):
    """Each test has topics of its own: a first level and a discovery prefix no other test uses."""

    def setUp(self):
        super().setUp()
        self.topic = "lab-" + uuid.uuid4().hex[:12]
        self.prefix = "ha-" + uuid.uuid4().hex[:12]
        self.credentials = str(pathlib.Path(LAB["LAB_DIR"]) / "mqtt.credentials")

    def mqtt_args(self, *extra, credentials=None):
        return ["--mqtt", LAB["SMTP_IP"], "--mqtt-credentials-file", credentials or self.credentials,
                "--mqtt-topic", self.topic, "--mqtt-discovery-prefix", self.prefix, *extra]

    def watch(self, *hosts, extra=(), cycles=1, credentials=None):
        args = ["watch", "--home", str(self.home), "--cycles", str(cycles), "--interval", "1", "--timeout", "1",
                "--format", "json"]
        for host in hosts:
            args += ["--host", host]
        return self.start_cli(*args, *self.mqtt_args(*extra, credentials=credentials)).finish()

    def kept(self):
        return retained(self.topic + "/#", self.prefix + "/#")

    def test_states_and_discovery_are_retained_and_a_host_no_longer_watched_is_removed(self):
        status, out, err = self.watch(LAB["PLAIN_IP"], LAB["DEAD_IP"])
        self.assertEqual(status, 0, err)
        kept = self.kept()
        group = next(topic.split("/")[1] for topic in kept if topic.endswith("/availability"))
        base = f"{self.topic}/{group}"
        plain, dead = (address.replace(".", "_") for address in (LAB["PLAIN_IP"], LAB["DEAD_IP"]))
        self.assertEqual(kept[f"{base}/{plain}/state"], "online")
        self.assertEqual(kept[f"{base}/{dead}/state"], "offline")
        self.assertEqual(kept[f"{base}/availability"], "offline", "said when the watch ended")
        config = json.loads(kept[f"{self.prefix}/binary_sensor/hostorix_{group}/{plain}/config"])
        self.assertEqual(config["device_class"], "connectivity")
        self.assertEqual(config["state_topic"], f"{base}/{plain}/state")
        self.assertEqual(config["availability_topic"], f"{base}/availability")
        self.assertEqual((config["payload_on"], config["payload_off"]), ("online", "offline"))
        self.assertEqual(config["device"]["identifiers"], [f"hostorix_{group}"])
        self.assertEqual(config["unique_id"], f"hostorix_{group}_{plain}")
        self.assertNotIn(LAB["MQTT_PASS"], err)

        # A later run that no longer watches the dead host removes what the first one left.
        status, out, err = self.watch(LAB["PLAIN_IP"])
        self.assertEqual(status, 0, err)
        kept = self.kept()
        self.assertIn(f"{base}/{plain}/state", kept)
        self.assertNotIn(f"{base}/{dead}/state", kept)
        self.assertNotIn(f"{self.prefix}/binary_sensor/hostorix_{group}/{dead}/config", kept)

    def test_the_last_will_says_offline_when_the_program_dies(self):
        run = self.start_cli("watch", "--home", str(self.home), "--host", LAB["PLAIN_IP"], "--cycles", "100",
                             "--interval", "1", "--timeout", "1", *self.mqtt_args())
        run.wait_for("connected to", stream="err", timeout=20)
        run.wait_for("Cycle 2")
        availability = [t for t in self.kept() if t.endswith("/availability")]
        self.assertEqual([self.kept()[t] for t in availability], ["online"])
        run.send_signal(signal.SIGKILL)
        run.finish()
        for _ in range(50):
            if self.kept().get(availability[0]) == "offline":
                break
            time.sleep(0.1)
        self.assertEqual(self.kept().get(availability[0]), "offline")

    def test_tls_is_verified_and_refusals_are_said(self):
        lab = pathlib.Path(LAB["LAB_DIR"])
        status, _, err = self.watch(LAB["PLAIN_IP"], extra=("--mqtt-ca-file", str(lab / "mqtt.crt")))
        self.assertEqual(status, 0, err)
        self.assertIn(f"connected to {LAB['SMTP_IP']}:{LAB['MQTT_TLS_PORT']}", err)
        self.assertTrue(any(t.endswith("/state") for t in self.kept()))

        cases = [
            ("another certificate", ("--mqtt-ca-file", str(lab / "hooks.crt")), None, "A TLS error occurred"),
            ("a wrong password", (), "vtxlab-mqtt\nwrong", "not authorised"),
        ]
        for name, extra, credentials, said in cases:
            with self.subTest(name):
                path = None
                if credentials:
                    path = self.home / "wrong.credentials"
                    path.write_text(credentials + "\n")
                    os.chmod(path, 0o600)
                status, _, err = self.watch(LAB["PLAIN_IP"], extra=extra, credentials=str(path) if path else None)
                self.assertEqual(status, 0, "a broker that refuses never stops the watch")
                self.assertIn(said, err)

        shared = self.home / "shared.credentials"
        shared.write_text(f"{LAB['MQTT_USER']}\n{LAB['MQTT_PASS']}\n")
        os.chmod(shared, 0o644)
        status, _, err = self.watch(LAB["PLAIN_IP"], credentials=str(shared))
        self.assertEqual(status, 2)
        self.assertIn("chmod 600", err)
        self.assertNotIn(LAB["MQTT_PASS"], err)

    def test_a_scan_publishes_its_trapped_nodes_and_a_dead_broker_does_not_lengthen_a_cycle(self):
        profile = self.home / "casa.vtx"
        labtest.write_profile(profile, [("10.199.1.0", 256)], trap=dict(trap_new=1, window=0, sound=0))
        run = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile), "--format", "json",
                             "--cycles", "2", "--interval", "1", *self.mqtt_args())
        status, out, err = run.finish()
        self.assertEqual(status, 0, err)
        kept = self.kept()
        plain = LAB["PLAIN_IP"].replace(".", "_")
        self.assertEqual(kept.get(f"{self.topic}/casa/{plain}/state"), "online", err)
        config = json.loads(kept[f"{self.prefix}/binary_sensor/vantorix_casa/{plain}/config"])
        self.assertEqual(config["device"]["name"], "Vantorix casa")
        self.assertNotIn(f"{self.topic}/casa/{LAB['DEAD_IP'].replace('.', '_')}/state", kept)

        def cycles(*args):
            labtest.write_profile(profile, [("10.199.1.0", 256)], trap=dict(trap_new=1, window=0, sound=0))
            status, out, err = self.start_cli("scan", "--home", str(self.home), "--profile", str(profile),
                                              "--format", "json", "--cycles", "3", "--interval", "1",
                                              *args).finish()
            self.assertEqual(status, 0, err)
            return [json.loads(line)["cycle_ms"] for line in out.splitlines() if line.startswith("{")]

        started = time.monotonic()
        dead = cycles("--mqtt", LAB["FILTERED_IP"])  # every TCP SYN to it is dropped
        took = time.monotonic() - started
        none = cycles()
        self.assertLess(max(dead), max(none) * 1.5 + 1000)
        self.assertLess(took, sum(dead) / 1000 + 2 + 10)
