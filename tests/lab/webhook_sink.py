"""An HTTP endpoint that records what is POSTed to it, as a webhook receiver or an ntfy server
would take it: one JSON line per request (path, the headers that matter, the body) appended to
OUT, answered 204. With CERT and KEY it speaks HTTPS.
   webhook_sink.py ADDRESS PORT OUT [CERT KEY]"""
import http.server
import json
import ssl
import sys


class Recorder(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        record = {"path": self.path, "body": body,
                  "headers": {k: v for k, v in self.headers.items()
                              if k.lower() in ("authorization", "content-type", "title", "priority", "tags",
                                               "user-agent")}}
        with open(OUT, "a", encoding="utf-8") as out:
            out.write(json.dumps(record) + "\n")
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


address, port, OUT = sys.argv[1], int(sys.argv[2]), sys.argv[3]
server = http.server.ThreadingHTTPServer((address, port), Recorder)
if len(sys.argv) > 5:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[4], sys.argv[5])
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
