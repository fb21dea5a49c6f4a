#!/usr/bin/python3
"""Self-test of the web-site simulator: real processes on free loopback ports. Session keys come from a
login at the quote-source simulator, so the two simulators are checked to agree on them."""
import base64
import ftplib
import hashlib
import http.client
import json
import os
import re
import sys
import tempfile
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simclient import QuoteClient, Simulator, cstr, decrypt_string, encrypt_string, stamp, token  # noqa: E402

README = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "tools", "sim", "data", "www", "update", "files", "ReadMe.txt")


def url_escape(text: bytes) -> bytes:
    out = b""
    for byte in text:
        if byte == 0x2B:
            out += b"%2B"
        elif byte != 0x20 and (byte < 0x21 or byte > 0x7E or byte == 0x26):
            out += b"%%%02x" % byte
        else:
            out += bytes([byte])
    return out


class WebSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.quote = Simulator("quote_source.py")
        try:
            cls.web = Simulator("web_site.py", "--ftp-port", "0", "--ftp-user", "sim:pw")
        except Exception:
            cls.quote.stop()
            raise
        cls.port = cls.web.ports["port"]

    @classmethod
    def tearDownClass(cls):
        cls.web.stop()
        cls.quote.stop()

    def setUp(self):
        self.control("set", validate="succeed", notice="ok", checksession="ok", ranges="on", require_token="off",
                     clock_offset="0")
        self.control("clear")

    # --- helpers --------------------------------------------------------------------------------------

    def get(self, path: str, headers=None, method: str = "GET"):
        """(status, headers, body) without following redirects."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            connection.request(method, path, headers=headers or {})
            response = connection.getresponse()
            return response.status, response, response.read()
        finally:
            connection.close()

    def control(self, action: str, **params):
        status, _, body = self.get("/__control/%s?%s" % (action, urllib.parse.urlencode(params)))
        return status, json.loads(body)

    def session_key(self, user: str, password: str) -> str:
        client = QuoteClient(self.quote.ports["port"])
        try:
            client.login(user.encode("gbk"), password.encode("gbk"))
            reply = client.receive()
            self.assertEqual(reply.int32(12), 1)
            return cstr(reply.data[:66], 16).decode("ascii")
        finally:
            client.close()

    def validate(self, account: str, key: str):
        path = "/UserCenter/Validate.aspx?UserName=%s&Validate=%s&Version=0" % (
            token(url_escape(account.encode("gbk"))), key)
        return self.get(path)

    def ticket(self, user: str = "demo", password: str = "demo123", account: str = "demo") -> bytes:
        status, _, body = self.validate(account, self.session_key(user, password))
        self.assertEqual(status, 200)
        fields = decrypt_string(body).split(b"|")
        self.assertEqual(fields[0], b"Succeed")
        return fields[1]

    def page(self, path: str, plain: bytes, name: str = "v"):
        return self.get("%s%s%s=%s" % (path, "&" if "?" in path else "?", name, token(plain)))

    def assert_redirected(self, reply) -> None:
        status, response, _ = reply
        self.assertEqual(status, 302)
        self.assertTrue(response.getheader("Location").startswith("/SessionOut.aspx"))

    def assert_page(self, reply, title: str) -> None:
        status, _, body = reply
        self.assertEqual(status, 200)
        self.assertIn("<title>%s</title>" % title, body.decode("utf-8"))

    # --- tests ----------------------------------------------------------------------------------------

    def test_session_check_replies(self):
        accounts = [("demo", "demo123", "demo"), ("张三", "zs8888", "张三"),
                    ("tricky", "p&ss #1+%", "Tricky Trader"), ("~001A2B3C4D5E~", "", "~001A2B3C4D5E~")]
        for user, password, account in accounts:
            with self.subTest(account):
                status, _, body = self.validate(account, self.session_key(user, password))
                fields = decrypt_string(body).split(b"|")
                self.assertEqual((status, fields[0], len(fields)), (200, b"Succeed", 3))
                server_time = time.mktime(time.strptime(fields[2].decode(), "%Y%m%d%H%M%S"))
                self.assertLess(abs(server_time - time.time()), 5)
                record = self.control("wait", path="Validate")[1]
                self.assertEqual((record["account"], record["ticket"]), (account, fields[1].decode()))
                self.control("clear")

        key = self.session_key("demo", "demo123")
        forged = key[:20] + ("0" if key[20] != "0" else "1") + key[21:]
        self.assertEqual(decrypt_string(self.validate("demo", forged)[2]), b"Failed|invalid session key")
        self.assertEqual(decrypt_string(self.validate("张三", key)[2]), b"Failed|invalid session key")
        status, _, body = self.get("/UserCenter/Validate.aspx?UserName=ZZ&Validate=%s&Version=0" % key)
        self.assertEqual(decrypt_string(body), b"Failed|invalid token")

    def test_session_check_modes(self):
        key = self.session_key("demo", "demo123")
        cases = [  # mode, check of the decrypted reply (None: the body is no token)
            ("loading", lambda r: re.fullmatch(rb"Loading\.\.\.\|[0-9A-F]{16}\|\d{14}", r)),
            ("bare", lambda r: r == b"Succeed"),
            ("overdue", lambda r: r.startswith(b"OverDue|")),
            ("failed", lambda r: r.startswith(b"Failed|")),
            ("empty", lambda r: r == b""),
        ]
        for mode, check in cases:
            with self.subTest(mode):
                self.control("set", validate=mode)
                status, _, body = self.validate("demo", key)
                self.assertEqual(status, 200)
                self.assertTrue(check(decrypt_string(body)))
        self.control("set", validate="garbage")
        self.assertEqual(self.validate("demo", key)[2], b"#not-a-token#")
        self.control("set", validate="status:500")
        self.assertEqual(self.validate("demo", key)[0], 500)
        self.control("set", validate="drop")
        with self.assertRaises(http.client.RemoteDisconnected):
            self.validate("demo", key)
        self.assertEqual(self.control("set", validate="sideways")[0], 400)

    def test_server_clock_offset(self):
        self.control("set", clock_offset="-7200")
        status, _, body = self.validate("demo", self.session_key("demo", "demo123"))
        fields = decrypt_string(body).split(b"|")
        server_time = time.mktime(time.strptime(fields[2].decode(), "%Y%m%d%H%M%S"))
        self.assertLess(abs(server_time - (time.time() - 7200)), 5)
        self.assert_redirected(self.page("/Track/Today.aspx", fields[1] + b"|" + stamp(time.time()).encode()))
        self.assert_page(self.page("/Track/Today.aspx", fields[1] + b"|" + stamp(time.time() - 7200).encode()),
                         "今日跟踪")

    def test_page_tokens_expiry_and_recovery(self):
        ticket = self.ticket()
        now = stamp(time.time()).encode()
        self.assert_page(self.page("/Track/Today.aspx", ticket + b"|" + now), "今日跟踪")
        self.assert_page(self.page("/Stock/MyStock.aspx?x=1", ticket + b"|" + now), "我的自选")
        self.assert_redirected(self.page("/Track/Today.aspx", b"|" + now))
        self.assert_redirected(self.page("/Track/Today.aspx", ticket + b"|" + stamp(time.time() - 3600).encode()))
        self.assert_redirected(self.get("/Track/Today.aspx?v=00"))

        self.control("expire")
        self.assert_redirected(self.page("/Track/Today.aspx", ticket + b"|" + now))
        self.assert_page(self.get("/SessionOut.aspx?ReturnUrl=/Track/Today.aspx"), "会话已过期")

        def recovery(account: bytes, password: bytes, when: float):
            plain = url_escape(account) + b"|" + encrypt_string(password) + b"|" + stamp(when).encode()
            return self.get("/Track3/CheckSession.aspx?v=" + token(plain))[0]

        self.assertEqual(recovery(b"demo", b"wrong", time.time()), 403)
        self.assertEqual(recovery(b"demo", b"demo123", time.time() - 3600), 403)
        self.assert_redirected(self.page("/Track/Today.aspx", ticket + b"|" + now))
        self.assertEqual(recovery(b"demo", b"demo123", time.time()), 200)
        self.assert_page(self.page("/Track/Today.aspx", ticket + b"|" + now), "今日跟踪")
        record = self.control("wait", path="CheckSession", count="3")[1]
        self.assertEqual((record["account"], record["password"], record["verdict"]), ("demo", "demo123", "ok"))

        tricky = self.ticket("tricky", "p&ss #1+%", "Tricky Trader")
        self.assertEqual(recovery(b"Tricky Trader", "p&ss #1+%".encode(), time.time()), 200)
        self.assert_page(self.page("/News/Index.aspx", tricky + b"|" + now), "资讯")
        self.control("set", checksession="drop")
        with self.assertRaises(http.client.RemoteDisconnected):
            recovery(b"demo", b"demo123", time.time())

    def test_user_tokens_and_public_pages(self):
        self.ticket()
        self.assert_page(self.page("/Track/Detail.aspx?code=600000&U=old", b"demo", "U"), "跟踪详情")
        self.assert_redirected(self.page("/Track/Detail.aspx", b"nobody", "U"))
        self.control("set", require_token="on")
        self.assert_redirected(self.get("/Track/Today.aspx"))
        self.assert_page(self.get("/Message/Message.aspx"), "消息中心")
        self.assert_page(self.get("/about/index.html"), "关于")
        self.assert_page(self.get("/help/index.html"), "帮助")

    def test_notice_call(self):
        status, _, body = self.get("/Track/RePass.aspx?pwd=p%26ss%20%231%2B%25")
        self.assertEqual((status, body), (200, b"OK"))
        record = self.control("wait", path="RePass")[1]
        self.assertEqual((record["password"], record["known_password"]), ("p&ss #1+%", True))
        self.get("/Track/RePass.aspx?pwd=%D5%C5")
        self.assertEqual(self.control("wait", path="RePass", count="2")[1]["password"], "张")
        self.control("set", notice="status:404")
        self.assertEqual(self.get("/Track/RePass.aspx?pwd=x")[0], 404)
        self.control("set", notice="drop")
        with self.assertRaises(http.client.RemoteDisconnected):
            self.get("/Track/RePass.aspx?pwd=x")

    def test_files_with_byte_ranges(self):
        with open(README, "rb") as f:
            content = f.read()
        size = len(content)
        path = "/update/files/ReadMe.txt?v=123?v=456"
        cases = [  # Range header, status, body, Content-Range
            (None, 200, content, None),
            ("bytes=10-19", 206, content[10:20], "bytes 10-19/%d" % size),
            ("bytes=100-", 206, content[100:], "bytes 100-%d/%d" % (size - 1, size)),
            ("bytes=-5", 206, content[-5:], "bytes %d-%d/%d" % (size - 5, size - 1, size)),
            ("bytes=50-100000", 206, content[50:], "bytes 50-%d/%d" % (size - 1, size)),
            ("bytes=%d-" % size, 416, b"", "bytes */%d" % size),
            ("bytes=5-2", 200, content, None),
            ("bytes=0-1,5-6", 200, content, None),
        ]
        for header, status, body, content_range in cases:
            with self.subTest(header):
                got_status, response, got_body = self.get(path, {"Range": header} if header else {})
                self.assertEqual((got_status, got_body), (status, body))
                self.assertEqual(response.getheader("Content-Range"), content_range)
        status, response, body = self.get(path, method="HEAD")
        self.assertEqual((status, response.getheader("Content-Length"), body), (200, str(size), b""))
        self.assertEqual(response.getheader("Accept-Ranges"), "bytes")

        self.control("set", ranges="off")
        status, response, body = self.get(path, {"Range": "bytes=10-"})
        self.assertEqual((status, body, response.getheader("Accept-Ranges")), (200, content, None))
        self.control("set", ranges="on")

        self.control("cut", path="/update/files/ReadMe.txt", bytes="20")
        with self.assertRaises(http.client.IncompleteRead) as cut:
            self.get(path)
        self.assertEqual(cut.exception.partial, content[:20])
        self.assertEqual(self.get(path)[2], content, "a cut applies to one download only")
        self.assertNotIn(b"password", self.get("/update/../../accounts.json")[2], "no file outside the folder")

    def test_lists_menu_and_pictures(self):
        update_list = ElementTree.fromstring(self.get("/update/UpdateList.xml")[2])
        self.assertEqual(update_list.tag, "UpdateItems")
        items = update_list.findall("UpdateItem")
        self.assertEqual(len(items), 1)
        url = urllib.parse.urlsplit(items[0].get("URL"))
        self.assertEqual(url.port, self.port)
        self.assertEqual(items[0].get("MD"), hashlib.md5(self.get(url.path)[2]).hexdigest())

        menu_list = ElementTree.fromstring(self.get("/config/update_menu_list.xml")[2])
        self.assertEqual((menu_list.tag, menu_list.get("Version")), ("UpdateItems", "1"))
        self.assertTrue(menu_list.find("UpdateItem1").get("URL").endswith("/config/menu/menulist.xml"))

        encoded = self.get("/config/menu/menulist.xml")[2]
        self.assertTrue(all(len(line) <= 76 for line in encoded.split(b"\r\n")))
        menu = ElementTree.fromstring(base64.b64decode(encoded.replace(b"\r\n", b"")))
        self.assertEqual((menu.tag, menu.find("menu1").get("title")), ("menulist", "首页"))
        self.assertEqual(menu.find("trayicons/item3").get("link"), "http://127.0.0.1:%d/help/index.html" % self.port)
        for icon in [menu.find("menu1").get("icon"), menu.find("menu0").get("icon2")]:
            with self.subTest(icon):
                status, response, body = self.get("/" + icon.replace("\\", "/"))
                self.assertEqual((status, body[:6]), (200, b"\0\0\1\0\1\0"))
        status, _, picture = self.get("/bg/LoginBGV3.bmp")
        self.assertEqual((status, picture[:2], int.from_bytes(picture[2:6], "little")), (200, b"BM", len(picture)))

    def test_ftp_with_resume(self):
        with open(README, "rb") as f:
            content = f.read()
        for user, password in [("anonymous", "guest@"), ("sim", "pw")]:
            with self.subTest(user):
                ftp = ftplib.FTP()
                ftp.connect("127.0.0.1", self.web.ports["ftp"], timeout=5)
                try:
                    ftp.login(user, password)
                    ftp.voidcmd("TYPE I")
                    self.assertEqual(ftp.size("/update/files/ReadMe.txt"), len(content))
                    parts = []
                    ftp.retrbinary("RETR /update/files/ReadMe.txt", parts.append, rest=10)
                    self.assertEqual(b"".join(parts), content[10:])
                finally:
                    ftp.close()

    def test_demo_servers_prepare_a_program_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            demo = Simulator("demo_servers.py", "--program-dir", folder)
            try:
                with open(os.path.join(folder, "config.xml"), "rb") as f:
                    config = ElementTree.fromstring(f.read().decode("gbk"))
                item = config.find("Server/Item")
                self.assertEqual((item.text, item.get("Port")), ("127.0.0.1", str(demo.ports["quote"])))
                self.assertEqual(config.find("Domain").text, "http://127.0.0.1:%d/" % demo.ports["web"])
                self.assertEqual(config.find("UpdateBGPic").get("Ver"), "1")
                menu = os.path.join(folder, "config", "menu")
                with open(os.path.join(menu, "menulist.xml"), "rb") as f:
                    self.assertEqual(ElementTree.fromstring(base64.b64decode(f.read())).tag, "menulist")
                self.assertIn("home.ico", os.listdir(os.path.join(menu, "icons")))
                with open(os.path.join(folder, "LoginBGV3.bmp"), "rb") as f:
                    self.assertEqual(f.read(2), b"BM")
                client = QuoteClient(demo.ports["quote"])
                try:
                    client.login(b"demo", b"demo123")
                    self.assertEqual(client.receive().int32(12), 1)
                    self.assertTrue(client.receive().node.endswith(b".MSG"), "the welcome message follows")
                finally:
                    client.close()
            finally:
                self.assertEqual(demo.stop(), 0)

    def test_control_endpoint(self):
        self.assertEqual(self.control("wait", path="Nothing", timeout="0.2")[0], 504)
        self.assertEqual(self.control("set", colour="blue")[0], 400)
        self.assertEqual(self.control("set", clock_offset="soon")[0], 400)
        self.assertEqual(self.control("cut", path="/x")[0], 400)
        self.assertEqual(self.control("frobnicate")[0], 404)
        self.get("/Track/Today.aspx")
        self.assertEqual([r["path"] for r in self.control("requests")[1]], ["/Track/Today.aspx"])
        self.assertEqual(self.control("status")[1]["values"]["PORT"], self.port)


if __name__ == "__main__":
    unittest.main()
