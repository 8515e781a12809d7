#!/usr/bin/python3
"""Checks the web host's text in Debian's headless Chromium against the built-in host.

For texts in several fonts, sizes and styles, the page (build-web/web-check/text_check.html)
lays each out with the web host and the built-in host's clb_text_boxes prints its own layout
(with fontconfig given only the six faces the page ships):
the logical heights must be equal, the logical widths and every edge of the ink boxes within a
pixel. Then the page draws each text on a white canvas, and the pixels it inked must lie within
the ink box it measured (a pixel's grace for the edges' blending).

Usage (after `tools/run web` and the native build; the web build's ctest runs it as web_text_in_chromium):
  /usr/bin/python3 tests/web/check_web_text.py [--web build-web] [--native build/tests/clb_text_boxes]
Prints each failure and a last line "N passed, M failed"; exits 1 on a failure, and 2 (saying so)
when the native helper is missing.
"""
import argparse
import functools
import http.server
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

FONTS = ["DejaVu Sans", "Arial", "Times New Roman", "Courier New", ""]
SIZES = [6, 8, 9.75, 12, 20]
STYLES = [0, 1, 2, 3]  # plain, bold, italic, bold italic
TEXTS = ["Hello World", "Wg\n\u00c5y", "0123 (x)", "a\r\nb\n", "", "fi ffl \u00e9\u00df",
         "office affluent"]
DRAWN_TEXTS = TEXTS[:3] + TEXTS[5:]  # with ligatures drawn as their glyphs
DRAWN_STYLES = [0, 1, 2, 4, 8]  # plain, bold, italic, underline, strikethrough


def cases():
    return [[font, size, style, text] for font in FONTS for size in SIZES for style in STYLES
            for text in TEXTS]


SHIPPED_FACES = ["DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSansMono-Bold",
                 "DejaVuSerif", "DejaVuSerif-Bold"]


def only_shipped_faces(folder):
    """A fontconfig configuration whose only fonts are the six faces the page ships, so the
    built-in host maps names (and synthesizes the oblique) as on a machine with only those."""
    fonts = folder / "fonts"
    fonts.mkdir()
    for face in SHIPPED_FACES:
        (fonts / f"{face}.ttf").symlink_to(f"/usr/share/fonts/truetype/dejavu/{face}.ttf")
    conf = folder / "fonts.conf"
    conf.write_text(f'<?xml version="1.0"?><fontconfig><dir>{fonts}</dir>'
                    f'<cachedir>{folder / "cache"}</cachedir>'
                    '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>')
    return conf


def native_boxes(helper, all_cases):
    lines = "".join(json.dumps(case) + "\n" for case in all_cases)
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, FONTCONFIG_FILE=str(only_shipped_faces(pathlib.Path(folder))))
        out = subprocess.run([helper], input=lines, capture_output=True, text=True, check=True,
                             env=env).stdout
    return [[float(v) for v in line.split()] for line in out.splitlines()]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


LAYOUT = """return Module.ccall('clb_check_layout', 'string',
    ['string', 'number', 'number', 'string'], arguments).trim().split(' ').map(Number);"""

# Every case's layout in one call, so the page is asked once rather than once a case.
LAYOUTS = """return arguments[0].map(c => Module.ccall('clb_check_layout', 'string',
    ['string', 'number', 'number', 'string'], c).trim().split(' ').map(Number));"""

# Draws the text at (20, 20) on a white canvas and returns the box of the pixels it inked.
DRAWN = """
const ctx = Module.clbContexts[1];
ctx.fillStyle = 'white';
ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
Module.ccall('clb_check_draw', null, ['number', 'string', 'number', 'number', 'string', 'number',
             'number'], [1, arguments[0], arguments[1], arguments[2], arguments[3], 20, 20]);
const w = ctx.canvas.width, h = ctx.canvas.height;
const data = ctx.getImageData(0, 0, w, h).data;
let x0 = w, y0 = h, x1 = 0, y1 = 0;
for (let y = 0; y < h; ++y) for (let x = 0; x < w; ++x) {
  if (data[4 * (y * w + x)] < 250) {
    x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + 1); y1 = Math.max(y1, y + 1);
  }
}
return x1 > x0 ? [x0 - 20, y0 - 20, x1 - 20, y1 - 20] : null;"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default="build-web")
    parser.add_argument("--native", default="build/tests/clb_text_boxes")
    args = parser.parse_args()
    if not os.access(args.native, os.X_OK):
        print(f"the native build's clb_text_boxes is missing at {args.native}: build the native "
              "tree first (cmake --build build), or name it with --native")
        return 2
    all_cases = cases()
    want = native_boxes(args.native, all_cases)
    server = serve(pathlib.Path(args.web).resolve())
    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAILED:", what)

    with tempfile.TemporaryDirectory() as profile:
        driver = browser(profile)
        try:
            driver.get(f"http://127.0.0.1:{server.server_port}/web-check/text_check.html")
            ready = WebDriverWait(driver, 30).until(
                lambda d: d.execute_script("return window.clbReady"))
            check(ready == "ready", f"the page loaded its fonts: {ready}")
            for case, native, got in zip(all_cases, want,
                                         driver.execute_script(LAYOUTS, all_cases)):
                where = f"{json.dumps(case)}: web {got} built-in {native}"
                check(got[8] == native[8] and got[7] == native[7], "height of " + where)
                check(abs(got[6] - native[6]) <= 1, "width of " + where)
                check(all(abs(g - n) <= 1 for g, n in zip(got[:4], native[:4])), "ink of " + where)
            for font in FONTS[:3]:
                for style in DRAWN_STYLES:
                    for text in DRAWN_TEXTS:
                        case = [font, 12, style, text]
                        box = driver.execute_script(LAYOUT, *case)
                        drawn = driver.execute_script(DRAWN, *case)
                        if style & 12:  # the lines reach past the glyphs' ink
                            check(drawn is not None and drawn[2] >= box[6] - 1,
                                  f"{json.dumps(case)} drew its line under the advance: {drawn}")
                            continue
                        inside = drawn is not None and (drawn[0] >= box[0] - 1 and
                                                        drawn[1] >= box[1] - 1 and
                                                        drawn[2] <= box[2] + 1 and
                                                        drawn[3] <= box[3] + 1)
                        check(inside, f"{json.dumps(case)} drew {drawn} outside its ink {box[:4]}")
        finally:
            driver.quit()
            server.shutdown()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
