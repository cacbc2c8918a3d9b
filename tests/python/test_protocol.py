"""Calls every method of the real server process through the Python client,
which knows the protocol only from docs/protocol.md.

    python3 test_protocol.py --server path/to/pendencias-server
"""

import argparse
import sys
import tempfile
import unittest

from pendencias_client import PLAIN, Connection, ServerError, read_packet, wall_clock
from server_process import PASSWORD, ServerProcess

SERVER = None


class Protocol(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.server = ServerProcess(SERVER, cls.folder.name, "--plain-tcp")

    @classmethod
    def tearDownClass(cls):
        exit_code = cls.server.stop()
        cls.folder.cleanup()
        assert exit_code == 0, "the server ended with %d" % exit_code

    def connect(self, login="demo", password=PASSWORD, **kwargs):
        return Connection(self.server.host, self.server.port, login, password, trust=PLAIN, **kwargs)

    def test_handshake_refusals(self):
        cases = [
            ({"name": "XNR47300.rdmOutro"}, 103, 'O objeto servidor "XNR47300.rdmOutro" não existe'),
            ({"guid": "{00000000-0000-0000-0000-000000000000}"}, 104, "não é o do objeto servidor"),
            ({"password": "errada"}, 105, "Login ou senha recusados."),
            ({"login": "ninguem"}, 105, "Login ou senha recusados."),
        ]
        for change, code, text in cases:
            with self.subTest(change=change):
                with self.assertRaises(ServerError) as refused:
                    self.connect(**change)
                self.assertEqual(refused.exception.code, code)
                self.assertIn(text, str(refused.exception))

    def test_every_method_main_path(self):
        with self.connect() as connection:
            self.every_method(connection)

    def every_method(self, connection):
        self.assertIs(connection.call("getAbreTela", "demo"), True)
        self.assertIsNone(connection.call("AtualizaDatasPendencias"))
        filters = read_packet(connection.call("getFiltroPendencia"))
        self.assertEqual(len(filters), 6)
        first = filters[0]
        self.assertEqual((first["CDEMPRESA"], first["NMEMPRESA"]), ("01", "Distribuidora Aurora Ltda"))
        notes = read_packet(connection.call("getPendencias", first["CDEMPRESA"], first["CDINSCESTA"]))
        self.assertGreater(len(notes), 0)

        self.assertIs(connection.call("$authorize", "OP_DEVE_AUTENTICADA", PASSWORD), True)
        self.assertIs(connection.call("$authorize", "OP_DEVE_AUTENTICADA", "errada"), False)
        closing = wall_clock(first["DTFECHMANIF"])
        for _ in range(2):  # concluding again changes nothing and still succeeds
            self.assertIsNone(connection.call("SetConclusao", first["CDEMPRESA"], first["CDINSCESTA"], closing, "demo"))
        self.assertEqual(read_packet(connection.call("getPendencias", first["CDEMPRESA"], first["CDINSCESTA"])), [])
        self.assertEqual(len(read_packet(connection.call("getFiltroPendencia"))), 5)

    def test_operator_checks(self):
        with self.connect() as demo, self.connect("leitor", "leitor-senha") as leitor:
            self.operator_checks(demo, leitor)

    def operator_checks(self, demo, leitor):
        with self.assertRaises(ServerError) as other:
            demo.call("getAbreTela", "leitor")
        self.assertEqual(other.exception.code, 205)
        self.assertIn("não é o operador conectado", str(other.exception))
        self.assertIs(leitor.call("$authorize", "OP_DEVE_AUTENTICADA", "leitor-senha"), False)
        filters = read_packet(demo.call("getFiltroPendencia"))
        row = filters[-1]
        with self.assertRaises(ServerError) as refused:
            leitor.call("SetConclusao", row["CDEMPRESA"], row["CDINSCESTA"], wall_clock(row["DTFECHMANIF"]), "leitor")
        self.assertEqual(refused.exception.code, 301)
        self.assertIn("não tem permissão para concluir", str(refused.exception))

    def test_bad_requests_get_error_replies(self):
        with self.connect() as connection:
            self.bad_requests(connection)

    def bad_requests(self, connection):
        cases = [
            (("nosuch",), 200, "O método 'nosuch' não existe"),
            (("getPendencias", "01"), 201, "getPendencias espera 2"),
            (("getPendencias", "01", 5), 202, "getPendencias: o argumento 2 (IE)"),
            (("getPendencias", "01", "1" * 17), 204, "tem 17 caracteres, mais que os 16 permitidos"),
            (("getPendencias", "01", {"a": 1}), 100, "maps are not supported"),
        ]
        for call, code, text in cases:
            with self.subTest(call=call):
                with self.assertRaises(ServerError) as failed:
                    connection.call(*call)
                self.assertEqual(failed.exception.code, code)
                self.assertIn(text, str(failed.exception))
#Bytes that are no valid UTF - 8, sent as a str of the right length.
        connection.send_raw(b"\x94\x00\x63\xadgetPendencias\x92\xa201\xa2\xc3\x28")
        self.assertEqual(connection.receive()[1:], [0x63, "\"getPendencias\": o argumento 2 tem um texto que não é UTF-8 válido (byte 0 do texto). Corrija a codificação.", 203])
        self.assertIs(connection.call("getAbreTela", "demo"), True)  # still served

    def test_unreadable_frames_close_with_a_notice(self):
        cases = [
            (b"\xc1", "malformed message"),
            (b"\x94\x00\x00\xabgetAbreTela\x91\xa4demo", "a request must not use msgid 0"),
            (b"\x94\x00\x05\x07\x90", "the method name must be a text, not an integer"),
            (b"\x94\x00\x05\xabgetAbreTela\x81\xa1a\x01", "the arguments of a request must be an array, not a map"),
            (b"\x94\x00\x05\xabgetAbreTela\xc0", "the arguments of a request must be an array, not nil"),
        ]
        for frame, text in cases:
            with self.subTest(frame=frame), self.connect() as connection:
                connection.send_raw(frame)
                kind, msgid, error, _ = connection.receive()
                self.assertEqual((kind, msgid), (1, 0))
                self.assertIn(text, error)
                self.assertTrue(connection.closed_by_server())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    options, rest = parser.parse_known_args()
    SERVER = options.server
    unittest.main(argv=[sys.argv[0], *rest])
