#!/usr/bin/env python3
# An FTP server for the tests on 127.0.0.1 only: one user with a temporary
# home, a free port printed on the first line of its output, and an end of
# its own after a time limit or when its standard input closes.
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
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--limit", type=float, default=120.0, help="seconds before it stops by itself")
    parser.add_argument("--read-only", default="", help="a folder of the home where nothing may change")
    parser.add_argument("--rate", type=int, default=0, help="bytes per second a data transfer may move (0: no limit)")
    parser.add_argument("--certificate", default="", help="a PEM file with key and certificate: offer explicit TLS")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    if args.read_only:
        authorizer.override_perm(args.user, os.path.join(args.home, args.read_only), "elr", recursive=True)

    handler = FTPHandler
    if args.certificate:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = args.certificate
        handler.tls_control_required = False
        handler.tls_data_required = False
    handler.authorizer = authorizer
    if args.rate > 0:
        from pyftpdlib.handlers import ThrottledDTPHandler
        throttled = ThrottledDTPHandler
        throttled.read_limit = args.rate
        throttled.write_limit = args.rate
        handler.dtp_handler = throttled
    handler.banner = "test server ready"
    # A refused login answers at once: the tests try wrong passwords.
    handler.auth_failed_timeout = 0.1
    # Active mode connects back to the client, which is on loopback too.
    handler.permit_privileged_ports = False

    # Only warnings: a test's output stays quiet.
    log = logging.getLogger("pyftpdlib")
    log.addHandler(logging.StreamHandler(sys.stderr))
    log.setLevel(logging.WARNING)

    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)

    def stop_when_input_closes():
        try:
            while sys.stdin.read(4096):
                pass
        except Exception:
            pass
        server.close_all()

    threading.Thread(target=stop_when_input_closes, daemon=True).start()
    timer = threading.Timer(args.limit, server.close_all)
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever(timeout=0.2, blocking=True, handle_exit=True)
    except Exception:
        pass


if __name__ == "__main__":
    main()
