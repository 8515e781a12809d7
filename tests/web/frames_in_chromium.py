#!/usr/bin/python3
"""Runs the frame scripts on the native clb-shell, then the web program that compares its frames
with the native ones in headless Chromium.

usage: frames_in_chromium.py NATIVE_SHELL SCRIPTS FIXTURES FONTS PROGRAM.js

Each script of SCRIPTS is run by NATIVE_SHELL (the native build's clb-shell, which must exist)
in frames-native/ beside PROGRAM.js, where its png lines write the native frames; FIXTURES (the
pictures the scripts load, as fixtures/) and FONTS (the page's font folder, as fonts/) are linked
there too, and the folder is served with the program by run_in_chromium.py.
"""
import pathlib
import shutil
import subprocess
import sys

import run_in_chromium


def native_frames(shell, scripts, fixtures, fonts, folder):
    """Writes the native frames into `folder`; an error message, or None."""
    if not shell.is_file():
        return (f"the native clb-shell is missing at {shell}: build the native tree first "
                "(cmake -S . -B build -G Ninja && cmake --build build)")
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "fixtures").symlink_to(fixtures.resolve())
    (folder / "fonts").symlink_to(fonts.resolve())
    for script in sorted(scripts.glob("*.clb")):
        run = subprocess.run([str(shell), str(script)], cwd=folder, capture_output=True, text=True,
                             timeout=60, check=False)
        answers = run.stdout.splitlines()
        if run.returncode != 0 or any(answer != "ok" for answer in answers):
            return f"the native clb-shell failed on {script.name}:\n{run.stdout}{run.stderr}"
    return None


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    shell, scripts, fixtures, fonts, program = (pathlib.Path(a) for a in sys.argv[1:])
    program = program.resolve()
    failure = native_frames(shell, scripts, fixtures, fonts, program.parent / "frames-native")
    if failure:
        print(failure, flush=True)
        return 1
    return run_in_chromium.run(program, [])


if __name__ == "__main__":
    sys.exit(main())
