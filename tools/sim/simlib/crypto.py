"""The service's token cipher, done with the openssl command line so that it shares no code with the client.

DES in CBC mode, key "58302614", initialisation vector "TQBXTQBX", PKCS7 padding; the bytes travel as
Base64 text with a line feed after every 64 characters that are followed by more.
"""
import base64
import binascii
import hashlib
import hmac
import os
import subprocess

KEY_HEX = b"58302614".hex()
IV_HEX = b"TQBXTQBX".hex()


class CipherError(Exception):
    pass


def _openssl(decrypt: bool, data: bytes) -> bytes:
    args = ["openssl", "enc"]
    if decrypt:
        args.append("-d")
    args += ["-des-cbc", "-K", KEY_HEX, "-iv", IV_HEX, "-provider", "legacy", "-provider", "default"]
    result = subprocess.run(args, input=data, capture_output=True, check=False)
    if result.returncode != 0:
        message = result.stderr.decode("utf-8", "replace").strip().splitlines()
        raise CipherError("openssl: " + (message[0] if message else "exit %d" % result.returncode))
    return result.stdout


def des_encrypt(plain: bytes) -> bytes:
    return _openssl(False, plain)


def des_decrypt(cipher: bytes) -> bytes:
    if len(cipher) == 0 or len(cipher) % 8 != 0:
        raise CipherError("cipher text of %d bytes is not a whole number of DES blocks" % len(cipher))
    return _openssl(True, cipher)


def to_base64(data: bytes) -> bytes:
    text = base64.b64encode(data)
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    return b"\n".join(lines)


def from_base64(text: bytes) -> bytes:
    compact = b"".join(text.split())
    try:
        return base64.b64decode(compact, validate=True)
    except binascii.Error as error:
        raise CipherError("bad Base64 text: %s" % error) from error


def encrypt_string(plain: bytes) -> bytes:
    """Base64 text of the DES encryption of plain."""
    return to_base64(des_encrypt(plain))


def decrypt_string(text: bytes) -> bytes:
    return des_decrypt(from_base64(text))


def hex_encode(data: bytes) -> str:
    return data.hex().upper()


def hex_decode(text: str) -> bytes:
    try:
        return bytes.fromhex(text)
    except ValueError as error:
        raise CipherError("bad hexadecimal token: %s" % error) from error


def decrypt_token(token: str) -> bytes:
    """Inverse of a page token: hexadecimal digits of the Base64 text of the encryption."""
    return decrypt_string(hex_decode(token))


def url_escape(text: bytes) -> bytes:
    out = bytearray()
    for byte in text:
        if byte == 0x2B:
            out += b"%2B"
        elif byte == 0x20:
            out.append(byte)
        elif byte < 0x21 or byte > 0x7E or byte == 0x26:
            out += b"%%%02x" % byte
        else:
            out.append(byte)
    return bytes(out)


def url_unescape(text: bytes) -> bytes:
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] == 0x25 and _is_hex(text[i + 1:i + 3]):
            out.append(int(text[i + 1:i + 3], 16))
            i += 3
        else:
            out.append(text[i])
            i += 1
    return bytes(out)


def _is_hex(pair: bytes) -> bool:
    return len(pair) == 2 and all(chr(c) in "0123456789abcdefABCDEF" for c in pair)


# Session keys: the two simulators run apart, so a key proves itself: 16 hexadecimal digits of nonce, then
# the first 16 digits of an HMAC over the nonce and the account name under a secret both simulators know.
def make_session_key(secret: str, account: bytes) -> str:
    nonce = os.urandom(8).hex().upper()
    return nonce + _key_mac(secret, nonce, account)


def check_session_key(secret: str, key: str, account: bytes) -> bool:
    if len(key) != 32:
        return False
    return hmac.compare_digest(key[16:].upper(), _key_mac(secret, key[:16].upper(), account))


def _key_mac(secret: str, nonce: str, account: bytes) -> str:
    mac = hmac.new(secret.encode("utf-8"), nonce.encode("ascii") + b"|" + account, hashlib.md5)
    return mac.hexdigest()[:16].upper()
