#!/usr/bin/env python3
"""The lab's update server: answers every request with the text of ANSWER_FILE (read anew for
each request, so tests change the answer by writing the file), after a plain HTTP/1.0 status
line, then closes. Each request's bytes are appended to REQUEST_LOG, one request per record
separated by a line "----", so tests can check them byte by byte. "GET /features" gets a small
HTML page. Usage: update_server.py ADDRESS PORT ANSWER_FILE REQUEST_LOG"""
import socketserver
import sys

ADDRESS, PORT, ANSWER, LOG = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
FEATURES = (b"<html><body><h2>Novit\xc3\xa0 della versione</h2><ul><li>Pi\xc3\xb9 veloce</li>"
            b"<li>Nuovi grafici</li></ul><img src='http://10.199.1.25/never-fetched.png'></body></html>")


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        self.request.settimeout(5)
        request = b""
        try:
            while b"\n\n" not in request and b"\r\n\r\n" not in request and len(request) < 8192:
                piece = self.request.recv(1024)
                if not piece:
                    break
                request += piece
        except OSError:
            return
        with open(LOG, "ab") as log:
            log.write(request + b"----\n")
        if request.startswith(b"GET /features"):
            self.wfile.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + FEATURES)
            return
        with open(ANSWER, "rb") as answer:
            body = answer.read()
        self.wfile.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body)


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


Server((ADDRESS, PORT), Handler).serve_forever()
