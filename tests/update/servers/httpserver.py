#!/usr/bin/env python3
"""Loopback HTTP(S) server for the update tests.

Prints "PORT <n>" once it listens on 127.0.0.1 and exits when its standard input closes (or after
--lifetime seconds), so a test that dies leaves nothing behind.

Paths:
  /files/NAME              a file below --root (Content-Length set)
  /status/CODE             that status with a short body
  /body?announce=N&send=M  announces N bytes, sends M and closes (short or over-long bodies)
  /endless                 no Content-Length; sends until the client goes (at most 256 MiB)
  /slow?chunks=N&size=S&interval=T   N chunks of S bytes, T seconds apart, no Content-Length
  /stall?first=N&sleep=T   announces N+1 bytes, sends N, then sleeps T seconds
  /auth?user=U&password=P  200 "welcome" with those Basic credentials, else 401
  /redirect?to=URL[&code=C]          a redirect (default 302) to URL
  /chain/N                 N redirects down to /chain/0, which answers "end"
  /headers                 the request headers as the body
"""
import argparse
import base64
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    root = "."

    def log_message(self, fmt, *args):
        pass

    def _send(self, code, body=b"", headers=None, length=True):
        self.send_response(code)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def do_GET(self):
        parts = urlsplit(self.path)
        path = parts.path
        q = {k: v[0] for k, v in parse_qs(parts.query).items()}
        try:
            if path.startswith("/files/"):
                self._file(unquote(path[len("/files/"):]))
            elif path.startswith("/status/"):
                code = int(path[len("/status/"):])
                self._send(code, b"status %d\n" % code)
            elif path == "/body":
                announce, send = int(q["announce"]), int(q["send"])
                self.send_response(200)
                self.send_header("Content-Length", str(announce))
                self.end_headers()
                self.wfile.write(b"x" * send)
            elif path == "/endless":
                self.send_response(200)
                self.end_headers()
                block = b"e" * 65536
                for _ in range(4096):
                    self.wfile.write(block)
            elif path == "/slow":
                self.send_response(200)
                self.end_headers()
                for _ in range(int(q.get("chunks", 5))):
                    self.wfile.write(b"s" * int(q.get("size", 10)))
                    self.wfile.flush()
                    time.sleep(float(q.get("interval", 0.2)))
            elif path == "/stall":
                first = int(q.get("first", 10))
                self.send_response(200)
                self.send_header("Content-Length", str(first + 1))
                self.end_headers()
                self.wfile.write(b"t" * first)
                self.wfile.flush()
                time.sleep(min(float(q.get("sleep", 10)), 60))
            elif path == "/auth":
                expected = "Basic " + base64.b64encode(
                    (q.get("user", "") + ":" + q.get("password", "")).encode("latin-1")).decode()
                if self.headers.get("Authorization") == expected:
                    self._send(200, b"welcome\n")
                else:
                    self._send(401, b"login\n", {"WWW-Authenticate": 'Basic realm="update"'})
            elif path == "/redirect":
                self._send(int(q.get("code", 302)), b"moved\n", {"Location": q["to"]})
            elif path.startswith("/chain/"):
                n = int(path[len("/chain/"):])
                if n <= 0:
                    self._send(200, b"end\n")
                else:
                    self._send(302, b"", {"Location": "/chain/%d" % (n - 1)})
            elif path == "/headers":
                self._send(200, str(self.headers).encode("latin-1"))
            else:
                self._send(404, b"not found\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def _file(self, name):
        full = os.path.realpath(os.path.join(self.root, name))
        if not full.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(full):
            self._send(404, b"not found\n")
            return
        size = os.path.getsize(full)
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(full, "rb") as f:
            while True:
                block = f.read(1 << 20)
                if not block:
                    break
                self.wfile.write(block)


def make_certificate(folder):
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def stop_when_parent_goes(lifetime):
    def watch_stdin():
        try:
            sys.stdin.buffer.read()
        finally:
            os._exit(0)
    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(lifetime, lambda: os._exit(0)).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--tls", action="store_true", help="serve HTTPS with a fresh self-signed certificate")
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()

    Handler.root = args.root
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    certdir = None
    if args.tls:
        certdir = tempfile.TemporaryDirectory()
        cert, key = make_certificate(certdir.name)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    stop_when_parent_goes(args.lifetime)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
