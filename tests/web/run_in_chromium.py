#!/usr/bin/python3
"""Runs an emscripten-built test program in headless Chromium and exits with its status.

usage: run_in_chromium.py PROGRAM.js [ARGUMENTS...]

The program's folder is served on 127.0.0.1 by a thread of http.server, with one page more that
loads the program, keeps every line it prints and its exit code; the runner prints the lines and
exits with that code (1 when the program aborts, or prints nothing for the time limit).
"""
import functools
import http.server
import json
import os
import pathlib
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

# The longest a program may run, and the gap between two looks at what it printed.
TIME_LIMIT = 120
POLL = 0.2
PAGE = "/clb-test-runner.html"

PAGE_TEMPLATE = """<!doctype html>
<meta charset="utf-8">
<title>test</title>
<script>
window.clbLines = [];
window.clbStatus = null;
var Module = {
  arguments: %(arguments)s,
  print: function(line) { window.clbLines.push(line); },
  printErr: function(line) { window.clbLines.push(line); },
  onExit: function(code) { window.clbStatus = code; },
  onAbort: function(what) { window.clbLines.push('aborted: ' + what); window.clbStatus = 1; },
};
// The program's exit reaches the page as a thrown ExitStatus, which carries the status too; after
// a wait for the browser it is thrown inside a promise, and arrives as a rejection.
function clbFailed(thrown, text) {
  if (thrown && thrown.name === 'ExitStatus') {
    window.clbStatus = thrown.status;
  } else if (window.clbStatus === null) {
    window.clbLines.push('error: ' + text);
    window.clbStatus = 1;
  }
}
window.addEventListener('error', function(event) { clbFailed(event.error, event.message); });
window.addEventListener('unhandledrejection', function(event) {
  clbFailed(event.reason, String(event.reason));
});
</script>
<script src="%(program)s"></script>
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the program's folder, and the page that runs it."""

    def __init__(self, *args, page, **kwargs):
        self.page = page
        super().__init__(*args, **kwargs)

    def do_GET(self):
        if self.path != PAGE:
            return super().do_GET()
        body = self.page.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return None

    def guess_type(self, path):
        if str(path).endswith(".wasm"):
            return "application/wasm"
        return super().guess_type(path)

    def log_message(self, *args):
        pass


def start_server(folder, page):
    handler = functools.partial(Handler, directory=str(folder), page=page)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def open_browser(profile):
    options = Options()
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# Prints the lines the program printed since `shown`, and returns how many have been shown.
def show_new_lines(browser, shown):
    lines = browser.execute_script("return window.clbLines.slice(arguments[0]);", shown)
    for line in lines:
        print(line, flush=True)
    return shown + len(lines)


def run(program, arguments):
    page = PAGE_TEMPLATE % {"arguments": json.dumps(arguments), "program": program.name}
    server = start_server(program.parent, page)
    with tempfile.TemporaryDirectory() as profile:
        browser = open_browser(profile)
        try:
            browser.get(f"http://127.0.0.1:{server.server_address[1]}{PAGE}")
            shown, status = 0, None
            deadline = time.monotonic() + TIME_LIMIT
            while status is None and time.monotonic() < deadline:
                time.sleep(POLL)
                shown = show_new_lines(browser, shown)
                status = browser.execute_script("return window.clbStatus;")
            show_new_lines(browser, shown)
            if status is None:
                for entry in browser.get_log("browser"):
                    print(entry.get("message", entry), flush=True)
        finally:
            browser.quit()
            server.shutdown()
    if status is None:
        print(f"{program.name} did not finish within {TIME_LIMIT} s", flush=True)
        return 1
    return int(status)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    return run(pathlib.Path(sys.argv[1]).resolve(), sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
