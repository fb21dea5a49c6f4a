#!/usr/bin/python3
"""Self-test of the quote-source simulator: a real process on a free loopback port, driven by the
independent client of simclient.py and by its control channel."""
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simclient import Control, QuoteClient, Simulator, cstr, field, frame, packet  # noqa: E402

WEB = "http://127.0.0.1:1/"
SH_NODE = b"Root\\SH\\HQ\\000001.RPT"
SZ_NODE = b"Root\\SZ\\HQ\\399001.RPT"


def records(payload: bytes, size: int) -> list:
    assert len(payload) % size == 0, "payload of %d bytes is not a multiple of %d" % (len(payload), size)
    return [payload[i:i + size] for i in range(0, len(payload), size)]


def index_latest(payload: bytes, code: bytes) -> float:
    for record in records(payload, 71):
        if cstr(record[:23], 13) == code:
            return struct.unpack_from("<f", record, 39)[0]
    raise AssertionError("no record %r" % code)


class QuoteSourceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.config = os.path.join(cls.folder.name, "config.xml")
        cls.sim = Simulator("quote_source.py", "--web-url", WEB, "--write-config", cls.config)
        cls.port = cls.sim.ports["port"]
        cls.control = Control(cls.sim.ports["control"])

    @classmethod
    def tearDownClass(cls):
        cls.control.close()
        cls.sim.stop()
        cls.folder.cleanup()

    def setUp(self):
        self.assertEqual(self.control("wait-idle"), "OK", "the connections of the last test have ended")
        self.assertEqual(self.control("reset"), "OK")
        self.assertEqual(self.control("clear"), "OK")
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()

    def connect(self) -> QuoteClient:
        client = QuoteClient(self.port)
        self.clients.append(client)
        self.control.json("wait connect %d 5" % len(self.clients))
        return client

    def login(self, user: bytes = b"demo", password: bytes = b"demo123"):
        client = self.connect()
        client.login(user, password)
        reply = client.receive()
        self.assertEqual((reply.type, reply.int32(12)), (11, 1))
        return client, reply

    def test_configuration_request_then_login(self):
        client = self.connect()
        client.request_node(b"Root\\System\\Config.xml|1,1,0,5")
        config = client.receive()
        self.assertEqual((config.type, config.node), (102, b"Root\\System\\Config.xml"))
        self.assertFalse(config.stored, "a long text goes out as a zlib block")
        text = config.node_payload.decode("gbk")
        self.assertIn("<Settings>", text)
        self.assertIn('<Item Port="%d">127.0.0.1</Item>' % self.port, text)
        self.assertIn("<Domain>%s</Domain>" % WEB, text)
        self.assertNotIn("{{", text)
        with open(self.config, "rb") as f:
            self.assertEqual(f.read(), config.node_payload, "--write-config writes the served text")

        client.login(b"demo", b"demo123")
        reply = client.receive()
        self.assertEqual((reply.type, reply.int32(12)), (11, 1))
        key = reply.data[16:66]
        self.assertEqual(len(cstr(key, 0)), 32)
        self.assertEqual(key[32:], bytes(18), "the key field is zero-filled after its NUL")
        self.assertEqual(cstr(reply.data, 66), b"demo")

        request = self.control.json("wait node_request")
        self.assertEqual((request["block"], request["errors"], request["answer"]), ("zlib", [], "config"))
        self.assertLess(request["frame_length"], 70 + 13)
        login = self.control.json("wait login")
        self.assertEqual((login["user"], login["password"], login["version"]), ("demo", "demo123", "1,1,0,5"))
        self.assertEqual((login["errors"], login["verdict"]), ([], "accepted"))
        self.assertEqual(login["session_key"], cstr(key, 0).decode())

    def test_login_replies(self):
        cases = [  # name, control command, user, password, result, text at 16 (reason or key length), account
            ("wrong password", None, "demo", "nope", 0, "用户名或密码错误", ""),
            ("unknown user", None, "nobody", "demo123", 0, "用户名或密码错误", ""),
            ("refused without reason", "next-login refuse", "demo", "demo123", 0, "", ""),
            ("refused with reason", "next-login refuse 账号已过期", "demo", "demo123", 0, "账号已过期", ""),
            ("key of 31 characters", "next-login badkey 31", "demo", "demo123", 1, 31, "demo"),
            ("key of 33 characters", "next-login badkey 33", "demo", "demo123", 1, 33, "demo"),
            ("GBK user name", None, "张三", "zs8888", 1, 32, "张三"),
            ("password needing escapes", None, "tricky", "p&ss #1+%", 1, 32, "Tricky Trader"),
            ("guest", None, "~001A2B3C4D5E~", "", 1, 32, "~001A2B3C4D5E~"),
            ("forced accept", "next-login accept", "nobody", "x", 1, 32, "nobody"),
        ]
        for name, command, user, password, result, text, account in cases:
            with self.subTest(name):
                if command:
                    self.assertEqual(self.control(command), "OK")
                client = self.connect()
                client.login(user.encode("gbk"), password.encode("gbk"))
                reply = client.receive()
                self.assertEqual((reply.type, reply.int32(12)), (11, result))
                got = cstr(reply.data[:66], 16)
                if result:
                    self.assertEqual(len(got), text)
                    self.assertEqual(cstr(reply.data, 66).decode("gbk"), account)
                else:
                    self.assertEqual(got.decode("gbk"), text)
                client.close()

    def test_guests_can_be_refused_and_logins_ignored(self):
        self.control("guests off")
        client = self.connect()
        client.login(b"~PC-010000000~", b"")
        reply = client.receive()
        self.assertEqual((reply.int32(12), cstr(reply.data, 16).decode("gbk")), (0, "不允许匿名登录"))
        self.control("next-login silent")
        client.login(b"demo", b"demo123")
        self.assertIsNone(client.receive(0.4))
        self.assertEqual(self.control.json("wait login 2")["verdict"], "silent")

    def test_guest_signoff_replies(self):
        client, _ = self.login(b"~001A2B3C4D5E~", b"")
        for command, flag, name in [(None, 0, ""), ("signoff-reply 1 新用户", 1, "新用户")]:
            if command:
                self.assertEqual(self.control(command), "OK")
            client.send(16, field(b"~001A2B3C4D5E~", 40))
            reply = client.receive()
            self.assertEqual((reply.type, reply.int32(12), cstr(reply.data, 16).decode("gbk")), (16, flag, name))
        record = self.control.json("wait signoff")
        self.assertEqual((record["user"], record["errors"]), ("~001A2B3C4D5E~", []))

    def test_heartbeat_echo_and_silence(self):
        client = self.connect()
        client.send(1, stored=True)
        echo = client.receive()
        self.assertEqual((echo.type, echo.length, echo.stored), (1, 12, True))
        record = self.control.json("wait heartbeat")
        self.assertEqual((record["block"], record["frame_length"], record["echoed"]), ("stored", 25, True))
        self.control("echo off")
        client.send(1, stored=True)
        self.assertIsNone(client.receive(0.4))
        self.assertFalse(self.control.json("wait heartbeat 2")["echoed"])

    def test_index_reports(self):
        client, _ = self.login()
        client.request_node(SH_NODE)
        sh, sz = client.receive(), client.receive()
        self.assertEqual((sh.node, sz.node), (SH_NODE, SZ_NODE))
        sh_records, sz_records = records(sh.node_payload, 71), records(sz.node_payload, 71)
        self.assertEqual(cstr(sh_records[0][:23], 13), b"600000", "a stock comes before the index")
        self.assertEqual(cstr(sz_records[0][:23], 13), b"000001", "the SZ file holds a stock named 000001")
        for record in sh_records + sz_records:
            self.assertNotEqual(record[:8], bytes(8), "every record has a stamp")
        self.assertTrue(100 <= index_latest(sh.node_payload, b"000001") <= 20000)
        self.assertTrue(100 <= index_latest(sz.node_payload, b"399001") <= 30000)

        self.assertEqual(self.control("report SH 99.99"), "OK 1")
        pushed = client.receive()
        self.assertEqual(pushed.node, SH_NODE)
        self.assertAlmostEqual(index_latest(pushed.node_payload, b"000001"), 99.99, places=3)
        self.assertEqual(self.control("report both"), "OK 1")
        self.assertEqual([client.receive().node, client.receive().node], [SH_NODE, SZ_NODE])

    def test_periodic_reports_reach_logged_in_clients(self):
        idle = self.connect()
        client, _ = self.login()
        self.control("report-interval 0.1")
        nodes = {client.receive(2).node for _ in range(4)}
        self.control("report-interval 0")
        self.assertEqual(nodes, {SH_NODE, SZ_NODE})
        self.assertIsNone(idle.receive(0.2), "a connection without login gets no reports")

    def test_pushed_nodes_and_notices(self):
        client, _ = self.login()
        popmsg = "<PopMsg><Item><Title>标题</Title><Content>内容@#$第二行</Content></Item></PopMsg>"
        cases = [  # command, type, node name or None, check of the payload
            ("message", 102, b"Root\\Message\\PopMsg.MSG", lambda p: "<PopMsg>" in p.decode("gbk")),
            ("message alerts.xml", 102, b"Root\\Message\\PopMsg.MSG",
             lambda p: WEB + "Track/Detail.aspx" in p.decode("gbk") and "{{" not in p.decode("gbk")),
            ("message-xml " + popmsg, 102, b"Root\\Message\\PopMsg.MSG", lambda p: p == popmsg.encode("gbk")),
            ("codes SH", 102, b"Root\\SH\\SH.COD",
             lambda p: cstr(records(p, 34)[0], 0) == b"600000" and cstr(p[:30], 10) == "浦发银行".encode("gbk")),
            ("quotes SZ", 102, b"Root\\SZ\\HQ\\Quote.SRPT",
             lambda p: len(p) % 5 == 0 and p[:5] == b"C" + struct.pack("<i", 1)),
            ("config", 102, b"Root\\System\\Config.xml", lambda p: b"<Settings>" in p),
            ("node Root\\SH\\X.RPT 0102", 102, b"Root\\SH\\X.RPT", lambda p: p == b"\x01\x02"),
        ]
        for command, data_type, node, check in cases:
            with self.subTest(command[:20]):
                self.assertEqual(self.control(command), "OK 1")
                got = client.receive()
                self.assertEqual((got.type, got.node), (data_type, node))
                self.assertTrue(check(got.node_payload))
        texts = [("kick", 15, "您的账号已在其他地方登录"), ("kick 服务器维护", 15, "服务器维护"),
                 ("invalid-node Root\\SH\\Nothing.RPT", 101, "Root\\SH\\Nothing.RPT")]
        for command, data_type, text in texts:
            with self.subTest(command):
                self.assertEqual(self.control(command), "OK 1")
                got = client.receive()
                self.assertEqual((got.type, cstr(got.data, 12).decode("gbk")), (data_type, text))
        self.assertEqual(self.control("packet 12 0a0b"), "OK 1")
        got = client.receive()
        self.assertEqual((got.type, got.data[12:]), (12, b"\x0a\x0b"))

    def test_block_forms_and_delivery(self):
        client, _ = self.login()
        self.control("report SH")
        self.assertFalse(client.receive().stored)
        self.control("blocks stored")
        self.control("report SH")
        self.assertTrue(client.receive().stored)
        self.control("blocks auto")
        self.control("chunk 7 1")
        self.control("report both")
        self.assertEqual([client.receive().node, client.receive().node], [SH_NODE, SZ_NODE])
        self.control("chunk 0")
        self.assertEqual(self.control("raw " + (frame(packet(1)) * 2).hex()), "OK 1")
        self.assertEqual([client.receive().type, client.receive().type], [1, 1])

    def test_faults_in_client_packets_are_recorded(self):
        good_login = (field(b"demo", 40) + field(b"x", 64) + bytes(4) + bytes(32) + bytes(15) + bytes(4)
                      + field(b"1,1,0,5", 20))
        bad_zlib = struct.pack("<ii", 4, 12) + b"\x78\x9c\x00\x00" + b"\0"
        cases = [  # name, bytes sent, record kind, text expected in its errors or error
            ("short login", frame(packet(11, good_login[:-1])), "login", "expected 191"),
            ("bytes after a NUL", frame(packet(11, b"demo\0x" + good_login[6:])), "login", "after its NUL"),
            ("wrong version", frame(packet(11, good_login[:159] + field(b"1,1,0,6", 20))), "login", "1,1,0,6"),
            ("bad PacketMark", frame(struct.pack("<iii", 12, 7, 1)), "heartbeat", "PacketMark is 7"),
            ("PacketLength differs", frame(struct.pack("<iii", 13, 1, 1)), "heartbeat", "differs"),
            ("long node request", frame(packet(102, field(b"Root", 50) + bytes(9))), "node_request", "expected 70"),
            ("zlib that fails", struct.pack("<i", len(bad_zlib)) + bad_zlib, "bad_block", "does not unpack"),
            ("pad byte", frame(packet(1))[:-1] + b"\x05", "heartbeat", "pad byte"),
            ("short packet", frame(b"\x08\0\0\0\1\0\0\0"), "bad_block", "shorter than 12"),
            ("unknown type", frame(packet(42, b"\x01")), "unknown", ""),
        ]
        self.control("echo off")
        client = self.connect()
        for name, data, kind, text in cases:
            with self.subTest(name):
                self.control("clear")
                client.sock.sendall(data)
                record = self.control.json("wait %s 1 3" % kind)
                self.assertIn(text, " ".join(record.get("errors", [])) + record.get("error", ""))
        self.control("echo on")
        client.send(1)
        replies = []
        while not replies or replies[-1] != 1:  # the bad logins and the node request were answered too
            replies.append(client.receive().type)
        self.assertEqual(replies, [11, 11, 11, 101, 1], "the connection survives bad packets")

        client.sock.sendall(struct.pack("<i", 5) + bytes(5))
        self.assertIn("BlockLength 5", self.control.json("wait corrupt")["error"])
        with self.assertRaises(EOFError):
            client.receive()

    def test_configuration_modes(self):
        client = self.connect()
        self.control("config-mode never")
        client.request_node(b"Root\\System\\Config.xml|1,1,0,5")
        self.assertIsNone(client.receive(0.4))
        self.control("config-mode xmlerr")
        client.request_node(b"Root\\System\\Config.xml|1,1,0,5")
        self.assertIn(b"XmlErr", client.receive().node)
        self.assertTrue(self.control("config-mode sideways").startswith("ERR"))

    def test_drop_and_reconnect(self):
        for mode, error in [("", EOFError), ("reset", ConnectionResetError)]:
            with self.subTest(mode or "close"):
                self.control("clear")
                self.tearDown()
                self.clients = []
                client = self.connect()
                self.assertEqual(self.control(("drop " + mode).strip()), "OK 1")
                with self.assertRaises(error):
                    client.receive()
                self.assertEqual(self.control.json("wait close")["by"], "server")
                again = self.connect()
                again.send(1)
                self.assertEqual(again.receive().type, 1)
                again.close()
                self.control.json("wait close 2")

    def test_listening_can_pause(self):
        self.assertEqual(self.control("listen off"), "OK")
        with self.assertRaises(ConnectionRefusedError):
            QuoteClient(self.port)
        self.assertEqual(self.control("listen on"), "OK")
        client = self.connect()
        client.send(1)
        self.assertEqual(client.receive().type, 1)

    def test_control_channel(self):
        client, _ = self.login()
        status = self.control.json("status")
        self.assertEqual([(c["user"], c["logged_in"]) for c in status["clients"]], [("demo", True)])
        self.assertEqual(self.control("wait signoff 1 0.1"), "ERR timeout")
        self.assertTrue(self.control("frobnicate").startswith("ERR"))
        self.assertTrue(self.control("report XX").startswith("ERR"))
        kinds = [r["kind"] for r in self.control.json("received")]
        self.assertEqual(kinds, ["connect", "login"])
        client.close()
        self.control.json("wait close")
        self.assertEqual(self.control("kick"), "ERR no client connected")


if __name__ == "__main__":
    unittest.main()
