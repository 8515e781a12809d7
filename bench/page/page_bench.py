#!/usr/bin/python3
"""Runs the page's benchmark in headless Chromium and prints the driver's RESULT lines.

usage: page_bench.py BUILD_DIR [--reps N] [--items N] [--only WORKLOAD] [--program NAME]
                      [--profile FOLDER] [--most-invokes-per-move N]
                      [--most-pixels-read-per-move N] [--optimized-code]

BUILD_DIR is a web build folder that holds bench-page/NAME.js (default clb-bench-page) and the
page's fonts in web/fonts/. Each run is one workload in a browser of its own, as the native driver
runs each in a process of its own: the page loads the module and the fonts, then runs main with
the workload's arguments. The workloads are the fill of N items with its first frame and the
moves with their frames (N 32767 by default), each REPS times (default 5); --only runs one of
them, as when two builds are compared run by run. Exits 1 when a run
fails, prints no RESULT line within the time limit, or fills another count than asked.

The timed part is native's, call for call: the driver is bench/bench_once.cpp, compiled for the
page. A fill's texts (32,767 "Item NNNNN", shuffled) are made before the clock starts, as native
makes them; the timed part is one C++ loop of AddItem over them, as a C++ caller adds, and the
first frame. No call enters the module from JavaScript per item, and no text is converted at the
boundary. The playground's Fill, an entry through the gate per item, 500 to an animation frame,
is not what this measures.

A frame here is what the live page composes at each animation frame: the form's frame in the
module's memory, the rows that changed drawn on the canvas and read back from it, as the live
page does before it puts the changed rectangle on its visible canvas. That last put (a compare with
the frame shown and one putImageData) is left out, as the native driver's frame ends at the
composed frame too; so the figure measures nothing the page does not do.

Each RESULT line of the page tells `invokes`: the calls out of the module through an invoke (a
round trip through JavaScript each) in the timed part. With --most-invokes-per-move the moves fail
when they made more than N of them per move on average: a count, steady where times are not, that
catches a move's path falling back to calls the page pays dearly for. They tell `pixels_read` too:
the device pixels read back from a canvas (see hosts/web/canvas.js), which
--most-pixels-read-per-move bounds on average the same way.

A page's module starts cold: the browser's engine compiles each function when it is first
called, with its baseline compiler, and compiles the hot ones again with its optimizing compiler
in the background, so a fill runs partly in baseline code. With --optimized-code the browser is
told to compile the whole module with its optimizing compiler as it loads (before main, so
outside the timed part), as a native program's code is compiled before it runs; each RESULT line
then ends in code=optimized. The gap between the two runs is the cost of the engine's tiers, not
of the module's code; the figure the page's user pays is the one without.

With --profile each workload runs once under the DevTools protocol's sampling profiler, from the
call of main to its RESULT line: FOLDER gets WORKLOAD.cpuprofile (DevTools opens it), and the
functions that took the most samples are printed, by their own time and with what they called.
Names of the module's functions show only in a build linked with --profiling-funcs. The profile
holds the untimed set-up too: the host, the fonts and the control, and a fill's texts
(ShuffledItemTexts, about a fifth of a fill's samples); the timed part is what FillWith or Moves
called.
"""
import argparse
import collections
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
# A profile's sampling interval, and how many functions its summary names.
PROFILE_INTERVAL_US = 50
PROFILE_TOP = 25

# The fonts are loaded before main runs, since the driver measures a text while it sets up; when
# the run is profiled, main waits for window.clbStart(), called once the profiler runs.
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
    Module.clbLoadFonts('web/fonts/').then(function() {
      window.clbStart = function() { Module.callMain(%(arguments)s); };
      if (!%(wait)s) window.clbStart();
    }, function(error) { window.clbFailed = 'the fonts did not load: ' + error; });
  },
};
window.addEventListener('error', function(event) { window.clbFailed = String(event.message); });
</script>
<script src="bench-page/%(program)s.js"></script>
"""


def wait_for_result(browser):
    """The page's lines and its failure, once it printed a RESULT line, failed or ran out of time."""
    deadline = time.monotonic() + TIME_LIMIT
    while True:
        lines, failed = browser.execute_script("return [window.clbLines, window.clbFailed];")
        if failed or any(line.startswith("RESULT") for line in lines):
            return lines, failed
        if time.monotonic() >= deadline:
            return lines, None
        time.sleep(POLL)


def profiled(browser):
    """Starts main under the sampling profiler once the page is ready; the page's lines, its
    failure and the profile."""
    deadline = time.monotonic() + TIME_LIMIT
    while not browser.execute_script("return !!window.clbStart || !!window.clbFailed;"):
        if time.monotonic() >= deadline:
            break
        time.sleep(POLL)
    browser.execute_cdp_cmd("Profiler.enable", {})
    browser.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": PROFILE_INTERVAL_US})
    browser.execute_cdp_cmd("Profiler.start", {})
    browser.execute_script("if (window.clbStart) setTimeout(window.clbStart, 0);")
    lines, failed = wait_for_result(browser)
    return lines, failed, browser.execute_cdp_cmd("Profiler.stop", {})["profile"]


# The engine's flags that compile every function of a module with the optimizing compiler as the
# module loads.
OPTIMIZED_CODE_FLAGS = ("--js-flags=--no-liftoff --no-wasm-lazy-compilation",)


def run_once(folder, program, arguments, profile_to=None, flags=()):
    """One workload in a fresh browser with `flags` more: its RESULT line, or None after printing
    why not. With `profile_to` (a folder) it runs under the profiler, whose profile is written and
    summed up."""
    page = PAGE_TEMPLATE % {"arguments": json.dumps(arguments), "program": program,
                            "wait": json.dumps(profile_to is not None)}
    server = serve(folder, pages={PAGE: page})
    try:
        with tempfile.TemporaryDirectory() as user_data:
            browser = chromium(user_data, flags)
            try:
                browser.get(url_of(server, PAGE))
                if profile_to is None:
                    lines, failed = wait_for_result(browser)
                else:
                    lines, failed, profile = profiled(browser)
                    write_profile(profile, profile_to / f"{arguments[0]}.cpuprofile")
            finally:
                browser.quit()
    finally:
        server.shutdown()
    results = [line for line in lines if line.startswith("RESULT")]
    if results and not failed:
        return results[0]
    for line in lines:
        print(line, file=sys.stderr)
    print(f"{program} {' '.join(arguments)}: {failed or f'no result within {TIME_LIMIT} s'}",
          file=sys.stderr)
    return None


def write_profile(profile, path):
    """Writes the profile and prints the functions with the most samples, by their own samples
    and by those of everything they called too."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(profile))
    nodes = {node["id"]: node for node in profile["nodes"]}
    parents = {child: node["id"] for node in profile["nodes"] for child in node.get("children", [])}
    samples = collections.Counter(profile.get("samples", []))
    total = sum(samples.values()) or 1
    own, within = collections.Counter(), collections.Counter()
    for node, count in samples.items():
        own[function_name(nodes[node])] += count
        # Step: each function on the sample's stack once, however deep it recurses.
        seen = set()
        while node is not None:
            seen.add(function_name(nodes[node]))
            node = parents.get(node)
        for name in seen:
            within[name] += count
    print(f"== {path.name}: {total} samples of {PROFILE_INTERVAL_US} us", file=sys.stderr)
    for title, counts in (("own", own), ("with what it called", within)):
        print(f"-- {title}", file=sys.stderr)
        for name, count in counts.most_common(PROFILE_TOP):
            print(f"{100 * count / total:5.1f} % {name[:110]}", file=sys.stderr)


def function_name(node):
    frame = node["callFrame"]
    where = frame["url"].rsplit("/", 1)[-1]
    return f"{frame['functionName'] or '(anonymous)'}{' in ' + where if where else ''}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=pathlib.Path)
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--items", type=int, default=32767)
    parser.add_argument("--only", choices=["fill", "moves"])
    parser.add_argument("--program", default="clb-bench-page")
    parser.add_argument("--profile", type=pathlib.Path, metavar="FOLDER")
    parser.add_argument("--most-invokes-per-move", type=float, metavar="N")
    parser.add_argument("--most-pixels-read-per-move", type=float, metavar="N")
    parser.add_argument("--optimized-code", action="store_true")
    args = parser.parse_args()
    folder = args.build_dir.resolve()
    workloads = [[name, str(args.items)] for name in ("fill", "moves")
                 if args.only in (None, name)]
    failures = 0
    for _ in range(1 if args.profile else args.reps):
        for workload in workloads:
            result = run_once(folder, args.program, workload, args.profile,
                              OPTIMIZED_CODE_FLAGS if args.optimized_code else ())
            if result is None or f" count={args.items}" not in result:
                failures += 1
                if result:
                    print(f"{' '.join(workload)}: the list did not hold {args.items} items: {result}",
                          file=sys.stderr)
                continue
            print(result + (" code=optimized" if args.optimized_code else ""), flush=True)
            if workload[0] != "moves":
                continue
            for field, most in (("invokes", args.most_invokes_per_move),
                                ("pixels_read", args.most_pixels_read_per_move)):
                if not within_bound(result, field, most):
                    failures += 1
    return 1 if failures else 0


def within_bound(result, field, most_per_move):
    """Whether the moves' RESULT line tells no more of `field` per move than `most_per_move` (any
    number when that is None), after printing why not; a line without the field is not."""
    if most_per_move is None:
        return True
    fields = dict(pair.split("=", 1) for pair in result.split()[1:] if "=" in pair)
    per_move = float(fields.get(field, "nan")) / float(fields["frames"])
    if per_move <= most_per_move:
        return True
    print(f"moves: {per_move:.1f} {field} per move, more than {most_per_move:g}", file=sys.stderr)
    return False


if __name__ == "__main__":
    sys.exit(main())
