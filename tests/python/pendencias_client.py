"""A client of the application server written from docs/protocol.md and
docs/datapacket.md alone: msgpack-RPC over TLS (or plain TCP when asked),
the server's certificate checked by its pinned SHA-256 fingerprint or a CA
file, the $connect handshake, late-bound calls, and a reader of the data
packets that come back."""

import datetime
import hashlib
import socket
import ssl
import struct

import msgpack

SERVER_OBJECT = "XNR47300.rdmPendencias"
SERVER_GUID = "{14B2C613-5177-472B-9361-6E1603D10E83}"


class ServerError(Exception):
    """An error reply: the server's text, and its code (docs/protocol.md,
    "Error codes"; None from a peer that gives none)."""

    def __init__(self, text, code=None):
        super().__init__(text)
        self.code = code


class ConnectionClosed(Exception):
    """The server closed the connection (with its notice, when it sent one)."""


class CertificateRefused(Exception):
    """The server's certificate is not the one to trust; nothing was sent."""


def fingerprint(der):
    """A certificate's SHA-256 as "AB:CD:...", as openssl x509 -fingerprint prints it."""
    return ":".join("%02X" % b for b in hashlib.sha256(der).digest())


class Trust:
    """How the server is checked: plain=True for no TLS at all (the server
    must be started with --plain-tcp); else TLS 1.2 or later, the
    certificate matched to pin (a fingerprint) and/or verified against
    ca_file and the host name."""

    def __init__(self, plain=False, pin=None, ca_file=None):
        self.plain, self.ca_file = plain, ca_file
        # 64 hex digits, colons optional, as "AB:CD:..."
        digits = pin.replace(":", "").upper() if pin else None
        self.pin = ":".join(digits[i:i + 2] for i in range(0, len(digits), 2)) if digits else None

    def secure(self, sock, host):
        if self.plain:
            return sock
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        if self.ca_file:
            context.load_verify_locations(self.ca_file)
        else:
            # A pin stands for the certificate whoever signed it.
            context.check_hostname = False
            context.verify_mode = ssl.CERT_NONE
        sock = context.wrap_socket(sock, server_hostname=host)
        if self.pin:
            received = fingerprint(sock.getpeercert(binary_form=True))
            if received != self.pin:
                sock.close()
                raise CertificateRefused("the certificate of %s is not the pinned one: expected %s, received %s"
                                         % (host, self.pin, received))
        return sock


PLAIN = Trust(plain=True)


def wall_clock(value):
    """A naive datetime (a wall-clock reading) as the msgpack timestamp of
    that reading taken as UTC."""
    return msgpack.Timestamp.from_datetime(value.replace(tzinfo=datetime.timezone.utc))


def from_wall_clock(stamp):
    return stamp.to_datetime().replace(tzinfo=None)


class Connection:
    def __init__(self, host, port, login, password, *, trust, name=SERVER_OBJECT, guid=SERVER_GUID, timeout=10.0):
        raw = socket.create_connection((host, port), timeout=timeout)
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            self._socket = trust.secure(raw, host)
        except Exception:
            raw.close()
            raise
        self._unpacker = msgpack.Unpacker(raw=False, timestamp=0, max_buffer_size=256 << 20)
        self._msgid = 0
        try:
            self.call("$connect", name, guid, login, password)
        except Exception:
            self.close()
            raise

    def close(self):
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def send_raw(self, data):
        self._socket.sendall(data)

    def call(self, method, *args):
        self._msgid += 1
        self.send_raw(msgpack.packb([0, self._msgid, method, list(args)], use_bin_type=True))
        kind, msgid, error, result = self.receive()
        if kind != 1:
            raise ConnectionClosed("not a response: %r" % kind)
        if msgid == 0:
            self.close()
            raise ConnectionClosed(error)
        if msgid != self._msgid:
            self.close()
            raise ConnectionClosed("response to %d, not %d" % (msgid, self._msgid))
        if error is not None:
            raise ServerError(error, result if isinstance(result, int) else None)
        return result

    def receive(self):
        while True:
            for message in self._unpacker:
                return message
            data = self._socket.recv(1 << 20)
            if not data:
                raise ConnectionClosed("the server closed the connection")
            self._unpacker.feed(data)

    def closed_by_server(self):
        try:
            return self._socket.recv(1) == b""
        except ConnectionResetError:
            return True


KINDS = {1: "string", 2: "float", 3: "datetime", 4: "integer", 5: "boolean"}
EPOCH = datetime.datetime(1970, 1, 1)


def _pad8(offset):
    return (offset + 7) & ~7


def read_packet(data):
    """The packet's rows as dicts of column name to value (None for null)."""
    magic, version, _reserved, columns, rows = struct.unpack_from("<4sHHII", data, 0)
    if magic != b"PMDP" or version != 1:
        raise ValueError("not a version 1 data packet")
    offset = 16
    descriptors = []
    for _ in range(columns):
        kind, _flags, name_length, _size = struct.unpack_from("<BBHI", data, offset)
        name = data[offset + 8:offset + 8 + name_length].decode("utf-8")
        descriptors.append((name, KINDS[kind]))
        offset += 8 + name_length
    offset = _pad8(offset)
    table = [dict() for _ in range(rows)]
    for name, kind in descriptors:
        bitmap = data[offset:offset + (rows + 7) // 8]
        offset = _pad8(offset + len(bitmap))
        present = [bool(bitmap[r // 8] >> (r % 8) & 1) for r in range(rows)]
        if kind == "string":
            bounds = struct.unpack_from("<%dI" % (rows + 1), data, offset)
            offset = _pad8(offset + 4 * (rows + 1))
            texts = data[offset:offset + bounds[rows]]
            offset = _pad8(offset + bounds[rows])
            values = [texts[bounds[r]:bounds[r + 1]].decode("utf-8") for r in range(rows)]
        elif kind == "boolean":
            values = [b == 1 for b in data[offset:offset + rows]]
            offset = _pad8(offset + rows)
        else:
            code = {"float": "d", "datetime": "q", "integer": "q"}[kind]
            values = list(struct.unpack_from("<%d%s" % (rows, code), data, offset))
            offset += 8 * rows
            if kind == "datetime":
                values = [EPOCH + datetime.timedelta(milliseconds=v) for v in values]
        for r in range(rows):
            table[r][name] = values[r] if present[r] else None
    if offset != len(data):
        raise ValueError("%d bytes after the last column" % (len(data) - offset))
    return table
