"""The trap e-mail through a real SMTP server: its subject and lines, the first cycle after
opening held back, a refused recipient, and a server that cannot be reached."""
import email
import pathlib
import time
import unittest

import labtest
from labtest import LAB, LAN_RANGE

MAIL_DIR = pathlib.Path(LAB["LAB_DIR"]) / "mail"


def mails_since(start):
    found = []
    for path in sorted(MAIL_DIR.glob("*.eml")):
        if int(path.name.split("-")[0]) >= start * 1000:
            found.append(email.message_from_string(path.read_text()))
    return found


class TrapMail(labtest.LabCase):
    def profile(self, address, server=LAB["SMTP_IP"], port=25):
        path = self.home / "mail.vtx"
        labtest.write_profile(path, [("10.199.1.0", 256)],
                              trap=dict(notify=1, mail=1, server=server, port=port,
                                        address=address, window=0, sound=0))
        return str(path)

    def test_new_host_is_mailed_from_the_second_cycle_on(self):
        start = time.time()
        profile = self.profile("noc@vtxlab.test")
        run = self.start_cli("scan", "--home", str(self.home), "--profile", profile,
                             "--cycles", "2", "--interval", "4")
        cycle1 = run.wait_for("IP andati Offline:")
        self.assertNotIn("Nuovi IP in rete:\n", cycle1, "the first cycle finds the LAN")
        self.assertEqual(mails_since(start), [], "no mail on the first cycle after opening")
        labtest.set_host("vtx-late", True)
        status, out, err = run.finish()
        self.assertEqual(status, 0, err)
        mails = mails_since(start)
        self.assertEqual(len(mails), 1, err)
        mail = mails[0]
        self.assertEqual(mail["Subject"], "Vantorix Report")
        self.assertEqual(mail["X-Lab-Rcpt"], "noc@vtxlab.test")
        self.assertIn("Vantorix", mail["From"])
        body = mail.get_payload()
        self.assertTrue(body.startswith("Nuovi IP in rete:\n* %-16s (-" % LAB["LATE_IP"]), body)
        self.assertIn(" - Pos: Stessa LAN - OS: NON WIN - Nbt: -/-\n", body)

    def test_starttls_with_a_self_signed_certificate_still_delivers(self):
        # The sink on the TLS port offers STARTTLS with a certificate nobody can verify.
        for policy, delivered in (("", True), ("verify", False)):
            with self.subTest(policy=policy or "opportunistic"):
                start = time.time()
                profile = self.profile("noc@vtxlab.test", port=int(LAB["SMTP_TLS_PORT"]))
                run = self.start_cli("scan", "--home", str(self.home), "--profile", profile,
                                     "--cycles", "2", "--interval", "3", "--log",
                                     env={"VANTORIX_MAIL_TLS": policy})
                run.wait_for("IP andati Offline:")
                labtest.set_host("vtx-late", True)
                status, out, err = run.finish()
                labtest.set_host("vtx-late", False)
                self.assertEqual(status, 0, err)
                self.assertEqual(len(mails_since(start)), 1 if delivered else 0, err)
                if delivered:
                    self.assertIn(" * Trap Report sent to noc@vtxlab.test (STARTTLS, certificate "
                                  "NOT verified)", err)
                else:
                    self.assertIn("Impossibile mandare il Trap Report.", err)

    def test_refused_recipient_and_unreachable_server_are_reported(self):
        cases = [
            (dict(address=LAB["REFUSED_RCPT"]),
             "L'indirizzo di posta %s è stato rifiutato dal server." % LAB["REFUSED_RCPT"]),
            # The plain host has no mail server: the connection is refused.
            (dict(address="noc@vtxlab.test", server=LAB["PLAIN_IP"]),
             "Impossibile connettersi al server di posta specificato."),
            (dict(address="noc@vtxlab.test", server="no-such-server.vtxlab"),
             "il server di posta specificato non esiste."),
        ]
        for settings, message in cases:
            with self.subTest(message=message):
                profile = self.profile(**settings)
                # Two cycles: the first after opening sends no mail; the second has the new
                # node of this test to report.
                run = self.start_cli("scan", "--home", str(self.home), "--profile", profile,
                                     "--cycles", "2", "--interval", "3")
                run.wait_for("IP andati Offline:")
                labtest.set_host("vtx-late", True)
                status, out, err = run.finish()
                labtest.set_host("vtx-late", False)
                self.assertEqual(status, 0, err)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
