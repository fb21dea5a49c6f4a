#!/usr/bin/python3
"""Web-site simulator: the service's web site on loopback.

It answers the web session check (decrypting the validation token and checking the session key), the
login's notice call, the session recovery (decrypting the session-check token), pages with titles that
check their page and user tokens and redirect expired sessions to "SessionOut.aspx", update lists and files
with byte ranges, the service-menu list, menulist.xml with its icons and the background picture; optionally
an FTP server over the same files. A control endpoint under /__control/ serves tests. docs/simulators.md
describes the options and the endpoints.
"""
import argparse
import datetime
import hashlib
import http.server
import json
import mimetypes
import os
import re
import secrets
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simlib import common, crypto, images  # noqa: E402
from simlib.wire import gbk, show  # noqa: E402

TITLES = {
    "tessal/index/index.aspx": "首页", "track/today.aspx": "今日跟踪", "track/intraday.aspx": "盘中提示",
    "track/history.aspx": "历史跟踪", "track/detail.aspx": "跟踪详情", "stock/mystock.aspx": "我的自选",
    "stock/add.aspx": "添加自选", "stock/quote.aspx": "行情", "news/index.aspx": "资讯",
    "usercenter/index.aspx": "用户中心", "usercenter/changepwd.aspx": "修改密码",
    "usercenter/getpwd.aspx": "找回密码", "register/register.aspx": "免费注册",
    "message/message.aspx": "消息中心", "about/index.html": "关于", "help/index.html": "帮助",
    "sessionout.aspx": "会话已过期",
}
PUBLIC_PAGES = {"message/message.aspx", "about/index.html", "help/index.html", "usercenter/getpwd.aspx",
                "register/register.aspx", "sessionout.aspx"}
LINKS = ["Tessal/Index/Index.aspx", "Track/Today.aspx", "Track/Detail.aspx?code=600000", "Message/Message.aspx",
         "PayOrder.aspx?item=1"]
BG_COLOURS = {"1": ((40, 70, 120), (150, 180, 220)), "2": ((120, 40, 40), (230, 170, 120))}
ICON_PATTERN = re.compile(r"icons\\([A-Za-z0-9_]+)\.ico")
MD5_PATTERN = re.compile(r"\{\{MD5:([^}]+)\}\}")
MENU_SOURCE = os.path.join(common.DATA_DIR, "menu", "menulist.src.xml")


def log(line: str) -> None:
    common.log("[web]", line)


def parse_query(query: str) -> dict:
    """Query parameters as bytes, percent-decoded without turning "+" into a space; the last one of a
    repeated name wins."""
    params = {}
    for part in query.split("&"):
        if part:
            name, _, value = part.partition("=")
            params[urllib.parse.unquote(name)] = urllib.parse.unquote_to_bytes(value)
    return params


def parse_range(header: str, size: int):
    """(start, end) of a single byte range; None to ignore the header; "unsatisfiable" for 416."""
    match = re.fullmatch(r"\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*", header)
    if not match or (match.group(1) == "" and match.group(2) == ""):
        return None
    first, last = match.group(1), match.group(2)
    if first == "":
        count = int(last)
        if count == 0 or size == 0:
            return "unsatisfiable"
        return max(0, size - count), size - 1
    start = int(first)
    if last != "" and int(last) < start:
        return None
    if start >= size:
        return "unsatisfiable"
    return start, size - 1 if last == "" else min(int(last), size - 1)


def stamp_matches(stamp: bytes, server_now: float, tolerance_minutes: float) -> bool:
    """Whether a month-day-hour-minute stamp lies within the tolerance of the server's local time."""
    if not re.fullmatch(rb"\d{8}", stamp):
        return False
    month, day, hour, minute = (int(stamp[i:i + 2]) for i in range(0, 8, 2))
    now = datetime.datetime.fromtimestamp(server_now)
    for year in (now.year - 1, now.year, now.year + 1):
        try:
            moment = datetime.datetime(year, month, day, hour, minute)
        except ValueError:
            continue
        if abs((moment - now).total_seconds()) <= tolerance_minutes * 60 + 60:
            return True
    return False


class WebSite:
    def __init__(self, options):
        self.options = options
        self.recorder = common.Recorder()
        self.accounts = common.Accounts.from_options(options)
        self.www = os.path.realpath(options.www)
        self.lock = threading.Lock()
        self.settings = {"validate": "succeed", "notice": "ok", "checksession": "ok", "ranges": True,
                         "require_token": options.require_token, "clock_offset": options.clock_offset,
                         "stamp_tolerance": options.stamp_tolerance}
        self.tickets = {}
        self.validated = set()
        self.cuts = {}
        self.stop = threading.Event()
        self.values = {}

    def set_address(self, port: int, ftp_port) -> None:
        host = self.options.host
        self.values = {"BASE": "http://%s:%d/" % (host, port), "HOST": host, "PORT": port,
                       "FTP": "ftp://%s:%d/" % (host, ftp_port) if ftp_port else "",
                       "TODAY": time.strftime("%Y-%m-%d"), "UPDATE_VERSION": self.options.update_version,
                       "MENU_VERSION": self.options.menu_version}

    def server_now(self) -> float:
        return time.time() + self.settings["clock_offset"]

    # --- generated content ----------------------------------------------------------------------------

    def template(self, text: str) -> str:
        def md5_of(match):
            path = self.www_path(match.group(1))
            if path is None or not os.path.isfile(path):
                return "missing-file"
            with open(path, "rb") as f:
                return hashlib.md5(f.read()).hexdigest()
        return common.substitute(MD5_PATTERN.sub(md5_of, text), self.values)

    def menulist(self) -> bytes:
        """menulist.xml as the client reads it: Base64 text of the XML, in lines of 76 ending in CR LF."""
        with open(MENU_SOURCE, encoding="utf-8") as f:
            encoded = crypto.to_base64(self.template(f.read()).encode("utf-8")).replace(b"\n", b"")
        return b"".join(encoded[i:i + 76] + b"\r\n" for i in range(0, len(encoded), 76))

    @staticmethod
    def menu_icons() -> list:
        with open(MENU_SOURCE, encoding="utf-8") as f:
            return sorted(set(ICON_PATTERN.findall(f.read())))

    @staticmethod
    def background(version: str) -> bytes:
        top, bottom = BG_COLOURS.get(version, BG_COLOURS["2"])
        return images.make_bitmap(400, 300, top, bottom)

    def generated(self, path: str):
        """(body, content type) of a generated file, or None."""
        lower = path.lower()
        if lower == "/config/menu/menulist.xml":
            return self.menulist(), "text/plain"
        match = re.fullmatch(r"/config/menu/icons/([a-z0-9_]+)\.ico", lower)
        if match:
            return images.make_icon(images.colour_of(match.group(1))), "image/x-icon"
        if lower == "/bg/loginbgv3.bmp":
            return self.background(self.options.bg_version), "image/bmp"
        return None

    def www_path(self, relative: str):
        path = os.path.realpath(os.path.join(self.www, relative.lstrip("/")))
        return path if path == self.www or path.startswith(self.www + os.sep) else None

    def prepare_program_dir(self, folder: str) -> None:
        """The files a fresh program folder needs from the web site: the menu, its icons, the picture."""
        common.write_atomically(os.path.join(folder, "config", "menu", "menulist.xml"), self.menulist())
        for name in self.menu_icons():
            common.write_atomically(os.path.join(folder, "config", "menu", "icons", name + ".ico"),
                                    images.make_icon(images.colour_of(name)))
        common.write_atomically(os.path.join(folder, "LoginBGV3.bmp"), self.background("1"))

    # --- tokens ---------------------------------------------------------------------------------------

    def check_page_token(self, token: bytes, record: dict) -> bool:
        try:
            plain = crypto.decrypt_token(token.decode("ascii", "replace"))
        except crypto.CipherError as error:
            record["token_error"] = str(error)
            return False
        ticket, _, stamp = plain.rpartition(b"|")
        record["ticket"], record["stamp"] = show(ticket), show(stamp)
        with self.lock:
            session = self.tickets.get(ticket)
        if session is None:
            record["token_error"] = "unknown ticket"
            return False
        record["account"] = show(session["account"])
        if session["expired"]:
            record["token_error"] = "session expired"
            return False
        if not stamp_matches(stamp, self.server_now(), self.settings["stamp_tolerance"]):
            record["token_error"] = "stamp out of tolerance"
            return False
        return True

    def check_user_token(self, token: bytes, record: dict) -> bool:
        try:
            account = crypto.decrypt_token(token.decode("ascii", "replace"))
        except crypto.CipherError as error:
            record["token_error"] = str(error)
            return False
        record["account"] = show(account)
        with self.lock:
            known = account in self.validated
        if not known:
            record["token_error"] = "account has no web session"
        return known

    def revive(self, account: bytes) -> None:
        with self.lock:
            for session in self.tickets.values():
                if session["account"] == account:
                    session["expired"] = False

    # --- control --------------------------------------------------------------------------------------

    def control(self, action: str, params: dict) -> tuple:
        """(status, JSON reply) of a control request."""
        text = {k: v.decode("utf-8", "replace") for k, v in params.items()}
        match = (lambda r: text.get("path", "") in r["path"])
        if action == "status":
            with self.lock:
                state = {"settings": self.settings, "tickets": {show(t): {"account": show(s["account"]),
                         "expired": s["expired"]} for t, s in self.tickets.items()},
                         "cuts": self.cuts, "values": self.values}
            return 200, state
        if action == "requests":
            return 200, self.recorder.select(match)
        if action == "clear":
            self.recorder.clear()
            return 200, {"ok": True}
        if action == "wait":
            found = self.recorder.wait(match, int(text.get("count", "1")), float(text.get("timeout", "5")))
            return (504, {"ok": False, "error": "timeout"}) if found is None else (200, found)
        if action == "set":
            return self.control_set(text)
        if action == "expire":
            account = params.get("account")
            with self.lock:
                for session in self.tickets.values():
                    if account is None or session["account"] == gbk(account.decode("utf-8")):
                        session["expired"] = True
            return 200, {"ok": True}
        if action == "cut":
            with self.lock:
                self.cuts[text["path"]] = int(text["bytes"])
            return 200, {"ok": True}
        if action == "quit":
            self.stop.set()
            return 200, {"ok": True}
        return 404, {"ok": False, "error": "unknown control action %s" % action}

    def control_set(self, text: dict) -> tuple:
        modes = {"validate": ("succeed", "loading", "bare", "overdue", "failed", "empty", "garbage", "drop"),
                 "notice": ("ok", "drop"), "checksession": ("ok", "drop")}
        updates = {}
        for key, value in text.items():
            if key in modes:
                if value not in modes[key] and not re.fullmatch(r"status:\d{3}", value):
                    return 400, {"ok": False, "error": "%s cannot be %s" % (key, value)}
                updates[key] = value
            elif key in ("ranges", "require_token"):
                if value not in ("on", "off"):
                    return 400, {"ok": False, "error": "%s wants on or off" % key}
                updates[key] = value == "on"
            elif key in ("clock_offset", "stamp_tolerance"):
                updates[key] = float(value)
            else:
                return 400, {"ok": False, "error": "unknown setting %s" % key}
        with self.lock:
            self.settings.update(updates)
        return 200, {"ok": True, "settings": self.settings}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuillonWebSim/1.0"

    @property
    def site(self) -> WebSite:
        return self.server.site

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        log("%s %s" % (self.address_string(), format % args))

    def do_HEAD(self):
        self.serve(head=True)

    def do_GET(self):
        self.serve(head=False)

    def serve(self, head: bool) -> None:
        self.head = head
        split = urllib.parse.urlsplit(self.path)
        path = re.sub(r"/{2,}", "/", urllib.parse.unquote(split.path)) or "/"
        params = parse_query(split.query)
        if path.startswith("/__control/"):
            try:
                status, reply = self.site.control(path[len("/__control/"):], params)
            except (KeyError, ValueError) as error:
                status, reply = 400, {"ok": False, "error": "bad parameter: %s" % error}
            self.send_body(json.dumps(reply, ensure_ascii=False).encode("utf-8"), "application/json", status)
            return
        record = {"kind": "http", "method": self.command, "path": path, "query": split.query,
                  "params": {k: show(v) for k, v in params.items()}}
        if self.headers.get("Range"):
            record["range"] = self.headers.get("Range")
        self.pending = record
        try:
            self.route(path, params, record)
        finally:
            self.file_record()

    def file_record(self) -> None:
        """Records the request once, before its answer goes out, so a test that has the answer finds it."""
        record, self.pending = getattr(self, "pending", None), None
        if record is not None:
            self.site.recorder.add(record)

    def send_response(self, code, message=None):
        if getattr(self, "pending", None) is not None:
            self.pending.setdefault("status", code)
        self.file_record()
        super().send_response(code, message)

    def route(self, path: str, params: dict, record: dict) -> None:
        lower = path.lower()
        if lower == "/usercenter/validate.aspx":
            self.validate(params, record)
        elif lower == "/track/repass.aspx":
            self.notice(params, record)
        elif lower == "/track3/checksession.aspx":
            self.check_session(params, record)
        else:
            generated = self.site.generated(path)
            if generated is not None:
                self.send_file(generated[0], generated[1], path, record)
                return
            file_path = self.site.www_path(path)
            if file_path is not None and os.path.isfile(file_path):
                with open(file_path, "rb") as f:
                    body = f.read()
                if file_path.endswith(".xml"):
                    body = self.site.template(body.decode("utf-8")).encode("utf-8")
                kind = mimetypes.guess_type(file_path)[0] or "application/octet-stream"
                self.send_file(body, kind, path, record)
                return
            self.page(path, params, record)

    # --- the service's addresses ----------------------------------------------------------------------

    def forced(self, mode: str, record: dict) -> bool:
        """Serves a forced failure (drop, status:N); true when it did."""
        if mode == "drop":
            record["status"] = "dropped"
            self.close_connection = True
            return True
        if mode.startswith("status:"):
            self.send_body(b"forced failure", "text/plain", int(mode[7:]), record)
            return True
        return False

    def validate(self, params: dict, record: dict) -> None:
        mode = self.site.settings["validate"]
        if self.forced(mode, record):
            return
        token = params.get("UserName", b"").decode("ascii", "replace")
        key = params.get("Validate", b"").decode("ascii", "replace")
        record["version"] = params.get("Version", b"").decode("ascii", "replace")
        reply = None
        try:
            escaped = crypto.decrypt_token(token)
            account = crypto.url_unescape(escaped)
            record["account"] = show(account)
            if crypto.url_escape(account) != escaped:
                reply = b"Failed|account name not escaped as expected"
            elif not crypto.check_session_key(self.site.options.secret, key, account):
                reply = b"Failed|invalid session key"
        except crypto.CipherError as error:
            record["token_error"] = str(error)
            reply = b"Failed|invalid token"
        if reply is None:
            server_time = time.strftime("%Y%m%d%H%M%S", time.localtime(self.site.server_now())).encode("ascii")
            ticket = secrets.token_hex(8).upper().encode("ascii")
            reply = {"succeed": b"Succeed|%s|%s" % (ticket, server_time),
                     "loading": b"Loading...|%s|%s" % (ticket, server_time), "bare": b"Succeed",
                     "overdue": gbk("OverDue|会话已过期"), "failed": gbk("Failed|验证失败"), "empty": b"",
                     "garbage": None}[mode]
            if mode in ("succeed", "loading"):
                with self.site.lock:
                    self.site.tickets[ticket] = {"account": account, "expired": False}
                    self.site.validated.add(account)
                record["ticket"] = show(ticket)
        record["reply"] = "(not a token)" if reply is None else show(reply)
        body = b"#not-a-token#" if reply is None else crypto.encrypt_string(reply)
        self.send_body(body, "text/plain", 200, record)

    def notice(self, params: dict, record: dict) -> None:
        if self.forced(self.site.settings["notice"], record):
            return
        password = params.get("pwd", b"")
        record["password"] = show(password)
        record["known_password"] = any(p == password for p, _ in self.site.accounts.by_user.values())
        self.send_body(b"OK", "text/plain", 200, record)

    def check_session(self, params: dict, record: dict) -> None:
        if self.forced(self.site.settings["checksession"], record):
            return
        verdict = "ok"
        try:
            plain = crypto.decrypt_token(params.get("v", b"").decode("ascii", "replace"))
            parts = plain.rsplit(b"|", 2)
            if len(parts) != 3:
                raise crypto.CipherError("token has %d fields, not 3" % len(parts))
            account = crypto.url_unescape(parts[0])
            password = crypto.decrypt_string(parts[1])
            record.update(account=show(account), password=show(password), stamp=show(parts[2]))
            expected = self.site.accounts.password_of_account(account)
            if common.is_guest(account) and expected is None:
                expected = b""
            if expected is None or expected != password:
                verdict = "account or password wrong"
            elif not stamp_matches(parts[2], self.site.server_now(), self.site.settings["stamp_tolerance"]):
                verdict = "stamp out of tolerance"
        except crypto.CipherError as error:
            verdict = "bad token: %s" % error
        record["verdict"] = verdict
        if verdict == "ok":
            self.site.revive(account)
            self.send_body(b"OK", "text/plain", 200, record)
        else:
            self.send_body(verdict.encode("utf-8"), "text/plain", 403, record)

    def page(self, path: str, params: dict, record: dict) -> None:
        key = path.lstrip("/").lower()
        valid = True
        if "v" in params:
            valid = self.site.check_page_token(params["v"], record)
        elif "U" in params:
            valid = self.site.check_user_token(params["U"], record)
        elif self.site.settings["require_token"] and key.endswith(".aspx") and key not in PUBLIC_PAGES:
            valid = False
            record["token_error"] = "no token"
        if not valid:
            location = "/SessionOut.aspx?ReturnUrl=" + urllib.parse.quote(path)
            record["status"] = 302
            record["location"] = location
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        title = TITLES.get(key, "页面 " + path.lstrip("/"))
        self.send_body(self.html(title, path, record), "text/html; charset=utf-8", 200, record)

    def html(self, title: str, path: str, record: dict) -> bytes:
        who = "<p>用户：%s</p>" % record["account"] if "account" in record else ""
        links = "".join('<li><a href="/%s">%s</a></li>' % (link, link) for link in LINKS)
        return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title></head>"
                "<body><h1>%s</h1><p>%s</p>%s<ul>%s</ul>"
                "<p><a href=\"/Track/Detail.aspx?code=600036\" target=\"_blank\">新窗口</a></p></body></html>"
                % (title, title, path, who, links)).encode("utf-8")

    # --- replies --------------------------------------------------------------------------------------

    def send_body(self, body: bytes, kind: str, status: int, record=None) -> None:
        if record is not None:
            record["status"] = status
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not self.head:
            self.wfile.write(body)

    def send_file(self, body: bytes, kind: str, path: str, record: dict) -> None:
        """A file with byte ranges (when on); a planned cut sends only the first bytes and hangs up."""
        size = len(body)
        start, end, status = 0, size - 1, 200
        header = self.headers.get("Range")
        ranges = self.site.settings["ranges"]
        if header and ranges:
            wanted = parse_range(header, size)
            if wanted == "unsatisfiable":
                record["status"] = 416
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if wanted is not None:
                start, end, status = wanted[0], wanted[1], 206
        with self.site.lock:
            cut = self.site.cuts.pop(path, None)
        record.update(status=status, size=size, first=start, last=end)
        if cut is not None:
            record["cut_after"] = cut
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(end - start + 1))
        if ranges:
            self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if self.head:
            return
        data = body[start:end + 1]
        if cut is not None:
            self.wfile.write(data[:cut])
            self.close_connection = True
            return
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def start_ftp(site: WebSite, port: int, user: str):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(site.www, perm="elr")
    if user:
        name, _, password = user.partition(":")
        authorizer.add_user(name, password, site.www, perm="elr")
    handler = type("SimFtpHandler", (FTPHandler,), {"authorizer": authorizer})
    server = FTPServer((site.options.host, port), handler)
    thread = threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.5, "handle_exit": False},
                              daemon=True)
    thread.start()
    return server


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Web-site simulator (see docs/simulators.md).")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=0, help="HTTP port, 0 = any free port")
    parser.add_argument("--port-file", default="", help="write port=N (and ftp=N) lines here once listening")
    parser.add_argument("--www", default=os.path.join(common.DATA_DIR, "www"), help="folder of served files")
    parser.add_argument("--accounts", default=os.path.join(common.DATA_DIR, "accounts.json"),
                        help="JSON accounts file ('' for none)")
    parser.add_argument("--account", action="append", help="USER:PASSWORD[:ACCOUNT], repeatable")
    parser.add_argument("--secret", default="quillon-sim", help="session key secret shared with the quote source")
    parser.add_argument("--clock-offset", type=float, default=0.0, help="server clock minus real clock, seconds")
    parser.add_argument("--stamp-tolerance", type=float, default=10.0, help="minutes a token stamp may be off")
    parser.add_argument("--require-token", action="store_true", help="redirect .aspx pages without a token")
    parser.add_argument("--bg-version", default="2", help="look of the served background picture (1 or 2)")
    parser.add_argument("--update-version", default="0.0.0.1", help="Version of the update list")
    parser.add_argument("--menu-version", default="1", help="Version of the service-menu list")
    parser.add_argument("--ftp-port", type=int, default=-1, help="also serve --www by FTP (0 = any free port)")
    parser.add_argument("--ftp-user", default="", help="USER:PASSWORD of an FTP account besides anonymous")
    parser.add_argument("--prepare-program-dir", default="",
                        help="write menulist.xml, its icons and LoginBGV3.bmp into this program folder")
    parser.add_argument("--exit-with-stdin", action="store_true", help="end when standard input closes")
    return parser.parse_args(argv)


def main(argv=None) -> int:
    options = parse_options(argv if argv is not None else sys.argv[1:])
    site = WebSite(options)
    server = Server((options.host, options.port), Handler)
    server.site = site
    port = server.server_address[1]
    ftp = start_ftp(site, options.ftp_port, options.ftp_user) if options.ftp_port >= 0 else None
    ftp_port = ftp.socket.getsockname()[1] if ftp else 0
    site.set_address(port, ftp_port)
    if options.prepare_program_dir:
        site.prepare_program_dir(options.prepare_program_dir)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = {"port": port}
    if ftp:
        ports["ftp"] = ftp_port
    log("listening on %s:%d%s" % (options.host, port, ", FTP on %d" % ftp_port if ftp else ""))
    common.announce("web_site", ports, options.port_file)
    common.run_until_stopped(site.stop, options.exit_with_stdin)
    server.server_close()  # its serving thread is a daemon and ends with the process
    if ftp:
        ftp.close_all()
    log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
