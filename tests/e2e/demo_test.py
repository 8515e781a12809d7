#!/usr/bin/env python3
"""End-to-end test of clb-demo on an X display: a click on a row, the Down key and a drag of the
thumb, each done with xdotool as a person would. After each, the demo's state line says which row
is selected and where the list and the thumb are; a screenshot of the screen must show the
selection box on that row and the thumb at that place, and the demo's log must have received the
control's events in the order the input raises them.

Then the demo's own duties: its method calls logged with their arguments and results, the toggle
that leaves pointer moves out of the log, a fill cancelled part-way that keeps what it added, and
a fill into a full list that says so in plain words. The demo starts on the desktop theme, so the
colours looked for are the ones the state line says the control has, and those must be the
theme's (Adwaita, which the test asks for).

Usage: demo_test.py CLB_DEMO   (on a display: run it through with-display.sh)
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

TIMEOUT = 30  # seconds for anything the demo or the X server has to do
# Adwaita's view background, selected rows and scroll bar, as RRGGBB.
THEME = {"back": "FFFFFF", "sel": "3584E4", "track": "CECECE"}
FULL = "the list holds its most, 32,767 items"


class Failure(Exception):
    pass


class Demo:
    """The running demo and what it has printed: state lines and log lines."""

    def __init__(self, program, *flags):
        # The theme whose colours the checks look for, whatever the machine's settings say.
        environment = dict(os.environ, GTK_THEME="Adwaita")
        self.process = subprocess.Popen(
            [program, "--sample", "--print-state", *flags], stdout=subprocess.PIPE, text=True,
            bufsize=1, env=environment)
        self.lines = queue.Queue()
        self.log = []  # every line but the state and widget lines, in order
        self.state = None
        self.widgets = {}  # name: (x, y, width, height) on the screen
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def _take(self, deadline):
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            return False
        if line is None:
            raise Failure("clb-demo ended early (exit status %s)" % self.process.wait())
        if line.startswith("state "):
            self.state = dict(pair.split("=", 1) for pair in line.split()[1:])
        elif line.startswith("widget "):
            name, *place = line.split()[1:]
            self.widgets[name] = tuple(map(int, place))
        else:
            self.log.append(line)
        return True

    def wait_for(self, what, test):
        """Reads lines until test(state) holds."""
        deadline = time.monotonic() + TIMEOUT
        while not (self.state and test(self.state)):
            if not self._take(deadline):
                raise Failure("timed out waiting for %s; last state %s" % (what, self.state))
        return self.state

    def wait_for_line(self, what, test, start=0):
        """Reads lines until one logged since `start` satisfies test(line); returns it."""
        deadline = time.monotonic() + TIMEOUT
        checked = start
        while True:
            for line in self.log[checked:]:
                if test(line):
                    return line
            checked = len(self.log)
            if not self._take(deadline):
                raise Failure("timed out waiting for %s" % what)

    def settle(self):
        """Reads what has been printed by now, waiting a little for lines still on their way."""
        while self._take(time.monotonic() + 0.3):
            pass

    def stop(self):
        self.process.kill()
        self.process.wait()


def number(state, key):
    return int(state[key])


def screen_origin(state):
    x, y = state["screen"].split(",")
    return int(x), int(y)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=TIMEOUT)


def move_pointer(x, y):
    """Moves the pointer and waits until it is there (xdotool's wait would not end for a move to
    where the pointer already is)."""
    here = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True,
                          capture_output=True, text=True, timeout=TIMEOUT).stdout
    if "X=%d\nY=%d\n" % (x, y) not in here:
        xdotool("mousemove", "--sync", x, y)


class Screenshot:
    def __init__(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                              capture_output=True, timeout=TIMEOUT).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not match or match.group(3) != b"255":
            raise Failure("the screenshot is not an 8-bit PPM")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.pixels = data[match.end():]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


def colour(state, key):
    value = int(state[key], 16)
    return (value >> 16, (value >> 8) & 0xFF, value & 0xFF)


def check_pixels(state):
    """The selection box on the selected row and the thumb at its place, or a list of faults."""
    shot = Screenshot()
    sx, sy = screen_origin(state)
    height = number(state, "height")
    row = number(state, "row")
    top = sy + number(state, "list_top")
    faults = []
    # A column near the canvas's right edge, where no text reaches.
    x = sx + number(state, "list_left") + number(state, "list_width") - 3
    selected = number(state, "listindex")
    for index in range(number(state, "lcount")):
        y = top + index * row + row // 2
        if not sy <= y < sy + height:
            continue
        want = colour(state, "sel" if index == selected else "back")
        if shot.at(x, y) != want:
            faults.append("row %d at y %d shows %s, not %s" % (index, y, shot.at(x, y), want))
    # The thumb's body is dark; the track around it is its back colour.
    tx = sx + number(state, "thumb_left") + number(state, "thumb_width") // 2
    thumb_top = sy + number(state, "thumb_top")
    thumb_bottom = thumb_top + number(state, "thumb_height")
    for y in range(sy + 1, sy + height - 1):
        pixel = shot.at(tx, y)
        if thumb_top + 2 <= y < thumb_bottom:
            if max(pixel) > 0x60:
                faults.append("the thumb is not at y %d (%s there)" % (y, pixel))
        elif not thumb_top <= y < thumb_bottom and pixel != colour(state, "track"):
            faults.append("the track at y %d shows %s" % (y, pixel))
    return faults


def expect_pixels(state):
    """Screenshots until the screen shows the state (a repaint may still be on its way)."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        faults = check_pixels(state)
        if not faults:
            return
        if time.monotonic() > deadline:
            raise Failure("the screen does not show the state %s: %s" % (state, faults[:5]))
        time.sleep(0.2)


def events_since(demo, start):
    """The control's events logged since `start`, moves left out."""
    return [line[len("event "):] for line in demo.log[start:]
            if line.startswith("event ") and not line.startswith("event MouseMove")]


def expect_events(demo, start, wanted):
    deadline = time.monotonic() + TIMEOUT
    while True:
        got = events_since(demo, start)
        if len(got) >= len(wanted) or time.monotonic() > deadline:
            break
        demo._take(deadline)
    demo.settle()
    got = events_since(demo, start)
    if got != wanted:
        raise Failure("events %s, expected %s" % (got, wanted))


def click_a_row(demo, state):
    sx, sy = screen_origin(state)
    row = number(state, "row")
    x, y = 20, 2 * row + row // 2  # in the canvas, which is at the top of the list
    start = len(demo.log)
    move_pointer(sx + number(state, "list_left") + x, sy + y)
    xdotool("click", 1)
    state = demo.wait_for("the click to select row 2", lambda s: s["listindex"] == "2")
    expect_events(demo, start, ["MouseDown Button=1 Shift=0 x=%d y=%d" % (x, y),
                                "MouseUp Button=1 Shift=0 x=%d y=%d" % (x, y), "Click"])
    expect_pixels(demo.state)
    return demo.state


def press_down(demo, state):
    start = len(demo.log)
    xdotool("key", "Down")
    demo.wait_for("Down to select row 3", lambda s: s["listindex"] == "3")
    expect_events(demo, start, ["KeyDown KeyCode=40 Shift=0", "KeyUp KeyCode=40 Shift=0"])
    expect_pixels(demo.state)
    return demo.state


def drag_the_thumb(demo, state, distance):
    """Drags the thumb down by `distance` pixels; the pointer may leave the control on the way,
    and the thumb keeps following it until the button is released."""
    sx, sy = screen_origin(state)
    x = sx + number(state, "thumb_left") + number(state, "thumb_width") // 2
    y = sy + number(state, "thumb_top") + number(state, "thumb_height") // 2
    lowest = number(state, "height") - number(state, "thumb_height") - 1
    wanted_top = min(number(state, "thumb_top") + distance, lowest)
    start = len(demo.log)
    move_pointer(x, y)
    xdotool("mousedown", 1)
    for step in [*range(5, distance, 5), distance]:
        move_pointer(x, y + step)
    xdotool("mouseup", 1)
    state = demo.wait_for("the thumb to reach %d" % wanted_top,
                          lambda s: number(s, "thumb_top") == wanted_top)
    if number(state, "list_top") >= 0:
        raise Failure("the list did not scroll with the thumb: %s" % state)
    # Thumb input raises nothing to the host.
    expect_events(demo, start, [])
    expect_pixels(demo.state)
    return demo.state


def click_widget(demo, name, times=1):
    x, y, width, height = demo.widgets[name]
    move_pointer(x + width // 2, y + height // 2)
    xdotool("click", "--repeat", times, 1)


def sample_calls_logged(demo):
    """The sample list is made by calls, each logged with its arguments and result."""
    want = ["call AddImage(<picture 12 x 12>): picture %d" % i for i in range(3)]
    want += ['call AddItem("Apple", 0): done', 'call AddItem("Avocado", 1): done']
    calls = [line for line in demo.log if line.startswith("call Add")]
    if calls[:5] != want:
        raise Failure("the sample list's calls are logged as %s, not %s" % (calls[:5], want))


def move_down_logged(demo, state):
    """A click on MoveDown logs the call, and the selection moves."""
    start = len(demo.log)
    wanted = number(state, "listindex") + 1
    click_widget(demo, "move_down")
    demo.wait_for("MoveDown to select row %d" % wanted,
                  lambda s: number(s, "listindex") == wanted)
    demo.wait_for_line("the MoveDown call", lambda line: line == "call MoveDown(): done", start)
    if any(line.startswith("call") for line in demo.log[start:-1]):
        raise Failure("other calls logged with MoveDown: %s" % demo.log[start:])
    return demo.state


def moves_logged(demo, state, x):
    """Moves over the list from column x, then a click; the lines the log got for them."""
    sx, sy = screen_origin(state)
    start = len(demo.log)
    for step in range(5):
        move_pointer(sx + x + 4 * step, sy + 20 + 3 * step)
    xdotool("click", 1)
    demo.wait_for_line("the click's Click", lambda line: line == "event Click", start)
    demo.settle()
    return demo.log[start:]


def hidden_moves(demo, state):
    """MouseMove is logged until the toggle hides it; the other events still are."""
    if not any(line.startswith("event MouseMove") for line in moves_logged(demo, state, 30)):
        raise Failure("pointer moves are not logged while shown")
    click_widget(demo, "hide_moves")
    demo.settle()
    lines = moves_logged(demo, state, 80)
    if any(line.startswith("event MouseMove") for line in lines):
        raise Failure("pointer moves are logged while hidden: %s" % lines)
    if not any(line.startswith("event MouseDown Button=1 Shift=0 x=96 ") for line in lines):
        raise Failure("the click is not logged beside the hidden moves: %s" % lines)


def start_fill(demo, count):
    click_widget(demo, "fill_count", times=3)  # selects the number there
    xdotool("type", str(count))
    click_widget(demo, "fill")


def fill_cancelled(demo, state):
    """A graphical fill of the most items, a few at a time (the demo runs with --fill-step),
    cancelled once it has begun: the items added stay, and no more come after the Cancel."""
    click_widget(demo, "tile")
    click_widget(demo, "graphical")
    demo.wait_for_line("Graphical on", lambda line: line == "call SetGraphical(-1): done")
    before = number(demo.state, "lcount")
    start = len(demo.log)
    start_fill(demo, 32767)
    demo.wait_for("the fill to begin", lambda s: number(s, "lcount") > before)
    click_widget(demo, "cancel")
    line = demo.wait_for_line("the fill to stop", lambda line: line.startswith("Fill: "), start)
    match = re.fullmatch(r"Fill: cancelled, (\d+) of 32767 items added", line)
    if not match or not 0 < int(match.group(1)) < 32767:
        raise Failure("a cancelled fill says %r" % line)
    added = int(match.group(1))
    demo.settle()
    time.sleep(0.5)
    demo.settle()
    if number(demo.state, "lcount") != before + added:
        raise Failure("the list holds %s items after a fill that added %d to %d"
                      % (demo.state["lcount"], added, before))
    calls = 'call AddItem("Item 1") … AddItem("Item %d"): done' % added
    if calls not in demo.log:
        raise Failure("the fill's calls are not logged as %r" % calls)
    return demo.state


def fill_to_full(demo, state):
    """A fill past the most items stops at the full list with a plain message."""
    click_widget(demo, "graphical")  # a plain fill is quick
    demo.wait_for_line("Graphical off", lambda line: line == "call SetGraphical(0): done")
    room = 32767 - number(demo.state, "lcount")
    start = len(demo.log)
    start_fill(demo, 32767)
    line = demo.wait_for_line("the fill to end", lambda line: line.startswith("Fill: "), start)
    if line != "Fill: %d of 32767 items added" % room:
        raise Failure("a fill into the full list says %r" % line)
    error = 'call AddItem("Item %d"): error: %s' % (room + 1, FULL)
    if error not in demo.log:
        raise Failure("no %r in the log: %s" % (error, demo.log[-5:]))
    if any("Overflow" in line for line in demo.log):
        raise Failure("the full list is told as an overflow")
    demo.settle()
    if demo.state["lcount"] != "32767":
        raise Failure("the full list holds %s items" % demo.state["lcount"])


def main():
    demo = Demo(sys.argv[1], "--fill-step", "20")
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                        "CustomListBox demo"], check=True, capture_output=True, timeout=TIMEOUT)
        state = demo.wait_for("the control on screen",
                              lambda s: s["screen"] != "0,0" and s["height"] == "105")
        if state["width"] != "230" or state["scrolling"] != "-1":
            raise Failure("the sample list should start at 230 x 105 and scroll: %s" % state)
        if {key: state[key] for key in THEME} != THEME:
            raise Failure("the demo does not start on the desktop theme: %s" % state)
        expect_pixels(state)
        sample_calls_logged(demo)
        state = click_a_row(demo, state)
        state = press_down(demo, state)
        state = move_down_logged(demo, state)
        state = drag_the_thumb(demo, state, 30)
        # Far below the control, over the rest of the window: the thumb stops at the bottom.
        state = drag_the_thumb(demo, state, 150)
        hidden_moves(demo, state)
        state = fill_cancelled(demo, demo.state)
        fill_to_full(demo, state)
    except (Failure, subprocess.SubprocessError) as e:
        print("FAILED: %s" % e)
        print("log:\n  " + "\n  ".join(demo.log[-40:]))
        return 1
    finally:
        demo.stop()
    print("passed: click, Down, MoveDown and thumb drags shown and logged as the state says; "
          "hidden moves, a cancelled fill and a fill into the full list logged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
