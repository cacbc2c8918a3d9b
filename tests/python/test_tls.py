"""The Python peer over TLS, as a screen on another machine connects: the
server's certificate made as the demo makes its own
(scripts/make-certificate.sh), pinned by its SHA-256 fingerprint or
verified as a CA file; a wrong pin, plain TCP against TLS, TLS before 1.2
and a private key others may read are refused, each with its message.

    python3 test_tls.py --server path/to/pendencias-server --make-certificate path/to/make-certificate.sh
"""

import argparse
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest
import warnings

from pendencias_client import PLAIN, CertificateRefused, Connection, ConnectionClosed, Trust, read_packet
from server_process import PASSWORD, ServerProcess, command

SERVER = None
MAKE_CERTIFICATE = None


class Tls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        made = subprocess.run([MAKE_CERTIFICATE, cls.folder.name], capture_output=True, text=True, timeout=60)
        if made.returncode != 0:
            raise RuntimeError("make-certificate.sh failed: " + made.stderr)
        cls.pin = made.stdout.strip()
        cls.certificate = os.path.join(cls.folder.name, "server.pem")
        cls.key = os.path.join(cls.folder.name, "server.key")
        cls.server = ServerProcess(SERVER, cls.folder.name, "--certificate", cls.certificate, "--private-key", cls.key)

    @classmethod
    def tearDownClass(cls):
        exit_code = cls.server.stop()
        cls.folder.cleanup()
        assert exit_code == 0, "the server ended with %d" % exit_code

    def connect(self, trust):
        return Connection(self.server.host, self.server.port, "demo", PASSWORD, trust=trust)

    def test_the_pinned_certificate_lets_the_operator_in(self):
        with self.connect(Trust(pin=self.pin)) as connection:
            self.assertIs(connection.call("getAbreTela", "demo"), True)
            self.assertEqual(len(read_packet(connection.call("getFiltroPendencia"))), 6)

    def test_a_wrong_pin_is_refused_naming_both_fingerprints(self):
        wrong = ":".join(["00"] * 32)
        with self.assertRaises(CertificateRefused) as refused:
            self.connect(Trust(pin=wrong))
        self.assertIn("expected %s, received %s" % (wrong, self.pin), str(refused.exception))

    def test_the_certificate_as_ca_file_verifies_it_and_its_address(self):
        with self.connect(Trust(ca_file=self.certificate)) as connection:
            self.assertIs(connection.call("getAbreTela", "demo"), True)

    def test_a_plain_client_is_told_the_server_takes_tls(self):
        with self.assertRaises(ConnectionClosed) as closed:
            self.connect(PLAIN)
        self.assertIn("só aceita conexões TLS", str(closed.exception))

    def test_tls_before_1_2_is_refused(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        with warnings.catch_warnings():  # what the test asks for is deprecated, rightly
            warnings.simplefilter("ignore", DeprecationWarning)
            context.minimum_version = context.maximum_version = ssl.TLSVersion.TLSv1_1
        with socket.create_connection((self.server.host, self.server.port), timeout=10) as raw:
            with self.assertRaises(ssl.SSLError) as refused:
                context.wrap_socket(raw).close()
        self.assertIn("PROTOCOL_VERSION", str(refused.exception))

    def test_serve_refuses_a_private_key_others_may_read(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([MAKE_CERTIFICATE, folder], capture_output=True, check=True, timeout=60)
            key = os.path.join(folder, "server.key")
            os.chmod(key, 0o644)
            done = subprocess.run(command(SERVER, "serve", "--db", os.path.join(self.folder.name, "pendencias.db"),
                                          "--port", "0", "--certificate", os.path.join(folder, "server.pem"),
                                          "--private-key", key), capture_output=True, text=True, timeout=60)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("O arquivo de chave privada %s está aberto ao grupo ou a outros usuários (modo 0644)" % key, done.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--make-certificate", required=True)
    options, rest = parser.parse_known_args()
    SERVER, MAKE_CERTIFICATE = options.server, options.make_certificate
    unittest.main(argv=[sys.argv[0], *rest])
