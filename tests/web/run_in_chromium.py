#!/usr/bin/python3
"""Runs an emscripten-built test program in headless Chromium and exits with its status.

usage: run_in_chromium.py PROGRAM.js [ARGUMENTS...]

The program's folder is served on 127.0.0.1 by a thread of http.server, with one page more that
loads the program, keeps every line it prints and its exit code; the runner prints the lines and
exits with that code (1 when the program aborts, or prints nothing for the time limit).
"""
import json
import pathlib
import sys
import tempfile
import time

from browser import chromium, serve, url_of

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


# Prints the lines the program printed since `shown`, and returns how many have been shown.
def show_new_lines(browser, shown):
    lines = browser.execute_script("return window.clbLines.slice(arguments[0]);", shown)
    for line in lines:
        print(line, flush=True)
    return shown + len(lines)


def run(program, arguments):
    page = PAGE_TEMPLATE % {"arguments": json.dumps(arguments), "program": program.name}
    server = serve(program.parent, pages={PAGE: page})
    with tempfile.TemporaryDirectory() as profile:
        browser = chromium(profile)
        try:
            browser.get(url_of(server, PAGE))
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
