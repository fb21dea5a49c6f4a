"""A small client of the simulators for their self-tests, written apart from them: its own frame codec, its
own token cipher (openssl command line), and process handling that always cleans up."""
import base64
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIM_DIR = os.path.join(TOP, "tools", "sim")
PYTHON = "/usr/bin/python3"


# --- processes ---------------------------------------------------------------------------------------

class Simulator:
    """Runs one simulator; its standard input is a pipe, so it also ends if this process dies."""

    def __init__(self, script: str, *args: str):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([PYTHON, os.path.join(SIM_DIR, script), "--exit-with-stdin", *args],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=None if os.environ.get("SIM_VERBOSE") else self.log)
        self.ports = self._read_ready(10.0)

    def _read_ready(self, timeout: float) -> dict:
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline().decode("utf-8") if ready else ""
        if " ready " not in line:
            self.stop()
            raise RuntimeError("simulator did not start: %r" % line)
        return {k: int(v) for k, v in (item.split("=") for item in line.split(" ready ", 1)[1].split())}

    def stop(self) -> int:
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.log.close()
        return self.process.returncode


# --- the token cipher ----------------------------------------------------------------------------------

def _des(data: bytes, decrypt: bool) -> bytes:
    args = ["openssl", "enc", "-des-cbc", "-K", "3538333032363134", "-iv", "5451425854514258",
            "-provider", "legacy", "-provider", "default"] + (["-d"] if decrypt else [])
    return subprocess.run(args, input=data, capture_output=True, check=True).stdout


def encrypt_string(plain: bytes) -> bytes:
    text = base64.b64encode(_des(plain, False))
    return b"\n".join(text[i:i + 64] for i in range(0, len(text), 64))


def decrypt_string(text: bytes) -> bytes:
    return _des(base64.b64decode(b"".join(text.split())), True)


def token(plain: bytes) -> str:
    return encrypt_string(plain).hex().upper()


def stamp(seconds: float) -> str:
    t = time.localtime(seconds)
    return "%02d%02d%02d%02d" % (t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min)


# --- frames --------------------------------------------------------------------------------------------

def packet(data_type: int, payload: bytes = b"") -> bytes:
    return struct.pack("<iii", 12 + len(payload), 1, data_type) + payload


def frame(pkt: bytes, stored: bool = False) -> bytes:
    packed = zlib.compress(pkt)
    if stored or len(packed) >= len(pkt):
        block = struct.pack("<ii", len(pkt), len(pkt)) + pkt + b"\0"
    else:
        block = struct.pack("<ii", len(packed), len(pkt)) + packed + b"\0"
    return struct.pack("<i", len(block)) + block


def field(text: bytes, width: int) -> bytes:
    assert len(text) < width
    return text + bytes(width - len(text))


def cstr(data: bytes, offset: int) -> bytes:
    return data[offset:].split(b"\0", 1)[0]


class Received:
    """One packet from the server: header fields, payload, and how its block was packed."""

    def __init__(self, block: bytes):
        self.packed, self.plain = struct.unpack_from("<ii", block)
        self.stored = self.packed == self.plain
        body = block[8:8 + self.packed]
        self.data = body if self.stored else zlib.decompress(body)
        assert len(self.data) == self.plain, "unpacked length differs from PlainLength"
        assert block[8 + self.packed:] == b"\0", "block does not end with one pad byte"
        self.length, self.mark, self.type = struct.unpack_from("<iii", self.data)
        assert self.length == len(self.data), "PacketLength differs from the unpacked length"

    @property
    def node(self) -> bytes:
        return cstr(self.data[:62], 12)

    @property
    def node_payload(self) -> bytes:
        return self.data[70:]

    def int32(self, offset: int) -> int:
        return struct.unpack_from("<i", self.data, offset)[0]


class QuoteClient:
    def __init__(self, port: int):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.buffer = b""

    def close(self) -> None:
        self.sock.close()

    def send(self, data_type: int, payload: bytes = b"", stored: bool = False) -> None:
        self.sock.sendall(frame(packet(data_type, payload), stored))

    def request_node(self, name: bytes) -> None:
        self.send(102, field(name, 50) + bytes(8))

    def login(self, user: bytes, password: bytes) -> None:
        payload = (field(user, 40) + field(encrypt_string(password), 64) + struct.pack("<i", 0) + bytes(32)
                   + bytes(15) + struct.pack("<i", 0) + field(b"1,1,0,5", 20))
        assert len(payload) == 179
        self.send(11, payload)

    def receive(self, timeout: float = 3.0):
        """The next packet, or None when none completes within the timeout."""
        deadline = time.monotonic() + timeout
        while True:
            if len(self.buffer) >= 4:
                length = struct.unpack_from("<i", self.buffer)[0]
                if len(self.buffer) >= 4 + length:
                    block, self.buffer = self.buffer[4:4 + length], self.buffer[4 + length:]
                    return Received(block)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return None
            if not data:
                raise EOFError("server closed the connection")
            self.buffer += data


class Control:
    """The quote source's line-based control channel."""

    def __init__(self, port: int):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.reader = self.sock.makefile("rb")

    def __call__(self, line: str) -> str:
        self.sock.sendall((line + "\n").encode("utf-8"))
        return self.reader.readline().decode("utf-8").rstrip("\n")

    def json(self, line: str):
        import json
        reply = self(line)
        if not reply.startswith("OK "):
            raise AssertionError("control %r answered %r" % (line, reply))
        return json.loads(reply[3:])

    def close(self) -> None:
        self.reader.close()
        self.sock.close()


if __name__ == "__main__":
    sys.exit("a helper module of the simulator self-tests")
