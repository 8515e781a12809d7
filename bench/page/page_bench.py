#!/usr/bin/python3
"""Runs the page's benchmark in headless Chromium and prints the driver's RESULT lines.

usage: page_bench.py BUILD_DIR [--reps N] [--items N] [--program NAME]

BUILD_DIR is a web build folder that holds bench-page/NAME.js (default clb-bench-page) and the
page's fonts in web/fonts/. Each run is one workload in a browser of its own, as the native driver
runs each in a process of its own: the page loads the module and the fonts, then runs main with
the workload's arguments. The workloads are the fill of N items with its first frame and the
moves with their frames (N 32767 by default), each REPS times (default 5). Exits 1 when a run
fails, prints no RESULT line within the time limit, or fills another count than asked.
"""
import argparse
import json
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
from browser import chromium, serve, url_of  # noqa: E402
from run_in_chromium import PAGE  # noqa: E402

# The longest one run may take, and the gap between two looks at what it printed.
TIME_LIMIT = 60
POLL = 0.1

# The fonts are loaded before main runs, since the driver measures a text while it sets up.
PAGE_TEMPLATE = """<!doctype html>
<meta charset="utf-8">
<title>bench</title>
<script>
window.clbLines = [];
window.clbFailed = null;
var Module = {
  print: function(line) { window.clbLines.push(line); },
  printErr: function(line) { window.clbLines.push(line); },
  onAbort: function(what) { window.clbFailed = 'aborted: ' + what; },
  onRuntimeInitialized: function() {
    Module.clbLoadFonts('web/fonts/').then(function() { Module.callMain(%(arguments)s); },
        function(error) { window.clbFailed = 'the fonts did not load: ' + error; });
  },
};
window.addEventListener('error', function(event) { window.clbFailed = String(event.message); });
</script>
<script src="bench-page/%(program)s.js"></script>
"""


def run_once(folder, program, arguments):
    """One workload in a fresh browser: its RESULT line, or None after printing why not."""
    page = PAGE_TEMPLATE % {"arguments": json.dumps(arguments), "program": program}
    server = serve(folder, pages={PAGE: page})
    try:
        with tempfile.TemporaryDirectory() as profile:
            browser = chromium(profile)
            try:
                browser.get(url_of(server, PAGE))
                deadline = time.monotonic() + TIME_LIMIT
                while time.monotonic() < deadline:
                    lines, failed = browser.execute_script(
                        "return [window.clbLines, window.clbFailed];")
                    results = [line for line in lines if line.startswith("RESULT")]
                    if results or failed:
                        break
                    time.sleep(POLL)
            finally:
                browser.quit()
    finally:
        server.shutdown()
    if results and not failed:
        return results[0]
    for line in lines:
        print(line, file=sys.stderr)
    print(f"{program} {' '.join(arguments)}: {failed or f'no result within {TIME_LIMIT} s'}",
          file=sys.stderr)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=pathlib.Path)
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--items", type=int, default=32767)
    parser.add_argument("--program", default="clb-bench-page")
    args = parser.parse_args()
    folder = args.build_dir.resolve()
    workloads = [["fill", str(args.items)], ["moves", str(args.items)]]
    failures = 0
    for _ in range(args.reps):
        for workload in workloads:
            result = run_once(folder, args.program, workload)
            if result is None or f" count={args.items}" not in result:
                failures += 1
                if result:
                    print(f"{' '.join(workload)}: the list did not hold {args.items} items: {result}",
                          file=sys.stderr)
                continue
            print(result, flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
