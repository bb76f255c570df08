#!/usr/bin/env python3
"""Loopback FTP server for the update tests (pyftpdlib).

Serves --root read-only to anonymous users and to --user/--password. Prints "PORT <n>" once it
listens on 127.0.0.1 and exits when its standard input closes (or after --lifetime seconds).
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="orvex")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--lifetime", type=float, default=900)
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    authorizer.add_anonymous(args.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)

    def watch_stdin():
        try:
            sys.stdin.buffer.read()
        finally:
            os._exit(0)
    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
