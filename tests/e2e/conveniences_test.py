#!/usr/bin/env python3
"""End-to-end test of the desktop conveniences in clb-demo, driven with xdotool as a person would:
the wheel as buttons 4 and 5, Down with nothing selected, End, Home, PageDown and typed letters.
With the conveniences on (the demo's default) each must land the selection and the thumb where
the convenience puts them; with --no-conveniences the same input must leave them where the
control's own rules put them. Each time the demo's state line says where they are, a screenshot
must show it, and the control's key events must be raised alike in both runs. The focus ring
must show around the control while it has the keyboard, outside the control's own pixels.

Usage: conveniences_test.py CLB_DEMO   (on a display: run it through with-display.sh)
"""
import math
import subprocess
import sys
import time

from demo_test import (Demo, Failure, Screenshot, TIMEOUT, expect_pixels, move_pointer, number,
                       screen_origin, xdotool)

ROWS = ["Apple", "Avocado", "Bilberry", "Cherry", "Cucumber", "Fig", "Grape", "Kale", "Lemon",
        "Plum", "Strawberry", "Zucchini"]  # the sample list


def key_events(demo, start):
    """The key events logged since `start`."""
    return [line[len("event "):] for line in demo.log[start:]
            if line.startswith("event Key")]


def settled(demo, what, test):
    """Waits until the state passes `test`, then for anything still on its way, and checks that
    the state still passes and that the screen shows it."""
    demo.wait_for(what, test)
    time.sleep(0.3)
    demo.settle()
    if not test(demo.state):
        raise Failure("%s: the state moved on to %s" % (what, demo.state))
    expect_pixels(demo.state)
    return demo.state


def lowest_thumb(state):
    return number(state, "height") - number(state, "thumb_height") - 1


def wheel_thumb_step(state):
    """Thumb pixels for one notch: three rows through the thumb mapping, one pixel at least."""
    row, height = number(state, "row"), number(state, "height")
    extent = len(ROWS) * row - (height - 1)
    span = height - number(state, "thumb_height")
    return max(3 * row * span / extent, 1.0)


def list_top_for_thumb(state, thumb):
    row, height = number(state, "row"), number(state, "height")
    extent = len(ROWS) * row - (height - 1)
    span = height - number(state, "thumb_height")
    if thumb >= lowest_thumb(state):
        return -extent
    return -round((thumb - 1) * extent / span)


class Run:
    """One demo, with the conveniences on or off, and the key events it logged."""

    def __init__(self, program, on):
        self.on = on
        self.demo = Demo(program, *([] if on else ["--no-conveniences"]))
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                        "CustomListBox demo"], check=True, capture_output=True, timeout=TIMEOUT)
        self.state = self.demo.wait_for("the control on screen",
                                        lambda s: s["screen"] != "0,0" and s["height"] == "105")
        if self.state["listindex"] != "-1" or self.state["scrolling"] != "-1":
            raise Failure("the sample list should start with no selection, scrolling: %s"
                          % self.state)
        expect_pixels(self.state)
        # The pointer rests over the list, where the wheel goes.
        sx, sy = screen_origin(self.state)
        move_pointer(sx + 20, sy + 40)
        self.keys_start = len(self.demo.log)

    def expect(self, what, listindex, thumb_top=None):
        """The selection and the thumb; without a thumb place, the selected row in full view."""
        def test(s):
            if number(s, "listindex") != listindex:
                return False
            if thumb_top is not None:
                return number(s, "thumb_top") == thumb_top
            top = number(s, "list_top") + listindex * number(s, "row")
            return top >= 0 and top + number(s, "row") <= number(s, "height")
        try:
            self.state = settled(self.demo, what, test)
        except Failure as e:
            raise Failure("conveniences %s: %s" % ("on" if self.on else "off", e))

    def stop(self):
        self.demo.stop()


def keys_and_letters(run):
    """Down with nothing selected, End, Home, PageDown, and typed letters."""
    on = run.on
    row, height = number(run.state, "row"), number(run.state, "height")
    page = max(height // row - 1, 1)
    xdotool("key", "Down")
    run.expect("Down with nothing selected", 0 if on else -1, 1)
    xdotool("key", "End")
    run.expect("End", len(ROWS) - 1 if on else -1, lowest_thumb(run.state) if on else 1)
    xdotool("key", "Home")
    run.expect("Home", 0 if on else -1, 1)
    xdotool("key", "Next")
    run.expect("PageDown", page if on else -1, 1)
    # "c" from the page's row wraps round the end to Cherry; "cu" within the second, Cucumber;
    # after a pause of more than a second "k" starts again, Kale.
    xdotool("type", "--delay", "150", "cu")
    run.expect("typing cu", ROWS.index("Cucumber") if on else -1, 1)
    time.sleep(1.2)
    xdotool("type", "k")
    run.expect("typing k after a pause", ROWS.index("Kale") if on else -1, None if on else 1)


def wheel_turns(state, turns):
    """Where the thumb ends after whole notches of the wheel: whole thumb pixels move at each, the
    rest is kept for the next, and the thumb stays within its travel."""
    step = wheel_thumb_step(state)
    thumb, carry = number(state, "thumb_top"), 0.0
    for turn in turns:
        carry += turn * step
        move = math.trunc(carry + math.copysign(1e-9, carry))
        carry -= move
        thumb = min(max(thumb + move, 1), lowest_thumb(state))
    return thumb


def wheel(run):
    """Two notches down and one back up, as buttons 5 and 4 over the list."""
    start = run.state
    listindex = number(start, "listindex")
    down = wheel_turns(start, [1, 1]) if run.on else number(start, "thumb_top")
    back = wheel_turns(start, [1, 1, -1]) if run.on else number(start, "thumb_top")
    xdotool("click", "--repeat", "2", "--delay", "100", 5)
    run.expect("two notches of the wheel down", listindex, down)
    want_top = list_top_for_thumb(run.state, down) if run.on else number(start, "list_top")
    if abs(number(run.state, "list_top") - want_top) > 1:
        raise Failure("the list is at %d, not %d, for the thumb: %s"
                      % (number(run.state, "list_top"), want_top, run.state))
    xdotool("click", 4)
    run.expect("a notch back up", listindex, back)


def ring_row(state, shot):
    """The pixels just above the control, where the focus ring is drawn."""
    sx, sy = screen_origin(state)
    return [shot.at(x, sy - 1) for x in range(sx + 8, sx + number(state, "width") - 8)]


def focus_ring(run):
    """The ring shows while the list has the keyboard and goes when Tab takes it away; the
    control's own pixels are the same either way."""
    focused = ring_row(run.state, Screenshot())
    xdotool("key", "Tab")
    # With the conveniences off nothing should change: a second is long enough to see that.
    deadline = time.monotonic() + (TIMEOUT if run.on else 1.0)
    while ring_row(run.state, Screenshot()) == focused:
        if time.monotonic() > deadline:
            break
        time.sleep(0.2)
    unfocused = ring_row(run.state, Screenshot())
    if run.on and focused == unfocused:
        raise Failure("no focus ring shows above the control")
    if not run.on and focused != unfocused:
        raise Failure("something is drawn above the control with the conveniences off")
    expect_pixels(run.state)


def drive(program, on):
    run = Run(program, on)
    try:
        keys_and_letters(run)
        xdotool("key", "Home")
        run.expect("Home again", 0 if on else -1, 1)
        wheel(run)
        focus_ring(run)
        return key_events(run.demo, run.keys_start)
    finally:
        run.stop()


def main():
    try:
        events_on = drive(sys.argv[1], True)
        events_off = drive(sys.argv[1], False)
        # The control raises its key events alike, whatever the conveniences do after them.
        if events_on != events_off or not events_on:
            raise Failure("the key events differ:\n  on  %s\n  off %s" % (events_on, events_off))
    except (Failure, subprocess.SubprocessError) as e:
        print("FAILED: %s" % e)
        return 1
    print("passed: the wheel, the keys and typing act with the conveniences on, and leave the "
          "control's own behaviour with them off")
    return 0


if __name__ == "__main__":
    sys.exit(main())
