#!/usr/bin/python3
"""The playground in headless Chromium, driven as a person drives it: pointer and keys through the
DevTools protocol (Input.dispatchMouseEvent, Input.dispatchKeyEvent), the page's buttons, and the
events the control raises as the page's gate hands them to its subscribers.

usage: page_in_chromium.py input|robustness FOLDER CASES_PROGRAM

input       replays the desktop hosts' shared table of input and expected events (printed as JSON
            by CASES_PROGRAM, a program of the native build) on the page, each case on a freshly
            loaded page; every case's events and selection equal the table's
robustness  drag pauses nested as deep as the control lets them, an error thrown inside them, a
            page button pressed during a pause, a drag held below the list for a second, a press
            let go outside the page, the rows in view told once per change, a Fill of 32,767
            items and the item past them

FOLDER is the playground's folder (build-web/web), served on 127.0.0.1 only.

The test reaches the page's gate without the page's help: a script run before the page's own
wraps the gate's attach, post, settle and placeControl (which the page calls with its control
once it is made), requestAnimationFrame, so that frames are counted as the browser runs them, and
the page's clock, which the test may hold still.

The web tests' recording module (the page's module until the live host draws the page) gives
every press to the list and makes no Click; on it the cases with the scroll bar are skipped, the
table's Clicks are not expected, and the longest Fill, which slows with the list there, is
skipped. A handler is made to throw only where the module has that hook.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.support.ui import WebDriverWait

from browser import chromium, serve, url_of

# Run before the page's scripts: the gate, its control and its module once the page has them,
# every event raised, every animation frame run (with the answers the gate settled before it).
WATCH_PAGE = """
window.clbTest = { gate: null, module: null, control: 0, events: [], frames: 0, settledInFrame: [],
                   settles: [], heldAt: null };
// The page's clock, which the control's waits go by, can be held still: a wait then lasts until
// it is let go, however slowly the input comes.
{
  const now = Date.now.bind(Date);
  Date.now = () => clbTest.heldAt ?? now();
}
{
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    clbTest.frames += 1;
    clbTest.settledInFrame.push(0);
    callback(time);
  });
}
// The gate's class is there once gate.js has run, whose load event comes before the next script
// runs: the page's, which makes the gate and later attaches the module.
document.addEventListener('load', function watchGate() {
  if (typeof ClbGate === 'undefined') return;
  document.removeEventListener('load', watchGate, true);
  const attach = ClbGate.prototype.attach;
  ClbGate.prototype.attach = function (module) {
    clbTest.module = module;
    return attach.call(this, module);
  };
  // What each entry was (a method's name, a pointer's kind, else the op), and the order in
  // which they are answered.
  const posted = new Map();
  const post = ClbGate.prototype.post;
  ClbGate.prototype.post = function (op, fields = {}) {
    posted.set(this.nextId, op === 'call' ? fields.name : op === 'pointer' ? fields.kind : op);
    return post.call(this, op, fields);
  };
  const settle = ClbGate.prototype.settle;
  ClbGate.prototype.settle = function (id, ok, text) {
    if (clbTest.settledInFrame.length > 0) clbTest.settledInFrame[clbTest.settledInFrame.length - 1] += 1;
    clbTest.settles.push({ id, what: posted.get(id) });
    return settle.call(this, id, ok, text);
  };
  const place = ClbGate.prototype.placeControl;
  ClbGate.prototype.placeControl = function (control, where) {
    clbTest.gate = this;
    clbTest.control = control;
    this.subscribe((event) => clbTest.events.push(event));
    return place.call(this, control, where);
  };
}, true);
"""

# The DevTools protocol's modifier bits (Alt 1, Ctrl 2, Meta 4, Shift 8) for the control's Shift
# argument (Shift 1, Ctrl 2, Alt 4).
def modifiers_of(shift):
    return (8 if shift & 1 else 0) | (2 if shift & 2 else 0) | (1 if shift & 4 else 0)


BUTTON_NAMES = {1: "left", 2: "right", 4: "middle"}

# Keys the table presses by virtual-key code, as the browser names them.
NAMED_KEYS = {38: "ArrowUp", 40: "ArrowDown"}

# The control's events by number, as the page's test module numbers them.
MOUSE_MOVE = 7


def check(failures, condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


class Page:
    """The playground in one browser tab, its canvas at a place on the page."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_PAGE})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_js(self, script, *args):
        """Runs an async script whose last argument is the callback; gives what it was called with."""
        return self.driver.execute_async_script(script, *args)

    def open(self):
        self.driver.get(self.url)
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return clbTest.control !== 0"))
        box = self.js("const b = document.getElementById('control').getBoundingClientRect();"
                      "return [b.left, b.top, b.width, b.height];")
        self.left, self.top, self.width, self.height = box
        self.held = 0
        self.last_press = None

    def post(self, op, fields=None):
        """An entry posted to the gate, answered; a failure is ["failed", number, message]."""
        return self.wait_js("""
          const [op, fields, done] = arguments;
          clbTest.gate.post(op, { control: clbTest.control, ...fields }).then(
              (answer) => done(answer === undefined ? null : answer),
              (error) => done(['failed', error.number ?? null, error.message]));""", op, fields or {})

    def call(self, name, *args):
        return self.post("call", {"name": name, "args": list(args)})

    def fill(self, count):
        self.wait_js("""
          const [count, done] = arguments;
          const added = [];
          for (let i = 0; i < count; ++i) {
            added.push(clbTest.gate.post('call', { control: clbTest.control, name: 'AddItem',
                                                   args: ['Row'] }));
          }
          Promise.all(added).then(() => done(null));""", count)

    def events(self):
        return self.js("return clbTest.events")

    def forget_events(self):
        self.js("clbTest.events.length = 0")

    # The pointer, at canvas pixels (x, y).
    def mouse(self, kind, x, y, button=1, shift=0, click_count=1):
        event = {"type": kind, "x": self.left + x, "y": self.top + y,
                 "modifiers": modifiers_of(shift), "buttons": self.held}
        if kind != "mouseMoved":
            event.update(button=BUTTON_NAMES[button], clickCount=click_count)
        else:
            # A move names a held button, else Chromium tells the page nothing while one is held.
            held = [name for bit, name in BUTTON_NAMES.items() if self.held & bit]
            event["button"] = held[0] if held else "none"
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", event)

    def press(self, x, y, button=1, shift=0):
        # The browser's count of presses: a second press of that button on the same spot.
        count = 2 if self.last_press == (x, y, button) else 1
        self.last_press = None if count == 2 else (x, y, button)
        self.held |= button
        self.mouse("mousePressed", x, y, button, shift, count)

    def release(self, x, y, button=1, shift=0):
        self.held &= ~button
        self.mouse("mouseReleased", x, y, button, shift)

    def move(self, x, y):
        self.mouse("mouseMoved", x, y)

    def key(self, code):
        name = NAMED_KEYS[code]
        for kind in ("rawKeyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": name, "code": name, "windowsVirtualKeyCode": code})

    def type(self, character):
        upper = character.upper()
        code = "Key" + upper if upper.isalpha() else "Digit" + character
        common = {"key": character, "code": code, "windowsVirtualKeyCode": ord(upper)}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent",
                                    {"type": "keyDown", "text": character, **common})
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", **common})

    def click_element(self, selector):
        """A left click on the middle of one of the page's elements, through the protocol."""
        x, y = self.js(f"const e = document.querySelector('{selector}');"
                       "e.scrollIntoView({block: 'center'});"
                       "const b = e.getBoundingClientRect();"
                       "return [b.left + b.width / 2, b.top + b.height / 2];")
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1,
                "buttons": 1 if kind == "mousePressed" else 0})

    def log_lines(self):
        return self.js("return [...document.querySelectorAll('#log li')].map((l) => l.textContent)")

    def failure_lines(self):
        return self.js(
            "return [...document.querySelectorAll('#log li.failure')].map((l) => l.textContent)")


def describe(event):
    """An event raised on the page as the shared table describes one: its name, then Button,
    KeyCode, KeyAscii, Shift and the place as whole pixels."""
    text = event["event"]
    for name in ("Button", "KeyCode", "KeyAscii", "Shift"):
        if name in event:
            text += f" {event[name]}"
    if "x" in event and "y" in event:
        text += f" {int(event['x'])},{int(event['y'])}"
    return text


def replay(page, step):
    """One step of the table on the page. The browser makes no double-click notice before the
    release (its dblclick comes after it), and the page does not use it: the host counts the
    presses itself, so the table's notice is no input here."""
    x, y = step["x"], step["y"]
    kind = step["input"]
    if kind == "press":
        page.press(x, y, step["button"], step["shift"])
    elif kind == "release":
        page.release(x, y, step["button"], step["shift"])
    elif kind == "key":
        page.key(step["key"])
    elif kind == "type":
        page.type(chr(step["key"]))


def on_the_recording_module(page):
    """The web tests' recording module (it has their hooks) gives every press straight to the
    list's handlers: no surface of the scroll bar takes one, and no desktop rule makes a Click of
    a press and its release. The live module has both."""
    return page.js("return typeof clbTest.module._clb_test_throw_on === 'function'")


def input_cases(page, table, failures):
    for case in table["cases"]:
        page.open()
        expected = case["events"]
        if on_the_recording_module(page):
            if any(step["x"] >= table["width"] - 20 for step in case["steps"]):
                print(f"skipped on the recording module, which has no scroll bar: {case['name']}")
                continue
            expected = [e for e in expected if e != "Click"]
        page.fill(20)
        page.forget_events()
        for step in case["steps"]:
            replay(page, step)
        page.post("host")
        # A pointer that changes place moves on its way: the browser tells each move, and the
        # table (whose hosts' synthesized input jumps) has none.
        told = [describe(e) for e in page.events() if e["event"] != "MouseMove"]
        check(failures, told == expected, f"{case['name']}: {told} != {expected}")
        selected = page.call("Listindex")
        check(failures, selected == case["listindex"],
              f"{case['name']}: Listindex {selected}, not {case['listindex']}")


def read_table(program):
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} is missing: the native build makes it "
                 "(cmake --build build --target clb_input_cases)")
    return json.loads(subprocess.run([program], check=True, capture_output=True, text=True).stdout)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("input", "robustness"):
        sys.exit(__doc__)
    mode, folder = sys.argv[1], sys.argv[2]
    table = read_table(sys.argv[3]) if mode == "input" else None
    server = serve(folder)
    failures = []
    with tempfile.TemporaryDirectory() as profile:
        driver = chromium(profile, ["--window-size=1000,800"])
        try:
            driver.set_script_timeout(60)
            page = Page(driver, url_of(server, "/index.html"))
            if mode == "input":
                input_cases(page, table, failures)
            else:
                robustness(page, failures)
        finally:
            driver.quit()
            server.shutdown()
    if failures:
        sys.exit(f"{len(failures)} checks failed")
    print(f"the page's {mode}: every check passed")


# The deepest the page's deliveries lie inside one another: sixteen drags waiting one inside the
# other, and the move inside the last that goes on without waiting.
DEEPEST = 17
# Below the control, where a held drag waits instead of selecting.
BELOW = 400
LAST_ITEM = 32767


def drag_below(page, moves):
    """A press on the first row, then `moves` moves held below the control, each while the wait
    of the one before sleeps: the page's clock is held still, so no wait ends before the release."""
    hold_clock(page)
    page.press(20, 5)
    for i in range(moves):
        page.move(20, BELOW + i)
        # One move a frame: moves within one frame reach the page as one.
        time.sleep(0.02)


def hold_clock(page):
    page.js("clbTest.heldAt = Date.now()")


def let_go(page):
    """The release below the control, and the clock going again."""
    page.release(20, BELOW)
    page.js("clbTest.heldAt = null")


def settle_down(page):
    """Waits until no call of the module runs or sleeps, and gives the deepest delivery since the
    last ask."""
    WebDriverWait(page.driver, 30).until(lambda d: not d.execute_script("return clbTest.gate.busy"))
    return page.post("host")["deepest"]


def nested_pauses(page, failures):
    page.fill(20)
    settle_down(page)
    drag_below(page, 24)
    let_go(page)
    deepest = settle_down(page)
    check(failures, deepest == DEEPEST, f"moves held below nest {DEEPEST} deep, not {deepest}")
    check(failures, page.call("Listindex") == 0, "a drag held below keeps the pressed row")
    if not page.js("return typeof clbTest.module._clb_test_throw_on === 'function'"):
        print("skipped: this module has no handler made to throw")
        return
    # A handler that throws inside the nested waits: each move's error is a line in the log, the
    # page goes on, and the waits' count is undone (the next drag nests as deep again).
    lines = len(page.failure_lines())
    page.js("clbTest.module._clb_test_throw_on(arguments[0])", MOUSE_MOVE)
    drag_below(page, 3)
    let_go(page)
    settle_down(page)
    page.js("clbTest.module._clb_test_throw_on(0)")
    thrown = page.failure_lines()[: len(page.failure_lines()) - lines]
    check(failures, len(thrown) == 3 and all("run-time error 5" in line for line in thrown),
          f"each move's error is a line of the log: {thrown}")
    check(failures, page.js("return clbTest.gate.broken") is None, "the module goes on")
    drag_below(page, 24)
    let_go(page)
    deepest = settle_down(page)
    check(failures, deepest == DEEPEST, f"after the error the waits nest {DEEPEST} deep, not {deepest}")


def button_during_pause(page, failures):
    """The page's Clear, pressed while a drag waits, is delivered from inside the wait."""
    page.fill(10)
    settle_down(page)
    page.js("window.clearId = clbTest.gate.nextId")
    drag_below(page, 1)
    # The pointer is held on the canvas, so the button is pressed as a keyboard or an assistive
    # tool presses it, by its click().
    page.js("document.querySelector('[data-call=Clear]').click()")
    answered = "return clbTest.settles.filter((s) => s.id >= window.clearId && s.what !== 'frame')"
    WebDriverWait(page.driver, 10).until(lambda d: len(d.execute_script(answered)) >= 2)
    let_go(page)
    settle_down(page)
    order = [s["what"] for s in page.js(answered)]
    check(failures, order.index("down") < order.index("Clear") < order.index("move"),
          f"the button's Clear is answered inside the move's wait, before the move: {order}")
    check(failures, page.call("LCount") == 0, "the Clear pressed in the pause emptied the list")


def frames_since(page, start):
    return page.js("return clbTest.frames") - start


def drag_held_outside(page, failures):
    """A drag held outside the list for a second: the browser keeps drawing frames, and the drag
    ends when the pointer is let go."""
    page.fill(40)
    settle_down(page)
    page.forget_events()
    drag_below(page, 1)
    start = page.js("return clbTest.frames")
    time.sleep(1)
    frames = frames_since(page, start)
    # At 60 frames a second a whole second has some 60, fewer on a busy machine; a page that the
    # wait froze has none.
    check(failures, frames >= 10, f"frames go on while a drag is held below: {frames} in a second")
    check(failures, page.js("return clbTest.gate.busy") is True, "the drag still waits")
    let_go(page)
    settle_down(page)
    told = [e["event"] for e in page.events() if e["event"] != "MouseMove"]
    check(failures, told == ["MouseDown", "MouseUp"], f"the drag ends on the release: {told}")
    after = page.js("return clbTest.frames")
    WebDriverWait(page.driver, 10).until(lambda d: frames_since(page, after) >= 5)
    check(failures, page.js("return clbTest.gate.busy") is False, "no wait goes on after it")


def fill_all(page, failures):
    """A Fill of the most items the list holds goes a chunk per frame, so frames go on; the item
    past them is refused with the control's error, as a line of the page's log."""
    if on_the_recording_module(page):
        # Its items cost more the longer the list (each one added draws every row on a host
        # without a record to keep only the rows in view): at 30,000 a frame takes seconds.
        print("skipped on the recording module, whose Fill slows with the list's length")
        return
    page.call("Clear")
    page.js("document.getElementById('fill-count').value = arguments[0];"
            "clbTest.settledInFrame.length = 0", LAST_ITEM)
    start = page.js("return clbTest.frames")
    page.click_element("#fill")
    WebDriverWait(page.driver, 60).until(lambda d: page.call("LCount") == LAST_ITEM)
    frames = frames_since(page, start)
    most = max(page.js("return clbTest.settledInFrame"))
    check(failures, frames >= LAST_ITEM // 1000,
          f"the Fill spans many frames, not {frames}")
    check(failures, most <= 2000, f"a frame answers a chunk of the Fill, not {most} entries")
    check(failures, page.failure_lines() == [], f"the Fill fails nothing: {page.failure_lines()}")
    page.click_element("[data-call=AddItem]")
    WebDriverWait(page.driver, 10).until(lambda d: page.failure_lines() != [])
    line = page.failure_lines()[0]
    check(failures, line.startswith("AddItem: run-time error ") and line != "AddItem: run-time error ",
          f"the item past the last is refused with the control's error: {line!r}")
    check(failures, page.call("LCount") == LAST_ITEM, "the refused item is not added")


def press_leaving_the_page(page, failures):
    """A press let go above the page, outside the browser's view: the canvas keeps the pointer, so
    the release reaches the list where it happened, and the list is not left pressed."""
    page.fill(20)
    page.forget_events()
    above = -int(page.top) - 30
    page.press(20, 35)
    page.move(20, above)
    page.release(20, above)
    # The move above waits (the pointer is outside the control's height), and its event comes
    # after the wait, which takes the release.
    settle_down(page)
    told = [describe(e) for e in page.events() if e["event"] != "MouseMove"]
    check(failures, told == ["MouseDown 1 0 20,35", f"MouseUp 1 0 20,{above}"],
          f"a release above the page ends the press: {told}")
    page.forget_events()
    page.move(20, 60)
    page.post("host")
    told = [describe(e) for e in page.events()]
    check(failures, told == ["MouseMove 0 0 20,60"], f"a move after it holds no button: {told}")
    check(failures, page.call("Listindex") == 2, "the press's row stays selected")


def rows_told(page):
    """How often the listbox's options were made again since the count began."""
    return page.js("return clbTest.rowsTold")


def options(page):
    """The listbox's options: each one's text and whether it says it is selected."""
    return page.js("return [...document.querySelectorAll('#control [role=option]')]"
                   ".map((o) => [o.textContent, o.getAttribute('aria-selected') === 'true'])")


def wait_frames(page, count):
    start = page.js("return clbTest.frames")
    WebDriverWait(page.driver, 10).until(lambda d: frames_since(page, start) >= count)


def rows_told_on_change(page, failures):
    """The page hears the rows in view once for each change of them, their texts or the
    selection, and not at the frames of input that changes none of them."""
    for i in range(20):
        page.call("AddItem", f"Row {19 - i:02d}")
    settle_down(page)
    wait_frames(page, 2)
    page.js("""
      clbTest.rowsTold = 0;
      new MutationObserver((records) => { clbTest.rowsTold += records.length; })
          .observe(document.getElementById('control'), { childList: true });""")
    # Step: moves of the pointer over the list change nothing in view.
    for y in (20, 30, 40):
        page.move(30, y)
    settle_down(page)
    wait_frames(page, 3)
    check(failures, rows_told(page) == 0,
          f"moves that change nothing tell nothing: {rows_told(page)}")
    # Step: a sort changes only the texts in view, which are told once.
    page.call("SortTheList")
    settle_down(page)
    wait_frames(page, 3)
    shown = options(page)
    check(failures, rows_told(page) == 1 and [text for text, _ in shown[:2]] == ["Row 00", "Row 01"]
          and not any(marked for _, marked in shown),
          f"a sort tells the sorted texts once: {rows_told(page)} times, {shown}")
    # Step: a press selects a row, told once, and that row's option says so.
    page.press(30, 20)
    page.release(30, 20)
    settle_down(page)
    wait_frames(page, 3)
    selected = page.call("Listindex")
    marked = [marked for _, marked in options(page)]
    check(failures, rows_told(page) == 2 and selected >= 0 and marked.count(True) == 1
          and marked.index(True) == selected,
          f"a press tells the selection once: {rows_told(page) - 1} times, {marked}, {selected}")


def robustness(page, failures):
    for part in (nested_pauses, button_during_pause, drag_held_outside, press_leaving_the_page,
                 rows_told_on_change, fill_all):
        page.open()
        part(page, failures)


if __name__ == "__main__":
    main()
