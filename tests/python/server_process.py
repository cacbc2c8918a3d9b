"""The real pendencias-server for the Python tests: a fresh database with
the demo data for operator demo and the operator leitor, served on a
loopback port that the server picks and announces."""

import os
import select
import subprocess

PASSWORD = "demo-senha"


def run(server, *args, password=None):
    # An empty configuration of its own: a server.ini installed on the
    # machine must not change a result.
    done = subprocess.run([server, *args, "--config", os.devnull], input=password, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), done.stderr))


class ServerProcess:
    """serve_args: how it takes connections, "--plain-tcp" or the TLS files'
    options."""

    def __init__(self, server, folder, *serve_args):
        db = os.path.join(folder, "pendencias.db")
        run(server, "init", "--db", db)
        run(server, "seed-demo", "--db", db, "--operator", "demo", password=PASSWORD + "\n")
        run(server, "add-operator", "--db", db, "--login", "leitor", "--may-open", password="leitor-senha\n")
        self.process = subprocess.Popen([server, "serve", "--config", os.devnull, "--db", db, "--port", "0",
                                         *serve_args],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if not line.startswith("listening on "):
            self.process.kill()
            self.process.wait()
            self.process.stdout.close()
            raise RuntimeError("the server did not start: %r" % line)
        self.host, port = line.split()[-1].rsplit(":", 1)
        self.port = int(port)

    def stop(self):
        self.process.terminate()
        code = self.process.wait(timeout=30)
        self.process.stdout.close()
        return code
