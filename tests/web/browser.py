"""What the browser tests share: a folder served on 127.0.0.1 only, and Debian's headless Chromium
on a fresh profile, driven through chromium-driver.

Chromium's flags keep it from reaching any other host (no QUIC, no background networking, no
component updates, no sync); its sandbox is turned off only when it runs as root, which it refuses
otherwise.
"""
import functools
import http.server
import os
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder with WebAssembly's type, and pages of its own by path (`pages`)."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def __init__(self, *args, pages=None, **kwargs):
        self.pages = pages or {}
        super().__init__(*args, **kwargs)

    def do_GET(self):
        if self.path not in self.pages:
            return super().do_GET()
        body = self.pages[self.path].encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return None

    def log_message(self, *args):
        pass


def serve(folder, pages=None):
    """A server of the folder on a free port of 127.0.0.1, in a thread of its own."""
    handler = functools.partial(QuietHandler, directory=str(folder), pages=pages)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def url_of(server, path):
    return f"http://127.0.0.1:{server.server_address[1]}{path}"


def chromium(profile, flags=()):
    """Headless Chromium on the (new, empty) profile folder, with any flags more."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + str(profile), *flags):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
