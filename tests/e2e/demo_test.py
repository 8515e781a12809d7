#!/usr/bin/env python3
"""End-to-end test of clb-demo on an X display: a click on a row, the Down key and a drag of the
thumb, each done with xdotool as a person would. After each, the demo's state line says which row
is selected and where the list and the thumb are; a screenshot of the screen must show the
selection box on that row and the thumb at that place, and the demo's log must have received the
control's events in the order the input raises them.

Usage: demo_test.py CLB_DEMO   (on a display: run it through with-display.sh)
"""
import queue
import re
import subprocess
import sys
import threading
import time

TIMEOUT = 30  # seconds for anything the demo or the X server has to do
SEL_BOX = (0x00, 0xC0, 0xC0)  # SelBoxColor 0x00C0C000, as red, green, blue
BACK = (0xFF, 0xFF, 0xFF)  # BackColor
TRACK = (0xC0, 0xC0, 0xC0)  # ScrollBarBackColor


class Failure(Exception):
    pass


class Demo:
    """The running demo and what it has printed: state lines and log lines."""

    def __init__(self, program, *flags):
        self.process = subprocess.Popen(
            [program, "--sample", "--print-state", *flags], stdout=subprocess.PIPE, text=True,
            bufsize=1)
        self.lines = queue.Queue()
        self.log = []  # every line but the state lines, in order
        self.state = None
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
        want = SEL_BOX if index == selected else BACK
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
        elif not thumb_top <= y < thumb_bottom and pixel != TRACK:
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


def main():
    demo = Demo(sys.argv[1])
    try:
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                        "CustomListBox demo"], check=True, capture_output=True, timeout=TIMEOUT)
        state = demo.wait_for("the control on screen",
                              lambda s: s["screen"] != "0,0" and s["height"] == "105")
        if state["width"] != "230" or state["scrolling"] != "-1":
            raise Failure("the sample list should start at 230 x 105 and scroll: %s" % state)
        expect_pixels(state)
        state = click_a_row(demo, state)
        state = press_down(demo, state)
        state = drag_the_thumb(demo, state, 30)
        # Far below the control, over the rest of the window: the thumb stops at the bottom.
        drag_the_thumb(demo, state, 150)
    except (Failure, subprocess.SubprocessError) as e:
        print("FAILED: %s" % e)
        print("log:\n  " + "\n  ".join(demo.log[-40:]))
        return 1
    finally:
        demo.stop()
    print("passed: click, Down and thumb drags shown and logged as the state says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
