#!/usr/bin/env python3
"""A lab SMTP server: stores every message it accepts as a file in a folder and refuses one chosen
recipient with 550. With a certificate and key it offers STARTTLS (not required), as common mail
servers do with their self-signed certificate.
Usage: smtp_sink.py ADDRESS PORT FOLDER REFUSED_RECIPIENT [CERT KEY]"""
import asyncio
import pathlib
import ssl
import sys
import time

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, folder: pathlib.Path, refused: str):
        self.folder = folder
        self.refused = refused.lower()
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() == self.refused:
            return "550 5.1.1 Recipient refused by the lab"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = "%d-%03d.eml" % (int(time.time() * 1000), self.count)
        text = "X-Lab-Rcpt: %s\n" % ",".join(envelope.rcpt_tos)
        text += envelope.content.decode("utf-8", "replace").replace("\r\n", "\n")
        (self.folder / name).write_text(text)
        return "250 Message accepted"


def main() -> None:
    address, port, folder, refused = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    path = pathlib.Path(folder)
    path.mkdir(parents=True, exist_ok=True)
    options = {}
    if len(sys.argv) > 6:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[5], sys.argv[6])
        options = dict(tls_context=context, require_starttls=False)
    controller = Controller(Sink(path, refused), hostname=address, port=port, **options)
    controller.start()
    try:
        asyncio.get_event_loop().run_forever()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
