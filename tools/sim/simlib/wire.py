"""Frames, blocks and packets of the quote-source stream, written from the server's side.

Frame: int32 BlockLength N, then N bytes of block.
Block: int32 PackedLength C, int32 PlainLength U, C bytes (zlib stream when C < U, the packet itself when
C = U), one pad byte 0; N = C + 9.
Packet: int32 PacketLength (= U), int32 PacketMark (1), int32 DataType, payload.
Everything little-endian; texts are GBK, NUL-terminated, zero-filled to the end of a fixed field.
"""
import struct
import zlib

INT32 = struct.Struct("<i")
HEADER = struct.Struct("<iii")
BLOCK_HEADER = struct.Struct("<ii")
MAX_BLOCK = 64 * 1024 * 1024

HEARTBEAT = 1
LOGIN = 11
DISCONNECT = 15
GUEST_SIGNOFF = 16
POPUP_CLOSED = 17
INVALID_NODE = 101
NODE = 102

NODE_NAME_WIDTH = 50
NODE_HEADER = 70


class WireError(Exception):
    pass


# --- texts -------------------------------------------------------------------------------------------

def gbk(text: str) -> bytes:
    return text.encode("gbk")


def show(data: bytes) -> str:
    """GBK bytes as readable text for logs and JSON; undecodable bytes stay visible as escapes."""
    return data.decode("gbk", "backslashreplace")


def gbk_cut(data: bytes, limit: int) -> bytes:
    """The longest prefix of at most limit bytes that does not split a double-byte character."""
    if len(data) <= limit:
        return data
    i = 0
    while i < limit:
        step = 2 if 0x81 <= data[i] <= 0xFE else 1
        if i + step > limit:
            break
        i += step
    return data[:i]


def text_field(data: bytes, width: int) -> bytes:
    data = gbk_cut(data.split(b"\0", 1)[0], width - 1)
    return data + b"\0" * (width - len(data))


def read_field(packet: bytes, offset: int, width: int, name: str, errors: list) -> bytes:
    """The text of a fixed field; records a missing NUL or bytes after the NUL as errors."""
    raw = packet[offset:offset + width]
    if len(raw) < width:
        errors.append("%s field at %d is cut short (%d of %d bytes)" % (name, offset, len(raw), width))
    nul = raw.find(b"\0")
    if nul < 0:
        errors.append("%s field at %d has no NUL within its %d bytes" % (name, offset, width))
        return raw
    if raw[nul:].strip(b"\0"):
        errors.append("%s field at %d has non-zero bytes after its NUL" % (name, offset))
    return raw[:nul]


def read_text(packet: bytes, offset: int) -> bytes:
    return packet[offset:].split(b"\0", 1)[0]


def read_int32(packet: bytes, offset: int) -> int:
    if len(packet) < offset + 4:
        return 0
    return INT32.unpack_from(packet, offset)[0]


# --- packets and blocks -------------------------------------------------------------------------------

def build_packet(data_type: int, payload: bytes = b"", mark: int = 1) -> bytes:
    return HEADER.pack(12 + len(payload), mark, data_type) + payload


def pack_block(packet: bytes, mode: str = "auto") -> bytes:
    """mode "auto": zlib when it makes the packet shorter, else stored; "stored": never packed."""
    plain = len(packet)
    if mode == "auto":
        packed = zlib.compress(packet)
        if len(packed) < plain:
            return BLOCK_HEADER.pack(len(packed), plain) + packed + b"\0"
    return BLOCK_HEADER.pack(plain, plain) + packet + b"\0"


def frame(block: bytes) -> bytes:
    return INT32.pack(len(block)) + block


def frame_packet(packet: bytes, mode: str = "auto") -> bytes:
    return frame(pack_block(packet, mode))


def unpack_block(block: bytes, errors: list) -> tuple:
    """Returns (packet, "zlib" or "stored"); raises WireError when the block cannot be unpacked.
    Deviations that still allow unpacking go into errors."""
    if len(block) < 9:
        raise WireError("block of %d bytes is shorter than 9" % len(block))
    packed, plain = BLOCK_HEADER.unpack_from(block, 0)
    if packed < 0 or plain < 0:
        raise WireError("negative lengths in block header (%d, %d)" % (packed, plain))
    if packed > len(block) - 9:
        raise WireError("PackedLength %d exceeds the block's %d bytes" % (packed, len(block) - 9))
    if len(block) != packed + 9:
        errors.append("BlockLength %d is not PackedLength %d + 9" % (len(block), packed))
    if block[8 + packed] != 0:
        errors.append("pad byte after the packed bytes is %d, not 0" % block[8 + packed])
    data = block[8:8 + packed]
    if packed == plain:
        return data, "stored"
    if packed > plain:
        errors.append("PackedLength %d above PlainLength %d" % (packed, plain))
    try:
        packet = zlib.decompress(data)
    except zlib.error as error:
        raise WireError("zlib stream does not unpack: %s" % error) from error
    if len(packet) != plain:
        raise WireError("zlib stream unpacks to %d bytes, PlainLength says %d" % (len(packet), plain))
    return packet, "zlib"


class FrameReader:
    """Cuts frames off a byte stream; a BlockLength below 9 or above 64 MiB makes the stream corrupt."""

    def __init__(self):
        self._buffer = bytearray()
        self._start = 0

    def feed(self, data: bytes) -> list:
        self._buffer += data
        blocks = []
        while len(self._buffer) - self._start >= 4:
            length = INT32.unpack_from(self._buffer, self._start)[0]
            if length < 9 or length > MAX_BLOCK:
                raise WireError("corrupt stream: BlockLength %d" % length)
            if len(self._buffer) - self._start < 4 + length:
                break
            blocks.append(bytes(self._buffer[self._start + 4:self._start + 4 + length]))
            self._start += 4 + length
        del self._buffer[:self._start]
        self._start = 0
        return blocks

    def pending(self) -> int:
        return len(self._buffer)


# --- payloads the server sends ------------------------------------------------------------------------

def node_packet(name: bytes, payload: bytes) -> bytes:
    return build_packet(NODE, text_field(name, NODE_NAME_WIDTH) + b"\0" * 8 + payload)


def login_accepted(session_key: bytes, account: bytes) -> bytes:
    return build_packet(LOGIN, INT32.pack(1) + text_field(session_key, 50) + account + b"\0")


def login_refused(reason: bytes) -> bytes:
    return build_packet(LOGIN, INT32.pack(0) + text_field(reason, 50) + b"\0")


def text_packet(data_type: int, text: bytes) -> bytes:
    return build_packet(data_type, text + b"\0")


def signoff_reply(flag: int, name: bytes) -> bytes:
    return build_packet(GUEST_SIGNOFF, INT32.pack(flag) + name + b"\0")


INDEX_RECORD = struct.Struct("<ii5s10sfffffdf16s")
CODE_RECORD = struct.Struct("<10s20si")


def index_record(stamp: tuple, market: bytes, code: bytes, prev_close: float, open_: float, high: float,
                 low: float, latest: float, volume: float, amount: float, name: bytes) -> bytes:
    """The 71-byte report record: stamp (date, time), market, code, previous close, open, high, low,
    latest, volume, amount, name."""
    return INDEX_RECORD.pack(stamp[0], stamp[1], text_field(market, 5), text_field(code, 10), prev_close,
                             open_, high, low, latest, volume, amount, text_field(gbk_cut(name, 15), 16))


def code_record(code: bytes, name: bytes, attribute: int) -> bytes:
    return CODE_RECORD.pack(text_field(code, 10), text_field(name, 20), attribute)


QUOTE_FLOAT_TAGS = "LOHDNABS"


def quote_stream(quotes: list) -> bytes:
    """Tag stream of 5-byte items: "C" with the code number, a float per tag of QUOTE_FLOAT_TAGS, "V" with
    an unsigned volume."""
    out = bytearray()
    for quote in quotes:
        out += b"C" + struct.pack("<i", int(quote["code"]))
        for tag in QUOTE_FLOAT_TAGS:
            if tag in quote:
                out += tag.encode("ascii") + struct.pack("<f", float(quote[tag]))
        if "V" in quote:
            out += b"V" + struct.pack("<I", int(quote["V"]) & 0xFFFFFFFF)
    return bytes(out)
