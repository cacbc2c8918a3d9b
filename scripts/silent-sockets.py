#!/usr/bin/env python3
"""Measures what silent sockets do to the application server: a real
`pendencias-server serve` over TLS, limited to 1,024 descriptors as a
default system would leave it, with an operator's session open; then
--sockets silent sockets (1,100 by default) hammer its port, each one
opened again as soon as the server closes it (with --tls-established, each
finishes its TLS handshake before it falls silent), while a new operator logs in
every half second and the open session keeps calling. Only 127.0.0.1 is
used, and the run ends by itself after --seconds.

    scripts/silent-sockets.py --server build/bin/pendencias-server

Prints the logins' and the calls' times and exits 1 when a login failed or
took longer than the host waits (10 s)."""

import argparse
import os
import resource
import select
import selectors
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "python"))

from pendencias_client import Connection, Trust  # noqa: E402
from server_process import PASSWORD, run  # noqa: E402

HOST_WAITS = 10.0


def serve(server, folder, descriptors, log):
    """The server on a fresh demo database, over TLS with a certificate of its own, under a descriptor limit."""
    pin = subprocess.run([os.path.join(ROOT, "scripts", "make-certificate.sh"), folder], check=True,
                         capture_output=True, text=True).stdout.strip()
    db = os.path.join(folder, "pendencias.db")
    run(server, "init", "--db", db)
    run(server, "seed-demo", "--db", db, "--operator", "demo", password=PASSWORD + "\n")

    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

    process = subprocess.Popen([server, "serve", "--db", db, "--port", "0", "--certificate",
                                os.path.join(folder, "server.pem"), "--private-key", os.path.join(folder, "server.key")],
                               stdout=subprocess.PIPE, stderr=log, text=True, preexec_fn=limit)
    ready, _, _ = select.select([process.stdout], [], [], 30)
    line = process.stdout.readline() if ready else ""
    if not line.startswith("listening on "):
        process.kill()
        raise RuntimeError("the server did not start: %r" % line)
    return process, int(line.rsplit(":", 1)[1]), pin


class Hammer(threading.Thread):
    """Keeps count silent sockets open on port, opening again each one the server closes."""

    def __init__(self, port, count, until, tls_established):
        super().__init__(daemon=True)
        self.port, self.count, self.until = port, count, until
        self.opened = 0
        self.refused = 0
        self.tls = None
        if tls_established:  # an attacker checks no certificate
            self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
            self.tls.check_hostname = False
            self.tls.verify_mode = ssl.CERT_NONE

    def open_one(self):
        try:
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=1)
            if self.tls:
                sock = self.tls.wrap_socket(sock)
            sock.setblocking(False)
            self.opened += 1
            return sock
        except OSError:
            self.refused += 1
            return None

    def run(self):
        watch = selectors.DefaultSelector()  # select() stops at descriptor 1,024
        for _ in range(self.count):
            self.keep(watch)
        while time.monotonic() < self.until:
            for key, _ in watch.select(0.05):  # the server closed it: at once another takes its place
                watch.unregister(key.fileobj)
                key.fileobj.close()
            while len(watch.get_map()) < self.count and time.monotonic() < self.until:
                if not self.keep(watch):
                    break
        for key in list(watch.get_map().values()):
            key.fileobj.close()
        watch.close()

    def keep(self, watch):
        sock = self.open_one()
        if sock:
            watch.register(sock, selectors.EVENT_READ)
        return sock is not None


def timed_login(port, trust):
    """Seconds for a new operator's connection: TLS, the handshake and a first call."""
    started = time.monotonic()
    with Connection("127.0.0.1", port, "demo", PASSWORD, trust=trust, timeout=HOST_WAITS) as fresh:
        fresh.call("getAbreTela", "demo")
    return time.monotonic() - started


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", required=True, help="the pendencias-server program")
    parser.add_argument("--sockets", type=int, default=1100)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--descriptors", type=int, default=1024, help="the server's descriptor limit, soft and hard")
    parser.add_argument("--tls-established", action="store_true",
                        help="each silent socket finishes its TLS handshake first")
    parser.add_argument("--server-log", help="where the server's log goes (default: nowhere)")
    options = parser.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, options.sockets + 256)), hard))
    with tempfile.TemporaryDirectory() as folder, open(options.server_log or os.devnull, "w") as log:
        process, port, pin = serve(options.server, folder, options.descriptors, log)
        trust = Trust(pin=pin)
        try:
            session = Connection("127.0.0.1", port, "demo", PASSWORD, trust=trust, timeout=HOST_WAITS)
            quiet_logins = [timed_login(port, trust) for _ in range(3)]
            quiet = []
            for _ in range(50):
                started = time.monotonic()
                session.call("getAbreTela", "demo")
                quiet.append(time.monotonic() - started)

            hammer = Hammer(port, options.sockets, time.monotonic() + options.seconds, options.tls_established)
            hammer.start()
            time.sleep(1)  # the sockets are up
            logins, failures, calls = [], [], []

            def log_in_every_half_second():
                while hammer.is_alive():
                    started = time.monotonic()
                    try:
                        logins.append(timed_login(port, trust))
                    except Exception as e:  # noqa: BLE001 - every failure is counted and shown
                        failures.append("%.2f s: %s" % (time.monotonic() - started, e))
                    time.sleep(max(0.0, started + 0.5 - time.monotonic()))

            prober = threading.Thread(target=log_in_every_half_second, daemon=True)
            prober.start()
            while hammer.is_alive():
                started = time.monotonic()
                session.call("getAbreTela", "demo")
                calls.append(time.monotonic() - started)
                time.sleep(0.02)
            prober.join()
            session.close()
        finally:
            process.terminate()
            process.wait(timeout=30)
            process.stdout.close()

    ms = lambda seconds: "%.1f ms" % (seconds * 1000)  # noqa: E731
    print("silent sockets%s: %d kept open for %.0f s; %d opened in all, %d connects refused"
          % (" (TLS established)" if options.tls_established else "", options.sockets, options.seconds,
             hammer.opened, hammer.refused))
    print("server descriptor limit: %d" % options.descriptors)
    print("new logins: %d of %d succeeded; time p50 %s, max %s (quiet server: p50 %s)"
          % (len(logins), len(logins) + len(failures), ms(percentile(logins, 0.5)), ms(max(logins, default=0)),
             ms(statistics.median(quiet_logins))))
    for failure in failures:
        print("  failed after " + failure)
    print("open session's calls: quiet p50 %s p99 %s; under the sockets p50 %s p99 %s (%d calls)"
          % (ms(statistics.median(quiet)), ms(percentile(quiet, 0.99)), ms(percentile(calls, 0.5)),
             ms(percentile(calls, 0.99)), len(calls)))
    slow = [t for t in logins if t > HOST_WAITS]
    return 1 if failures or slow or not logins else 0


if __name__ == "__main__":
    sys.exit(main())
