#!/usr/bin/env python3
"""Drives clb-shell with random scripts and compares it with the model after every line.

Each script line goes to the shell followed by `state`; the runner waits for exactly one answer
to each (a line that takes longer than the bound is a hang), checks the answer's kind against
the model's prediction, and compares the selection and scroll fields of the state. At the end the
shell must exit with 1 exactly when some line printed `fail:`, must print nothing more, and its
error stream must hold no sanitizer report. A failing script is shrunk by deleting lines while
it still fails, and the minimal script can be kept in a folder that later runs replay.

    run_scripts.py --shell PATH [--seed N] [--count K] [--lines L] [-j J]
                   [--replay DIR] [--keep DIR] [--timeout S]
"""

import argparse
import json
import multiprocessing
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # the tests run from the source tree and leave nothing in it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from clb_model import Refused, Shell, code_units, read_text, single  # noqa: E402
from script_generator import Generator  # noqa: E402

COMPARED = ["LastItem", "CurIndex", "ShownIndex", "Scrolling", "LastImage"]
COMPARED_SINGLES = [("TheList", "Top"), ("ScrollBox", "Top")]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Mismatch(Exception):
    """Where the shell and the model part, with what each said."""

    def __init__(self, number, line, message, kind):
        super().__init__(f"line {number}: {line}\n    {message}")
        self.number = number
        self.kind = kind  # what went wrong, without the figures: shrinking keeps it


class ShellProcess:
    """One clb-shell run whose answers arrive one line at a time, each within a bound."""

    def __init__(self, shell, folder, timeout):
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=1"))
        self.process = subprocess.Popen([shell], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=folder, env=env, text=True,
                                        encoding="utf-8", errors="replace", bufsize=1)
        self.timeout = timeout
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self.pump, args=(self.process.stdout, self.lines),
                         daemon=True).start()
        threading.Thread(target=lambda: self.errors.extend(self.process.stderr),
                         daemon=True).start()

    @staticmethod
    def pump(stream, lines):
        for line in stream:
            lines.put(line.rstrip("\n"))
        lines.put(None)

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def answer(self):
        try:
            line = self.lines.get(timeout=self.timeout)
        except queue.Empty:
            raise TimeoutError(f"no answer within {self.timeout} s")
        if line is None:
            raise EOFError("the shell ended before it answered")
        return line

    def finish(self):
        """Ends the input; returns the exit status and anything printed after the last answer."""
        self.process.stdin.close()
        try:
            status = self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TimeoutError("the shell did not end after its input")
        extra = []
        while True:
            line = self.lines.get(timeout=self.timeout)
            if line is None:
                break
            extra.append(line)
        return status, extra

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def expected_answer(predicted, actual):
    """None when the shell's answer is of the predicted kind, else what was expected."""
    if predicted == "any":
        return None
    if predicted == "ok":
        return None if actual == "ok" else "ok"
    if predicted == "fail":
        return None if actual.startswith("fail: ") else "fail: ..."
    if predicted[0] == "error":
        error = f"error {predicted[1]}: "
        return None if actual.startswith(error) else error + "..."
    if predicted[0] == "text":
        return None if printed_text(actual) == predicted[1] else f"the text {predicted[1]}"
    if predicted[0] == "items":
        return None if printed_items(actual) == predicted[1] else f"the items {predicted[1]}"
    return None if actual == predicted[1] else predicted[1]


def printed_text(actual):
    """A printed text as code units, or None when it is not a quoted text."""
    try:
        return read_text(actual)
    except (Refused, KeyError, IndexError, ValueError):
        return None


def printed_items(actual):
    """The `items` line as [text units, image index] slots, None for no storage."""
    try:
        record = json.loads(actual)
    except json.JSONDecodeError:
        return "not JSON"
    if record.get("Items") is None:
        return None
    return [[code_units(text), image] for text, image in zip(record["Items"], record["ItemImages"])]


def compare_state(model, state):
    """The fields that differ between the control's state and the model, as text."""
    control = model.control
    differences = []
    expected = {"LastItem": control.last_item, "CurIndex": control.cur_index,
                "ShownIndex": control.shown_index, "Scrolling": control.scrolling,
                "LastImage": control.last_image}
    for key in COMPARED:
        if state.get(key) != expected[key]:
            differences.append(f"{key} {state.get(key)} (model {expected[key]})")
    expected_singles = {("TheList", "Top"): control.list_top,
                        ("ScrollBox", "Top"): control.thumb_top}
    for child, key in COMPARED_SINGLES:
        value = state.get(child, {}).get(key)
        if value is None or single(float(value)) != single(expected_singles[(child, key)]):
            differences.append(f"{child}.{key} {value} (model {expected_singles[(child, key)]:g})")
    return differences


def check_line(shell, model, number, line):
    """Sends one line and `state`, and compares both answers with the model."""
    shell.send(line)
    shell.send("state")
    actual = shell.answer()
    state_text = shell.answer()
    try:
        state = json.loads(state_text) if state_text.startswith("{") else None
    except json.JSONDecodeError:
        raise Mismatch(number, line, f"the state is not JSON: {state_text[:200]}", "state")

    def learn():
        if state is None:
            raise Mismatch(number, line, f"no state to learn the row height from: {state_text}",
                           "state")
        return state["RowHeight"]

    predicted = model.answer(line, learn)
    wrong = expected_answer(predicted, actual)
    if wrong is not None:
        raise Mismatch(number, line, f"printed {actual[:200]!r}, the model expected {wrong!r}",
                       f"answer {wrong[:8]!r}")
    if model.control is None:
        return True  # `state` fails too while no control is made
    if state is None:
        raise Mismatch(number, line, f"state printed {state_text[:200]!r}", "state")
    differences = compare_state(model, state)
    if differences:
        raise Mismatch(number, line, "; ".join(differences),
                       " ".join(d.split()[0] for d in differences))
    return actual.startswith("fail: ")


def run_script(shell_path, lines, timeout):
    """None when the shell and the model agree on every line, else the mismatch as text."""
    with tempfile.TemporaryDirectory(prefix="clb-model-") as folder:
        shell = ShellProcess(shell_path, folder, timeout)
        model = Shell()
        failed = False
        try:
            for number, line in enumerate(lines, 1):
                failed |= check_line(shell, model, number, line)
            status, extra = shell.finish()
        except Mismatch as mismatch:
            return str(mismatch), mismatch.number, mismatch.kind
        except (TimeoutError, EOFError, BrokenPipeError) as error:
            return f"after {number} lines: {error}", number, type(error).__name__
        finally:
            shell.kill()
        report = [e.rstrip() for e in shell.errors if any(m in e for m in SANITIZER_MARKS)]
        if report:
            return "sanitizer: " + "; ".join(report[:3]), len(lines), "sanitizer"
        if extra:
            return f"{len(extra)} answers after the last line: {extra[:3]}", len(lines), "extra"
        if status != (1 if failed else 0):
            return f"exit status {status}, expected {1 if failed else 0}", len(lines), "status"
    return None


def shrink(shell_path, lines, timeout):
    """A shorter script that fails the same way: chunks of lines deleted while it still does."""
    result = run_script(shell_path, lines, timeout)
    if result is None:
        return lines
    lines, kind = lines[:result[1]], result[2]  # nothing after the failing line matters

    def still_fails(candidate):
        again = run_script(shell_path, candidate, timeout)
        return again is not None and again[2] == kind

    chunk = max(1, len(lines) // 2)
    while chunk >= 1:
        start = 0
        while start < len(lines):
            candidate = lines[:start] + lines[start + chunk:]
            if candidate and still_fails(candidate):
                lines = candidate
            else:
                start += chunk
        chunk //= 2
    return lines


def one_seed(arguments):
    shell_path, seed, length, timeout = arguments
    lines = Generator(seed).script(length)
    result = run_script(shell_path, lines, timeout)
    return seed, lines, None if result is None else result[0]


def replay(shell_path, folder, timeout):
    """Every kept script in folder, in name order; the number that failed."""
    failures = 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".clb"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as script:
            lines = [line.rstrip("\n") for line in script if line.strip()
                     and not line.startswith("#")]
        result = run_script(shell_path, lines, timeout)
        if result is not None:
            failures += 1
            print(f"FAILED {name}: {result[0]}")
    return failures


def keep_script(folder, seed, lines, message):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"seed-{seed}.clb")
    with open(path, "w", encoding="utf-8") as script:
        script.write(f"# shrunk from the random script of seed {seed}; it failed with:\n")
        for text in message.splitlines():
            script.write(f"#   {text}\n")
        script.write("\n".join(lines) + "\n")
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--shell", required=True, help="the clb-shell to drive")
    parser.add_argument("--seed", type=int, default=1, help="the first seed")
    parser.add_argument("--count", type=int, default=0, help="how many random scripts")
    parser.add_argument("--lines", type=int, default=1000, help="lines per random script")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="scripts run at once")
    parser.add_argument("--replay", help="a folder of kept scripts to run first")
    parser.add_argument("--keep", help="where to keep the shrunk form of a failing script")
    parser.add_argument("--timeout", type=float, default=30, help="seconds one line may take")
    parser.add_argument("--stop-after", type=int, default=3,
                        help="failures to shrink and report before stopping")
    options = parser.parse_args()
    options.shell = os.path.abspath(options.shell)  # each script runs in a folder of its own

    started = time.monotonic()
    failures = replay(options.shell, options.replay, options.timeout) if options.replay else 0
    passed, failed = run_batch(options, failures)
    if options.count:
        print(f"{passed} of {options.count} scripts of {options.lines} lines passed "
              f"(seeds {options.seed} to {options.seed + options.count - 1}) in "
              f"{time.monotonic() - started:.0f} s")
    return 1 if failures + failed else 0


def run_batch(options, failures_before):
    """The random scripts, several at once; each failure reported, and shrunk when asked."""
    tasks = [(options.shell, options.seed + k, options.lines, options.timeout)
             for k in range(options.count)]
    passed = failed = 0
    with multiprocessing.Pool(max(1, options.jobs)) as pool:
        for seed, lines, message in pool.imap_unordered(one_seed, tasks):
            if message is None:
                passed += 1
                continue
            failed += 1
            report_failure(options, seed, lines, message)
            if failures_before + failed >= options.stop_after:
                pool.terminate()
                break
    return passed, failed


def report_failure(options, seed, lines, message):
    print(f"FAILED seed {seed}: {message}")
    print(f"  again: {sys.argv[0]} --shell {options.shell} --seed {seed} --count 1 "
          f"--lines {options.lines}")
    if options.keep:
        small = shrink(options.shell, lines, options.timeout)
        print(f"  shrunk to {len(small)} lines: {keep_script(options.keep, seed, small, message)}")


if __name__ == "__main__":
    sys.exit(main())
