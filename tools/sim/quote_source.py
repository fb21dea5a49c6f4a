#!/usr/bin/python3
"""Quote-source simulator: the server end of the client's TCP connection, on loopback.

It answers the configuration request, logins (decrypting the password), heartbeats, index report requests
and guest sign-offs, and on command from its control channel pushes index reports, pop-up documents, code
lists, quote streams, configurations and disconnect notices, or misbehaves (no echo, dropped connection,
refused login, no configuration). docs/simulators.md describes the options and the control channel.
"""
import argparse
import json
import os
import random
import socket
import socketserver
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simlib import common, crypto, wire  # noqa: E402
from simlib.wire import gbk, show  # noqa: E402

DEFAULT_KICK = "您的账号已在其他地方登录"
DEFAULT_REFUSAL = "用户名或密码错误"
BAD_PASSWORD = "密码格式错误"
NO_GUESTS = "不允许匿名登录"
CONFIG_NODE = b"Root\\System\\Config.xml"
XMLERR_NODE = b"Root\\System\\XmlErr"
MESSAGE_NODE = b"Root\\Message\\PopMsg.MSG"
CODE_NODES = {"SH": b"Root\\SH\\SH.COD", "SZ": b"Root\\SZ\\SZ.COD"}
QUOTE_NODES = {"SH": b"Root\\SH\\HQ\\Quote.SRPT", "SZ": b"Root\\SZ\\HQ\\Quote.SRPT"}
LOGIN_LENGTH = 191
CLIENT_VERSION = b"1,1,0,5"


def log(line: str) -> None:
    common.log("[quote]", line)


def local_stamp() -> tuple:
    t = time.localtime()
    return t.tm_year * 10000 + t.tm_mon * 100 + t.tm_mday, t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec


class IndexFeed:
    """The two markets' report files; each report moves the values a little unless told the latest value."""

    def __init__(self, path: str, seed: int):
        with open(path, encoding="utf-8") as f:
            self.markets = json.load(f)
        self.rng = random.Random(seed)
        self.lock = threading.Lock()
        for market in self.markets.values():
            for item in [market] + market["others"]:
                item.setdefault("open", item["latest"])
                item.setdefault("high", max(item["latest"], item["prev_close"]))
                item.setdefault("low", min(item["latest"], item["prev_close"]))

    def node_names(self) -> dict:
        return {gbk(m["node"]).upper(): key for key, m in self.markets.items()}

    def report(self, market: str, latest=None) -> tuple:
        """(node name, payload, latest value) of one market's report file."""
        with self.lock:
            index = self.markets[market]
            for item in index["others"]:
                self._move(item, None)
            self._move(index, latest)
            stamp = local_stamp()
            records = [self._record(stamp, market, item) for item in index["others"] + [index]]
            return gbk(index["node"]), b"".join(records), index["latest"]

    def _move(self, item: dict, latest) -> None:
        if latest is None:
            prev = item["prev_close"]
            latest = item["latest"] + prev * self.rng.uniform(-0.002, 0.002)
            latest = round(min(max(latest, prev * 0.9), prev * 1.1), 2)
        item["latest"] = latest
        item["high"] = max(item["high"], latest)
        item["low"] = min(item["low"], latest)
        item["volume"] += self.rng.randint(1, 1000) * 100
        item["amount"] += self.rng.randint(1, 1000) * 100 * latest

    @staticmethod
    def _record(stamp: tuple, market: str, item: dict) -> bytes:
        return wire.index_record(stamp, gbk(market), gbk(item["code"]), item["prev_close"], item["open"],
                                 item["high"], item["low"], item["latest"], item["volume"], item["amount"],
                                 gbk(item["name"]))


def read_codes(path: str) -> list:
    codes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2 and fields[0]:
                codes.append((fields[0], fields[1], int(fields[2]) if len(fields) > 2 else 0))
    return codes


class Client:
    """One connection from the client; its reader thread handles every packet as it arrives."""

    def __init__(self, server: "QuoteSource", sock: socket.socket, number: int):
        self.server = server
        self.sock = sock
        self.number = number
        self.peer = "%s:%d" % sock.getpeername()
        self.send_lock = threading.Lock()
        self.logged_in = False
        self.user = b""
        self.account = b""
        self.closed = False
        self.closed_by_server = False

    def describe(self) -> dict:
        return {"client": self.number, "peer": self.peer, "logged_in": self.logged_in, "user": show(self.user),
                "account": show(self.account)}

    def run(self) -> None:
        reader = wire.FrameReader()
        corrupt = False
        while not corrupt:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                break
            try:
                blocks = reader.feed(data)
            except wire.WireError as error:
                self.record("corrupt", error=str(error))
                self.close()
                corrupt = True
                blocks = []
            for block in blocks:
                self.handle_block(block)
        if reader.pending() and not corrupt:
            self.record("partial_frame", bytes=reader.pending())
        self.closed = True
        self.server.forget(self)
        self.record("close", by="server" if self.closed_by_server else "client")
        try:
            self.sock.close()
        except OSError:
            pass

    def record(self, kind: str, **fields) -> dict:
        record = {"kind": kind, "client": self.number}
        record.update(fields)
        self.server.recorder.add(record)
        log("client %d %s %s" % (self.number, kind, json.dumps(fields, ensure_ascii=False)))
        return record

    def handle_block(self, block: bytes) -> None:
        errors = []
        try:
            packet, form = wire.unpack_block(block, errors)
        except wire.WireError as error:
            self.record("bad_block", error=str(error), block_length=len(block))
            return
        if len(packet) < 12:
            self.record("bad_block", error="packet of %d bytes is shorter than 12" % len(packet),
                        block_length=len(block))
            return
        length, mark, data_type = wire.HEADER.unpack_from(packet, 0)
        if length != len(packet):
            errors.append("PacketLength %d differs from the unpacked length %d" % (length, len(packet)))
        if mark != 1:
            errors.append("PacketMark is %d, not 1" % mark)
        base = {"type": data_type, "length": len(packet), "block": form, "frame_length": len(block) + 4}
        handler = {wire.HEARTBEAT: self.on_heartbeat, wire.LOGIN: self.on_login,
                   wire.GUEST_SIGNOFF: self.on_signoff, wire.POPUP_CLOSED: self.on_popup_closed,
                   wire.NODE: self.on_node_request}.get(data_type)
        if handler is None:
            base["errors"] = errors
            self.record("unknown", payload=packet[12:].hex(), **base)
            return
        handler(packet, base, errors)

    @staticmethod
    def check_length(packet: bytes, expected: int, errors: list) -> bytes:
        if len(packet) != expected:
            errors.append("packet is %d bytes, expected %d" % (len(packet), expected))
        return packet + bytes(max(0, expected - len(packet)))

    def on_heartbeat(self, packet: bytes, base: dict, errors: list) -> None:
        self.check_length(packet, 12, errors)
        echo = self.server.settings["echo"]
        self.record("heartbeat", echoed=echo, errors=errors, **base)
        if echo:
            self.send_packets([wire.build_packet(wire.HEARTBEAT)])

    def on_login(self, packet: bytes, base: dict, errors: list) -> None:
        p = self.check_length(packet, LOGIN_LENGTH, errors)
        user = wire.read_field(p, 12, 40, "user name", errors)
        password_text = wire.read_field(p, 52, 64, "password", errors)
        build = wire.read_int32(p, 116)
        zbinfo = wire.read_field(p, 120, 32, "ZbInfoText", errors)
        if len(zbinfo) > 12:
            errors.append("ZbInfoText has %d bytes, more than 12" % len(zbinfo))
        if any(p[152:167]):
            errors.append("the empty 15-byte field at 152 is not all zero")
        unnamed = wire.read_int32(p, 167)
        if unnamed != 0:
            errors.append("the int32 at 167 is %d, not 0" % unnamed)
        version = wire.read_field(p, 171, 20, "ClientVersionText", errors)
        if version != CLIENT_VERSION:
            errors.append("ClientVersionText is %r, not 1,1,0,5" % show(version))
        password = None
        password_error = ""
        try:
            password = crypto.decrypt_string(password_text)
        except crypto.CipherError as error:
            password_error = str(error)
        reply, verdict, account, key = self.server.decide_login(user, password)
        self.record("login", user=show(user), user_hex=user.hex(), password_text=show(password_text),
                    password=None if password is None else show(password), password_error=password_error,
                    build=build, zbinfo=show(zbinfo), version=show(version), verdict=verdict,
                    account=show(account), session_key=key, errors=errors, **base)
        if verdict.startswith("accepted"):
            self.logged_in, self.user, self.account = True, user, account
        else:
            self.logged_in = False
        if reply is not None:
            self.send_packets([reply])
        if self.logged_in and self.server.welcome_message is not None:
            self.send_packets([wire.node_packet(MESSAGE_NODE, self.server.welcome_message)])

    def on_signoff(self, packet: bytes, base: dict, errors: list) -> None:
        p = self.check_length(packet, 52, errors)
        user = wire.read_field(p, 12, 40, "user name", errors)
        flag, name = self.server.settings["signoff_reply"]
        self.record("signoff", user=show(user), reply_flag=flag, reply_name=show(name), errors=errors, **base)
        self.send_packets([wire.signoff_reply(flag, name)])

    def on_popup_closed(self, packet: bytes, base: dict, errors: list) -> None:
        p = self.check_length(packet, 60, errors)
        first = wire.read_field(p, 12, 24, "first text", errors)
        second = wire.read_field(p, 36, 24, "second text", errors)
        self.record("popup_closed", first=show(first), second=show(second), errors=errors, **base)

    def on_node_request(self, packet: bytes, base: dict, errors: list) -> None:
        p = self.check_length(packet, 70, errors)
        name = wire.read_field(p, 12, 50, "NodeName", errors)
        if any(p[62:70]):
            errors.append("the reserved 8 bytes at 62 are not zero")
        replies, answer = self.server.answer_node(name)
        self.record("node_request", node=show(name), answer=answer, errors=errors, **base)
        if replies:
            self.send_packets(replies)

    def send_packets(self, packets: list) -> bool:
        mode = self.server.settings["blocks"]
        return self.send_raw(b"".join(wire.frame_packet(p, mode) for p in packets))

    def send_raw(self, data: bytes) -> bool:
        size, pause = self.server.settings["chunk"]
        with self.send_lock:
            try:
                if size <= 0:
                    self.sock.sendall(data)
                else:
                    for start in range(0, len(data), size):
                        self.sock.sendall(data[start:start + size])
                        time.sleep(pause / 1000.0)
                return True
            except OSError as error:
                log("client %d send failed: %s" % (self.number, error))
                return False

    def close(self, reset: bool = False) -> None:
        """Ends the connection with FIN, or with RST when reset; the reader thread then closes the socket."""
        self.closed_by_server = True
        try:
            if reset:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.sock.shutdown(socket.SHUT_RD)
            else:
                self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class QuoteSource:
    def __init__(self, options):
        self.options = options
        self.recorder = common.Recorder()
        self.accounts = common.Accounts.from_options(options)
        self.feed = IndexFeed(options.index, options.seed)
        self.rng = random.Random(options.seed + 1)
        self.lock = threading.Lock()
        self.clients = {}
        self.next_number = 1
        self.next_login = None
        self.stop = threading.Event()
        self.report_wakeup = threading.Event()
        self.initial_settings = {"echo": True, "config": options.config_mode, "guests": not options.no_guests,
                                 "blocks": options.blocks, "chunk": (0, 0), "signoff_reply": (0, b""),
                                 "report_interval": options.report_interval, "pair_reports": True}
        self.settings = dict(self.initial_settings)
        self.listener = None
        self.port = options.port
        self.open_listener()
        self.values = {"QUOTE_HOST": options.advertise_host, "QUOTE_PORT": self.port,
                       "WEB": options.web_url, "BG_VERSION": options.bg_version}
        self.config_path = options.config
        self.welcome_message = self.load_document(options.welcome_message) if options.welcome_message else None

    # --- documents ------------------------------------------------------------------------------------

    def load_document(self, path: str) -> bytes:
        """A UTF-8 text file with placeholders, as the GBK bytes the client receives."""
        with open(path, encoding="utf-8") as f:
            return gbk(common.substitute(f.read(), self.values))

    def config_text(self, path=None) -> bytes:
        return self.load_document(path or self.config_path)

    # --- answers to the client ------------------------------------------------------------------------

    def decide_login(self, user: bytes, password) -> tuple:
        """(reply packet or None, verdict, account name, session key)."""
        with self.lock:
            override, self.next_login = self.next_login, None
        account = self.accounts.by_user.get(user, (None, user))[1]
        if override is not None:
            action, argument = override
            if action == "silent":
                return None, "silent", b"", ""
            if action == "refuse":
                return wire.login_refused(gbk(argument)), "refused: " + argument, b"", ""
            key = crypto.make_session_key(self.options.secret, account)
            if action == "badkey":
                key = (key * 3)[:int(argument)]
            return wire.login_accepted(key.encode("ascii"), account), "accepted (forced)", account, key
        if common.is_guest(user):
            if not self.settings["guests"]:
                return wire.login_refused(gbk(NO_GUESTS)), "refused: " + NO_GUESTS, b"", ""
        elif password is None:
            return wire.login_refused(gbk(BAD_PASSWORD)), "refused: " + BAD_PASSWORD, b"", ""
        elif self.accounts.by_user.get(user, (None,))[0] != password:
            return wire.login_refused(gbk(DEFAULT_REFUSAL)), "refused: " + DEFAULT_REFUSAL, b"", ""
        key = crypto.make_session_key(self.options.secret, account)
        return wire.login_accepted(key.encode("ascii"), account), "accepted", account, key

    def answer_node(self, name: bytes) -> tuple:
        """(packets, description) answering a node request."""
        base = name.split(b"|", 1)[0]
        if base.upper() == CONFIG_NODE.upper():
            mode = self.settings["config"]
            if mode == "never":
                return [], "ignored"
            if mode == "xmlerr":
                return [wire.node_packet(XMLERR_NODE, b"")], "XmlErr"
            return [wire.node_packet(CONFIG_NODE, self.config_text())], "config"
        market = self.feed.node_names().get(base.upper())
        if market is not None:
            markets = [market]
            if self.settings["pair_reports"]:
                markets += [m for m in sorted(self.feed.markets) if m != market]
            return [self.report_packet(m) for m in markets], "report " + "+".join(markets)
        for market, node in CODE_NODES.items():
            if base.upper() == node.upper():
                return [self.codes_packet(market)], "codes " + market
        return [wire.text_packet(wire.INVALID_NODE, name)], "invalid node"

    def report_packet(self, market: str, latest=None) -> bytes:
        name, payload, value = self.feed.report(market, latest)
        log("report %s %.2f" % (market, value))
        return wire.node_packet(name, payload)

    def codes_packet(self, market: str, path=None) -> bytes:
        path = path or os.path.join(common.DATA_DIR, "codes_%s.txt" % market.lower())
        records = [wire.code_record(gbk(code), gbk(name), attribute) for code, name, attribute in read_codes(path)]
        return wire.node_packet(CODE_NODES[market], b"".join(records))

    def quotes_packet(self, market: str, path=None) -> bytes:
        path = path or os.path.join(common.DATA_DIR, "codes_%s.txt" % market.lower())
        quotes = []
        for code, _name, attribute in read_codes(path):
            if attribute == 0:
                continue
            last = round(self.rng.uniform(5, 200), 2)
            quotes.append({"code": int(code), "L": last, "O": last, "H": round(last * 1.02, 2),
                           "D": round(last * 0.98, 2), "N": round(last * self.rng.uniform(0.97, 1.03), 2),
                           "A": round(last * 1e6, 2), "B": round(last * 0.999, 2), "S": round(last * 1.001, 2),
                           "V": self.rng.randint(10000, 9000000)})
        return wire.node_packet(QUOTE_NODES[market], wire.quote_stream(quotes))

    # --- connections ----------------------------------------------------------------------------------

    def open_listener(self) -> socket.socket:
        """Listens on the port: the chosen one at first, the same one again after `listen off`."""
        listener = socket.create_server((self.options.host, self.port))
        self.port = listener.getsockname()[1]
        with self.lock:
            self.listener = listener
        return listener

    def serve(self) -> None:
        """Starts accepting connections and the periodic reports."""
        threading.Thread(target=self.accept_loop, args=(self.listener,), daemon=True).start()
        threading.Thread(target=self.report_loop, daemon=True).start()

    def start_listening(self) -> None:
        threading.Thread(target=self.accept_loop, args=(self.open_listener(),), daemon=True).start()

    def stop_listening(self) -> None:
        with self.lock:
            listener, self.listener = self.listener, None
        if listener is not None:
            try:
                listener.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread
            except OSError:
                pass
            listener.close()

    def accept_loop(self, listener: socket.socket) -> None:
        while not self.stop.is_set():
            try:
                sock, _ = listener.accept()
            except OSError:
                break
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                client = Client(self, sock, self.next_number)
                self.next_number += 1
                self.clients[client.number] = client
            client.record("connect", peer=client.peer)
            threading.Thread(target=client.run, daemon=True).start()

    def forget(self, client: Client) -> None:
        with self.lock:
            self.clients.pop(client.number, None)

    def connected(self, logged_in_only: bool = False) -> list:
        with self.lock:
            return [c for c in self.clients.values() if c.logged_in or not logged_in_only]

    def push(self, packets: list, logged_in_only: bool = False) -> str:
        clients = self.connected(logged_in_only)
        if not clients:
            return "ERR no client connected"
        sent = sum(1 for c in clients if c.send_packets(packets))
        return "OK %d" % sent

    def report_loop(self) -> None:
        while not self.stop.is_set():
            interval = self.settings["report_interval"]
            self.report_wakeup.wait(interval if interval > 0 else None)
            self.report_wakeup.clear()
            interval = self.settings["report_interval"]
            if self.stop.is_set() or interval <= 0:
                continue
            clients = self.connected(logged_in_only=True)
            if clients:
                packets = [self.report_packet(m) for m in sorted(self.feed.markets)]
                for client in clients:
                    client.send_packets(packets)

    def shutdown(self) -> None:
        self.stop.set()
        self.report_wakeup.set()
        self.stop_listening()
        for client in self.connected():
            client.close()

    # --- control channel ------------------------------------------------------------------------------

    def command(self, line: str) -> str:
        word, _, rest = line.strip().partition(" ")
        handler = getattr(self, "cmd_" + word.replace("-", "_"), None)
        if not word or handler is None:
            return "ERR unknown command %r" % word
        try:
            return handler(rest.strip())
        except (ValueError, KeyError, IndexError, OSError, crypto.CipherError) as error:
            return "ERR %s" % error

    @staticmethod
    def _kind_matcher(kind: str):
        return lambda r: kind in ("", "any") or r["kind"] == kind

    def cmd_status(self, _rest: str) -> str:
        settings = dict(self.settings)
        settings["signoff_reply"] = [settings["signoff_reply"][0], show(settings["signoff_reply"][1])]
        state = {"port": self.port, "clients": [c.describe() for c in self.connected()],
                 "settings": settings, "next_login": self.next_login}
        return "OK " + json.dumps(state, ensure_ascii=False)

    def cmd_received(self, rest: str) -> str:
        return "OK " + json.dumps(self.recorder.select(self._kind_matcher(rest)), ensure_ascii=False)

    def cmd_clear(self, _rest: str) -> str:
        self.recorder.clear()
        return "OK"

    def cmd_wait(self, rest: str) -> str:
        args = rest.split()
        kind = args[0] if args else "any"
        count = int(args[1]) if len(args) > 1 else 1
        timeout = float(args[2]) if len(args) > 2 else 5.0
        found = self.recorder.wait(self._kind_matcher(kind), count, timeout)
        return "ERR timeout" if found is None else "OK " + json.dumps(found, ensure_ascii=False)

    def cmd_wait_idle(self, rest: str) -> str:
        idle = self.recorder.wait_until(lambda: not self.connected(), float(rest or "5"))
        return "OK" if idle else "ERR timeout"

    def cmd_report(self, rest: str) -> str:
        args = rest.split()
        which = args[0].upper() if args else "BOTH"
        latest = float(args[1]) if len(args) > 1 else None
        markets = sorted(self.feed.markets) if which == "BOTH" else [which]
        for market in markets:
            if market not in self.feed.markets:
                raise ValueError("no market %s" % market)
        return self.push([self.report_packet(m, latest) for m in markets])

    def cmd_report_interval(self, rest: str) -> str:
        self.settings["report_interval"] = float(rest)
        self.report_wakeup.set()
        return "OK"

    def cmd_pair_reports(self, rest: str) -> str:
        self.settings["pair_reports"] = self._on_off(rest)
        return "OK"

    def cmd_message(self, rest: str) -> str:
        path = rest or os.path.join(common.DATA_DIR, "messages", "welcome.xml")
        if not os.path.isabs(path) and not os.path.exists(path):
            path = os.path.join(common.DATA_DIR, "messages", path)
        return self.push([wire.node_packet(MESSAGE_NODE, self.load_document(path))])

    def cmd_message_xml(self, rest: str) -> str:
        return self.push([wire.node_packet(MESSAGE_NODE, gbk(common.substitute(rest, self.values)))])

    def cmd_codes(self, rest: str) -> str:
        args = rest.split(maxsplit=1)
        return self.push([self.codes_packet(args[0].upper(), args[1] if len(args) > 1 else None)])

    def cmd_quotes(self, rest: str) -> str:
        args = rest.split(maxsplit=1)
        return self.push([self.quotes_packet(args[0].upper(), args[1] if len(args) > 1 else None)])

    def cmd_config(self, rest: str) -> str:
        return self.push([wire.node_packet(CONFIG_NODE, self.config_text(rest or None))])

    def cmd_config_mode(self, rest: str) -> str:
        if rest not in ("send", "never", "xmlerr"):
            raise ValueError("config-mode wants send, never or xmlerr")
        self.settings["config"] = rest
        return "OK"

    def cmd_node(self, rest: str) -> str:
        name, _, payload = rest.partition(" ")
        return self.push([wire.node_packet(gbk(name), bytes.fromhex(payload.strip()))])

    def cmd_invalid_node(self, rest: str) -> str:
        return self.push([wire.text_packet(wire.INVALID_NODE, gbk(rest))])

    def cmd_packet(self, rest: str) -> str:
        data_type, _, payload = rest.partition(" ")
        return self.push([wire.build_packet(int(data_type), bytes.fromhex(payload.strip()))])

    def cmd_raw(self, rest: str) -> str:
        data = bytes.fromhex(rest)
        clients = self.connected()
        if not clients:
            return "ERR no client connected"
        return "OK %d" % sum(1 for c in clients if c.send_raw(data))

    def cmd_kick(self, rest: str) -> str:
        return self.push([wire.text_packet(wire.DISCONNECT, gbk(rest or DEFAULT_KICK))])

    def cmd_echo(self, rest: str) -> str:
        self.settings["echo"] = self._on_off(rest)
        return "OK"

    def cmd_drop(self, rest: str) -> str:
        clients = self.connected()
        for client in clients:
            client.close(reset=(rest == "reset"))
        return "OK %d" % len(clients)

    def cmd_listen(self, rest: str) -> str:
        if self._on_off(rest):
            if self.listener is None:
                self.start_listening()
        else:
            self.stop_listening()
        return "OK"

    def cmd_next_login(self, rest: str) -> str:
        action, _, argument = rest.partition(" ")
        if action == "accept":
            self.next_login = ("accept", "")
        elif action == "refuse":
            self.next_login = ("refuse", argument)
        elif action == "badkey":
            self.next_login = ("badkey", str(int(argument)))
        elif action == "silent":
            self.next_login = ("silent", "")
        elif action == "normal":
            self.next_login = None
        else:
            raise ValueError("next-login wants accept, refuse [REASON], badkey LENGTH, silent or normal")
        return "OK"

    def cmd_guests(self, rest: str) -> str:
        self.settings["guests"] = self._on_off(rest)
        return "OK"

    def cmd_signoff_reply(self, rest: str) -> str:
        flag, _, name = rest.partition(" ")
        self.settings["signoff_reply"] = (int(flag), gbk(name))
        return "OK"

    def cmd_blocks(self, rest: str) -> str:
        if rest not in ("auto", "stored"):
            raise ValueError("blocks wants auto or stored")
        self.settings["blocks"] = rest
        return "OK"

    def cmd_chunk(self, rest: str) -> str:
        args = rest.split()
        self.settings["chunk"] = (int(args[0]), float(args[1]) if len(args) > 1 else 20.0)
        return "OK"

    def cmd_reset(self, _rest: str) -> str:
        if self.listener is None:
            self.start_listening()
        with self.lock:
            self.next_login = None
        self.settings.update(self.initial_settings)
        self.report_wakeup.set()
        return "OK"

    def cmd_quit(self, _rest: str) -> str:
        self.stop.set()
        return "OK"

    @staticmethod
    def _on_off(text: str) -> bool:
        if text not in ("on", "off"):
            raise ValueError("wants on or off")
        return text == "on"


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self) -> None:
        for raw in self.rfile:
            line = raw.decode("utf-8", "replace").strip()
            if not line:
                continue
            reply = self.server.source.command(line)
            log("control %s -> %s" % (line[:120], reply[:120]))
            self.wfile.write((reply + "\n").encode("utf-8"))
            self.wfile.flush()


class ControlServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Quote-source simulator (see docs/simulators.md).")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=0, help="quote-source port, 0 = any free port")
    parser.add_argument("--control-port", type=int, default=0, help="control channel port, 0 = any free port")
    parser.add_argument("--port-file", default="", help="write port=N and control=N lines here once listening")
    parser.add_argument("--advertise-host", default="127.0.0.1", help="host written into the configuration")
    parser.add_argument("--web-url", default="http://127.0.0.1:8080/",
                        help="web domain written into the configuration (ends with /)")
    parser.add_argument("--config", default=os.path.join(common.DATA_DIR, "config.xml"),
                        help="configuration template served as Root\\System\\Config.xml")
    parser.add_argument("--bg-version", default="2", help="background picture version in the served configuration")
    parser.add_argument("--config-mode", default="send", choices=["send", "never", "xmlerr"])
    parser.add_argument("--write-config", default="",
                        help="also write the served configuration to this file (a program folder's config.xml)")
    parser.add_argument("--accounts", default=os.path.join(common.DATA_DIR, "accounts.json"),
                        help="JSON accounts file ('' for none)")
    parser.add_argument("--account", action="append", help="USER:PASSWORD[:ACCOUNT], repeatable")
    parser.add_argument("--no-guests", action="store_true", help="refuse guest logins")
    parser.add_argument("--secret", default="quillon-sim", help="session key secret shared with the web site")
    parser.add_argument("--index", default=os.path.join(common.DATA_DIR, "index.json"), help="index values file")
    parser.add_argument("--report-interval", type=float, default=0.0,
                        help="push both index reports to logged-in clients every N seconds (0 = never)")
    parser.add_argument("--welcome-message", default="", help="pop-up document pushed after each accepted login")
    parser.add_argument("--blocks", default="auto", choices=["auto", "stored"])
    parser.add_argument("--seed", type=int, default=1, help="seed of the value drift")
    parser.add_argument("--exit-with-stdin", action="store_true", help="end when standard input closes")
    return parser.parse_args(argv)


def main(argv=None) -> int:
    options = parse_options(argv if argv is not None else sys.argv[1:])
    source = QuoteSource(options)
    control = ControlServer((options.host, options.control_port), ControlHandler)
    control.source = source
    if options.write_config:
        common.write_atomically(options.write_config, source.config_text())
    source.serve()
    threading.Thread(target=control.serve_forever, daemon=True).start()
    ports = {"port": source.port, "control": control.server_address[1]}
    log("listening on %s:%d, control on %d" % (options.host, source.port, ports["control"]))
    common.announce("quote_source", ports, options.port_file)
    common.run_until_stopped(source.stop, options.exit_with_stdin)
    source.shutdown()
    control.server_close()  # its serving thread is a daemon and ends with the process
    log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
