"""Pieces both simulators share: the record of what arrived, accounts, templates, start-up and shutdown."""
import json
import os
import signal
import sys
import tempfile
import threading
import time

DATA_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")


def log(prefix: str, line: str) -> None:
    sys.stderr.write("%s %s %s\n" % (time.strftime("%H:%M:%S"), prefix, line))
    sys.stderr.flush()


class Recorder:
    """Everything the simulator received, in order, for the control channel's queries and waits."""

    def __init__(self):
        self._cond = threading.Condition()
        self._records = []
        self._seq = 0

    def add(self, record: dict) -> dict:
        with self._cond:
            self._seq += 1
            record["seq"] = self._seq
            record["time"] = round(time.time(), 3)
            self._records.append(record)
            self._cond.notify_all()
        return record

    def select(self, match) -> list:
        with self._cond:
            return [r for r in self._records if match(r)]

    def clear(self) -> None:
        with self._cond:
            self._records = []

    def wait_until(self, condition, timeout: float) -> bool:
        """Waits until condition() holds, testing it again whenever a record arrives."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while not condition():
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._cond.wait(left)
            return True

    def wait(self, match, count: int, timeout: float):
        """The count-th matching record, once there; None when the time runs out first."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [r for r in self._records if match(r)]
                if len(found) >= count:
                    return found[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)


class Accounts:
    """User name, password and account name of each subscriber, as GBK bytes."""

    def __init__(self):
        self.by_user = {}

    def add(self, user: str, password: str, account: str = "") -> None:
        self.by_user[user.encode("gbk")] = (password.encode("gbk"), (account or user).encode("gbk"))

    def load_file(self, path: str) -> None:
        with open(path, encoding="utf-8") as f:
            for entry in json.load(f)["accounts"]:
                self.add(entry["user"], entry["password"], entry.get("account", ""))

    def add_option(self, text: str) -> None:
        """USER:PASSWORD[:ACCOUNT]"""
        parts = text.split(":", 2)
        if len(parts) < 2:
            raise ValueError("--account wants USER:PASSWORD[:ACCOUNT], got %r" % text)
        self.add(parts[0], parts[1], parts[2] if len(parts) > 2 else "")

    @classmethod
    def from_options(cls, options) -> "Accounts":
        """The accounts of --accounts FILE and every --account USER:PASSWORD[:ACCOUNT]."""
        accounts = cls()
        if options.accounts:
            accounts.load_file(options.accounts)
        for text in options.account or []:
            accounts.add_option(text)
        return accounts

    def password_of_account(self, account: bytes):
        for password, name in self.by_user.values():
            if name == account:
                return password
        return None


def is_guest(name: bytes) -> bool:
    return len(name) >= 3 and name.startswith(b"~") and name.endswith(b"~")


def substitute(text: str, values: dict) -> str:
    for key, value in values.items():
        text = text.replace("{{%s}}" % key, str(value))
    return text


def write_atomically(path: str, data: bytes) -> None:
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def announce(name: str, ports: dict, port_file: str) -> None:
    """One line on standard output, and the same ports as KEY=VALUE lines in the port file."""
    line = " ".join("%s=%d" % item for item in ports.items())
    if port_file:
        write_atomically(port_file, "".join("%s=%d\n" % item for item in ports.items()).encode("ascii"))
    sys.stdout.write("%s ready %s\n" % (name, line))
    sys.stdout.flush()


def run_until_stopped(stop: threading.Event, exit_with_stdin: bool) -> None:
    """Blocks until SIGTERM, SIGINT, a quit command or (when asked) the end of standard input."""
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    if exit_with_stdin:
        def watch():
            try:
                while sys.stdin.buffer.read(4096):
                    pass
            except (OSError, ValueError):
                pass
            stop.set()
        threading.Thread(target=watch, daemon=True).start()
    while not stop.wait(0.5):
        pass
