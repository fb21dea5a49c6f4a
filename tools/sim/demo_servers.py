#!/usr/bin/python3
"""Starts both simulators for a demonstration and prepares a program folder that points at them: config.xml
(with the quote source's port and the web site's address), the service menu with its icons and the login
background picture. Runs until SIGTERM, SIGINT or (with --exit-with-stdin) the end of standard input, then
stops both simulators."""
import argparse
import os
import select
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simlib import common  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def start(script: str, *args: str):
    """(process, ports) of a simulator whose standard input is our pipe, so it ends with us."""
    process = subprocess.Popen([sys.executable, os.path.join(HERE, script), "--exit-with-stdin", *args],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    ready, _, _ = select.select([process.stdout], [], [], 15)
    line = process.stdout.readline().decode("utf-8") if ready else ""
    if " ready " not in line:
        process.kill()
        process.wait()
        raise SystemExit("%s did not start" % script)
    return process, {k: int(v) for k, v in (item.split("=") for item in line.split(" ready ", 1)[1].split())}


def stop(process) -> None:
    if process.poll() is None:
        process.stdin.close()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main() -> int:
    parser = argparse.ArgumentParser(description="Both simulators and a program folder for the demo.")
    parser.add_argument("--program-dir", required=True, help="program folder to prepare")
    parser.add_argument("--ports-file", default="", help="write quote=, control=, web=, ftp= lines here")
    parser.add_argument("--report-interval", default="5", help="seconds between pushed index reports")
    parser.add_argument("--welcome-message", default=os.path.join(common.DATA_DIR, "messages", "welcome.xml"),
                        help="pop-up document pushed after each login ('' for none)")
    parser.add_argument("--exit-with-stdin", action="store_true", help="end when standard input closes")
    options = parser.parse_args()

    folder = os.path.abspath(options.program_dir)
    web, web_ports = start("web_site.py", "--ftp-port", "0", "--prepare-program-dir", folder)
    web_url = "http://127.0.0.1:%d/" % web_ports["port"]
    try:
        quote, quote_ports = start("quote_source.py", "--web-url", web_url, "--report-interval",
                                   options.report_interval, "--welcome-message", options.welcome_message)
    except SystemExit:
        stop(web)
        raise
    with open(os.path.join(common.DATA_DIR, "config.xml"), encoding="utf-8") as f:
        config = common.substitute(f.read(), {"QUOTE_HOST": "127.0.0.1", "QUOTE_PORT": quote_ports["port"],
                                              "WEB": web_url, "BG_VERSION": "1"})
    common.write_atomically(os.path.join(folder, "config.xml"), config.encode("gbk"))

    ports = {"quote": quote_ports["port"], "control": quote_ports["control"], "web": web_ports["port"],
             "ftp": web_ports["ftp"]}
    common.announce("demo_servers", ports, options.ports_file)
    stop_event = threading.Event()
    try:
        common.run_until_stopped(stop_event, options.exit_with_stdin)
    finally:
        stop(quote)
        stop(web)
    return 0


if __name__ == "__main__":
    sys.exit(main())
