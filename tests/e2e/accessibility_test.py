#!/usr/bin/env python3
"""clb-demo as a screen reader reads it, through AT-SPI: the list, its name and its items; the
selected item after a click, after Down and after a selection made through the list itself; and
the notices a reader is sent (the selection changed, the item that now has the keyboard, items
added or removed), in the order the changes happen, as the items also change through the demo's
buttons.

Usage: accessibility_test.py CLB_DEMO
(on a display and an accessibility bus: run it through with-display.sh and
with-accessibility-bus.sh, by the system's Python, which has pyatspi)
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_test import TIMEOUT, Demo, Failure, click_a_row, number, press_down  # noqa: E402

# The demo's sample list, in order.
SAMPLE = ["Apple", "Avocado", "Bilberry", "Cherry", "Cucumber", "Fig", "Grape", "Kale", "Lemon",
          "Plum", "Strawberry", "Zucchini"]


def until(what, test):
    """Runs the reader's side (its notices come through GLib) until test() holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + TIMEOUT
    while True:
        while context.pending():
            context.iteration(False)
        result = test()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s" % what)
        context.iteration(False) or time.sleep(0.01)


def find(root, test):
    """The first object under root that passes test, breadth first, leaving out the children
    of an object that manages its own (a long list)."""
    level = [root]
    while level:
        below = []
        for o in level:
            if o is None:
                continue
            if test(o):
                return o
            if not o.getState().contains(pyatspi.STATE_MANAGES_DESCENDANTS):
                below.extend(o)
        level = below
    return None


def find_app():
    def look():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "clb-demo":
                return app
        return None
    return until("clb-demo on the accessibility bus", look)


class Notices:
    """What the list tells a reader: selection changes, the item that has the keyboard, and
    children added or removed."""

    KINDS = ["object:selection-changed", "object:children-changed",
             "object:active-descendant-changed"]

    def __init__(self):
        self.got = []
        pyatspi.Registry.registerEventListener(self._heard, *self.KINDS)

    def _heard(self, event):
        if event.source.getRoleName() != "list box":
            return
        if event.type.startswith("object:children-changed"):
            self.got.append("%s %d" % (event.type.split(":")[-1], event.detail1))
        elif event.type == "object:active-descendant-changed":
            self.got.append("focus %s" % event.any_data.name)
        else:
            self.got.append("selection")

    def expect(self, wanted):
        """Waits for the notices since the last call, and checks them."""
        until("notices %s (got %s)" % (wanted, self.got), lambda: len(self.got) >= len(wanted))
        # Anything more that is on its way comes before the next step's notices.
        end = time.monotonic() + 0.3
        while time.monotonic() < end:
            GLib.MainContext.default().iteration(False) or time.sleep(0.01)
        got, self.got = self.got, []
        if got != wanted:
            raise Failure("notices %s, expected %s" % (got, wanted))


def names(items):
    return [items.getChildAtIndex(i).name for i in range(items.childCount)]


def check_selected(items, index):
    selection = items.querySelection()
    if index < 0:
        if selection.nSelectedChildren != 0:
            raise Failure("an item is still selected")
        return
    chosen = selection.getSelectedChild(0) if selection.nSelectedChildren == 1 else None
    if chosen is None or chosen.getIndexInParent() != index:
        raise Failure("selected: %s, not item %d" % (chosen, index))
    for i in range(items.childCount):
        state = items.getChildAtIndex(i).getState()
        if state.contains(pyatspi.STATE_SELECTED) != (i == index):
            raise Failure("item %d says selected=%s" % (i, not i == index))


def check_list(items, state):
    if items.name != "Items":
        raise Failure("the list is named %r" % items.name)
    if items.childCount != number(state, "lcount"):
        raise Failure("%d children for %s items" % (items.childCount, state["lcount"]))
    if names(items) != SAMPLE:
        raise Failure("items %s" % names(items))
    # Showing: the rows some of which lie inside the control.
    row, top, height = number(state, "row"), number(state, "list_top"), number(state, "height")
    for i in range(items.childCount):
        showing = top + i * row < height and top + (i + 1) * row > 0
        item = items.getChildAtIndex(i)
        if item.getRoleName() != "list item" or not item.getState().contains(
                pyatspi.STATE_SELECTABLE):
            raise Failure("item %d is a %s" % (i, item.getRoleName()))
        if item.getState().contains(pyatspi.STATE_SHOWING) != showing:
            raise Failure("item %d should %sbe showing" % (i, "" if showing else "not "))


def press(app, label, demo, test, what):
    button = find(app, lambda o: o.getRoleName() == "push button" and o.name == label)
    button.queryAction().doAction(0)
    demo.wait_for(what, test)


def main():
    demo = Demo(sys.argv[1])
    try:
        state = demo.wait_for("the control on screen",
                              lambda s: s["screen"] != "0,0" and s["height"] == "105")
        app = find_app()
        items = find(app, lambda o: o.getRoleName() == "list box")
        if items is None:
            raise Failure("no list box in clb-demo")
        check_list(items, state)
        notices = Notices()
        items.name  # a call answered after the demo has learned what the reader listens to

        if not items.getState().contains(pyatspi.STATE_FOCUSED):
            raise Failure("the list does not have the keyboard")
        state = click_a_row(demo, state)
        notices.expect(["selection", "focus Bilberry"])
        check_selected(items, 2)
        state = press_down(demo, state)
        notices.expect(["selection", "focus Cherry"])
        check_selected(items, 3)
        # A reader selects, through the list.
        if not items.querySelection().selectChild(5):
            raise Failure("the list refused to select item 5")
        notices.expect(["selection", "focus Fig"])
        check_selected(items, 5)

        add = find(app, lambda o: o.getRoleName() == "push button" and o.name == "AddItem")
        add.parent.getChildAtIndex(0).queryEditableText().setTextContents("Mango")
        press(app, "AddItem", demo, lambda s: s["lcount"] == "13", "AddItem")
        notices.expect(["add 12"])
        if items.childCount != 13 or items.getChildAtIndex(12).name != "Mango":
            raise Failure("after AddItem: %s" % names(items))
        press(app, "RemoveItem", demo, lambda s: s["lcount"] == "12", "RemoveItem 0")
        # The selected item stays selected; its index is one less.
        notices.expect(["remove 0", "selection", "focus Fig"])
        check_selected(items, 4)
        if names(items) != SAMPLE[1:] + ["Mango"]:
            raise Failure("after RemoveItem: %s" % names(items))
        press(app, "Clear", demo, lambda s: s["lcount"] == "0", "Clear")
        notices.expect(["remove %d" % i for i in range(11, -1, -1)] + ["selection"])
        if items.childCount != 0:
            raise Failure("%d children after Clear" % items.childCount)
        check_selected(items, -1)
    except Failure as e:
        print("FAILED: %s" % e)
        print("log:\n  " + "\n  ".join(demo.log[-40:]))
        return 1
    finally:
        demo.stop()
    print("passed: the list, its items, the selection and the notices, read through AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
