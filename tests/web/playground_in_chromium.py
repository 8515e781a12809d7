#!/usr/bin/python3
"""The playground served on 127.0.0.1 in headless Chromium, driven as a person drives it: real
input through the DevTools protocol (Input.dispatchMouseEvent), the canvas's pixels read back and
the accessibility tree (Accessibility.getFullAXTree) looked at.

It checks that a Fill of 32,767 items keeps animation frames coming and can be cancelled, that the
32,768th item is a line in the event log, that a click selects the row under the pointer (the
canvas shows the selection box there, the listbox names that option), that a press held below
the control keeps frames coming and ends on its release, that the wheel scrolls only while its
toggle is on, that a picture loads from the page's store and a missing one fails with its error,
that waiting drags nest as deep as the control allows and a handler's throw inside them is its
entry's failure and a line in the log, and that at a device scale of 2 the canvas
holds twice the pixels in the same page size (and the native shell's pixels, where its path is
given).

Usage: playground_in_chromium.py FOLDER [DEBUG_MODULE|- [NATIVE_SHELL]]
  FOLDER        the playground's folder of static files
  DEBUG_MODULE  the playground's module built without optimization (its .js, the .wasm beside
                it), on which the page starts, a click selects, the waits nest as deep again, a
                throw inside them is undone and pictures load (every call on the way to a yield
                is in the build's list);
                - for none
  NATIVE_SHELL  the native build's clb-shell: at a device scale of 2 the canvas, with empty rows
                added and one clicked, then equals its `png FILE 2` of the same steps
"""
import base64
import os
import subprocess
import sys
import tempfile
import time

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.support.ui import WebDriverWait

from store_in_chromium import check, chromium, serve

# The control's first-placement size, and its rows in DejaVu Sans at 8 points.
WIDTH, HEIGHT, ROW = 230, 105, 13
MOST_ITEMS = 32767


def open_playground(driver, url):
    # The tallest canvas the module makes off screen, watched from before the page's scripts.
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
      window.tallestOffscreen = 0;
      const Made = OffscreenCanvas;
      OffscreenCanvas = function (width, height) {
        window.tallestOffscreen = Math.max(window.tallestOffscreen, height);
        return new Made(width, height);
      };"""})
    driver.get(url)
    WebDriverWait(driver, 30).until(
        lambda d: not d.execute_script(
            "return document.getElementById('status').textContent.startsWith('Loading')"))
    # Animation frames seen since the page opened.
    driver.execute_script("""
      window.framesSeen = 0;
      (function count() { window.framesSeen += 1; requestAnimationFrame(count); })();""")


def ask(driver, op, **fields):
    """An entry through the page's gate: its answer, or {'error', 'number'} when it fails."""
    return driver.execute_async_script("""
      const [op, fields, done] = arguments;
      const { gate, control } = window.clbPlayground;
      gate.post(op, { control, ...fields }).then((answer) => done({ answer }),
          (error) => done({ error: error.message, number: error.number ?? null }));""", op, fields)


def call(driver, name, *args):
    return ask(driver, "call", name=name, args=list(args)).get("answer")


def frames(driver, count=3):
    """Waits for `count` animation frames, so that what was delivered is shown."""
    driver.execute_async_script("""
      let left = arguments[0];
      const done = arguments[1];
      const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
      requestAnimationFrame(step);""", count)


def frames_seen(driver):
    return driver.execute_script("return window.framesSeen")


def canvas_place(driver):
    return driver.execute_script("""
      const box = document.getElementById('control').getBoundingClientRect();
      return [box.left, box.top];""")


def mouse(driver, kind, x, y, buttons=1, **more):
    """A mouse event at (x, y) of the control, through the DevTools protocol."""
    left, top = canvas_place(driver)
    event = {"type": kind, "x": left + x, "y": top + y, "button": "left", "buttons": buttons,
             "clickCount": 1 if kind != "mouseMoved" else 0, **more}
    if kind == "mouseMoved":
        event["button"] = "left" if buttons else "none"
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", event)


def pixel(driver, x, y):
    """The canvas's device pixel at (x, y) as the control's 0x00BBGGRR."""
    r, g, b, _ = driver.execute_script("""
      const canvas = document.getElementById('control');
      return Array.from(canvas.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data);""",
                                       x, y)
    return r | (g << 8) | (b << 16)


def log_failures(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#log li.failure')).map((l) => l.textContent)")


def fill(driver, count):
    driver.execute_script("""
      document.getElementById('fill-count').value = arguments[0];
      document.getElementById('fill').click();""", count)


def wait_count(driver, count, timeout=60):
    WebDriverWait(driver, timeout, poll_frequency=0.2).until(lambda d: call(d, "LCount") == count)


def ax_listbox(driver):
    """The listbox in the accessibility tree: its options' names and which one is selected."""
    driver.execute_cdp_cmd("Accessibility.enable", {})
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    role = lambda node: node.get("role", {}).get("value")
    name = lambda node: node.get("name", {}).get("value")
    props = lambda node: {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
    boxes = [node for node in nodes if role(node) == "listbox"]
    # Only the listbox's own options: the page's other lists (the script box's samples) have theirs.
    by_id = {node["nodeId"]: node for node in nodes}
    options, waiting = [], [child for box in boxes for child in box.get("childIds", [])]
    while waiting:
        node = by_id.get(waiting.pop(0))
        if node is None:
            continue
        if role(node) == "option":
            options.append(node)
        waiting.extend(node.get("childIds", []))
    selected = [name(node) for node in options if props(node).get("selected")]
    # Chromium's tree leaves out the set size and place; they are read from the options' own
    # attributes.
    places = driver.execute_script("""
      return Array.from(document.querySelectorAll('#control [role=option]'),
          (o) => [Number(o.getAttribute('aria-posinset')), Number(o.getAttribute('aria-setsize'))]);""")
    active = driver.execute_script(
        "return document.getElementById('control').getAttribute('aria-activedescendant')")
    return {"listboxes": len(boxes), "options": [name(node) for node in options],
            "selected": selected, "places": places, "active": active}


def check_fill(driver, failures):
    started = frames_seen(driver)
    fill(driver, MOST_ITEMS)
    wait_count(driver, MOST_ITEMS)
    # A chunk per frame: the page drew between the chunks instead of freezing.
    chunks = (MOST_ITEMS + 499) // 500
    shown = frames_seen(driver) - started
    check(failures, shown >= chunks, f"a Fill of 32,767 keeps frames coming ({shown} frames)")
    driver.execute_script("""
      document.getElementById('item-text').value = 'one too many';
      document.querySelector('[data-call=AddItem]').click();""")
    frames(driver)
    told = log_failures(driver)
    check(failures, any("AddItem: run-time error" in line for line in told),
          "the 32,768th item is a failure line in the log: " + repr(told[:2]))
    check(failures, call(driver, "LCount") == MOST_ITEMS, "the refused item is not added")
    frames(driver)
    rows = ax_listbox(driver)
    check(failures, {size for _, size in rows["places"]} == {MOST_ITEMS},
          f"every option's set size is the list's: {rows['places']}")
    check(failures, [place for place, _ in rows["places"]] == list(range(1, len(rows["places"]) + 1)),
          f"the options' places are the rows': {rows['places']}")
    check(failures, HEIGHT // (ROW + 1) <= len(rows["options"]) <= HEIGHT // ROW + 1,
          f"an option per row in view, not per item: {len(rows['options'])}")
    # The list's rows are drawn only where they are shown: no canvas as tall as the list.
    tallest = driver.execute_script("return window.tallestOffscreen")
    check(failures, 0 < tallest <= HEIGHT, f"no canvas is taller than the view ({tallest} pixels)")

    # A Fill cancelled after a few frames stops at a whole chunk.
    call(driver, "Clear")
    fill(driver, MOST_ITEMS)
    frames(driver, 4)
    driver.execute_script("document.getElementById('cancel-fill').click()")
    frames(driver, 4)
    count = call(driver, "LCount")
    check(failures, 0 < count < MOST_ITEMS and count % 500 == 0,
          f"a cancelled Fill stops after a chunk ({count} items)")


def check_click(driver, failures):
    call(driver, "Clear")
    for i in range(20):
        ask(driver, "call", name="AddItem", args=[f"row {i}"])
    frames(driver)
    mouse(driver, "mousePressed", 150, 2 * ROW + 6)
    mouse(driver, "mouseReleased", 150, 2 * ROW + 6, buttons=0)
    frames(driver)
    check(failures, call(driver, "Listindex") == 2, "a click selects the row under the pointer")
    sel_box = ask(driver, "get", name="SelBoxColor")["answer"]
    back = ask(driver, "get", name="BackColor")["answer"]
    check(failures, pixel(driver, 150, 2 * ROW + 6) == sel_box,
          f"the canvas shows the selection box on the row: {pixel(driver, 150, 2 * ROW + 6):06x}")
    check(failures, pixel(driver, 150, 6) == back, "the row above is on the list's back colour")
    rows = ax_listbox(driver)
    check(failures, rows["listboxes"] == 1 and rows["options"][:3] == ["row 0", "row 1", "row 2"],
          f"the listbox shows the rows in view: {rows}")
    check(failures, rows["selected"] == ["row 2"], f"the listbox names the selection: {rows}")
    check(failures, rows["active"] == "control-row-2", f"the active descendant is row 2: {rows}")


def check_drag(driver, failures):
    mouse(driver, "mousePressed", 150, 6)
    mouse(driver, "mouseMoved", 150, HEIGHT + 60)
    before = frames_seen(driver)
    time.sleep(1)
    held = frames_seen(driver) - before
    check(failures, held >= 20, f"a press held below the list keeps frames coming ({held} frames)")
    mouse(driver, "mouseReleased", 150, HEIGHT + 60, buttons=0)
    frames(driver)
    # Below the list the drag waits instead of selecting; the release ends it, so entries answer
    # again and a move over another row with no button held selects nothing.
    check(failures, call(driver, "Listindex") == 0, "the pressed row stays selected")
    mouse(driver, "mouseMoved", 150, 5 * ROW + 6, buttons=0)
    frames(driver)
    check(failures, call(driver, "Listindex") == 0, "after the release a move selects nothing")


def check_nesting(driver, failures):
    """Moves held below the list, posted at once, nest their waits as deep as the control allows:
    the saved stack of the live module holds them all."""
    told = driver.execute_async_script("""
      const done = arguments[0];
      const { gate, control } = window.clbPlayground;
      const at = (kind, y, more) => gate.post('pointer', { control, kind, x: 150, y, pageX: 150,
          pageY: y, button: 1, buttons: 1, time: 0, ...more });
      gate.post('host').then(() => {
        const posted = [at('down', 6)];
        for (let i = 0; i < 24; ++i) posted.push(at('move', 400));
        posted.push(at('up', 400, { buttons: 0 }));
        return Promise.all(posted);
      }).then(() => gate.post('host')).then(done, (error) => done({ error: error.message }));""")
    check(failures, told.get("deepest") == 17, f"waits nest 17 deep in the live module: {told}")


def check_throw_in_nesting(driver, failures):
    """A handler that throws inside nested waits (the host's, once asked to): each move posted at
    once fails with the handler's error, and the waits it was inside are counted off, so the next
    drag nests as deep again; the same failure from the page's own input, moves held below the
    list, is a line in the log, and the control goes on."""
    answers = driver.execute_async_script("""
      const done = arguments[0];
      const { gate, control } = window.clbPlayground;
      const at = (kind, y, more) => gate.post('pointer', { control, kind, x: 150, y, pageX: 150,
          pageY: y, button: 1, buttons: 1, time: 0, ...more });
      gate.post('host', { throw_in: 'MouseMove' });
      const moves = [];
      const posted = [at('down', 6)];
      for (let i = 0; i < 3; ++i) {
        moves.push(at('move', 400).then(() => 'answered', (error) => error.number));
      }
      posted.push(...moves, at('up', 400, { buttons: 0 }));
      Promise.all(posted).then(() => Promise.all(moves)).then(done,
          (error) => done({ error: error.message }));""")
    check(failures, answers == [5, 5, 5], f"each move fails with its handler's error: {answers}")
    mouse(driver, "mousePressed", 150, 6)
    for _ in range(4):
        mouse(driver, "mouseMoved", 150, HEIGHT + 60)
    mouse(driver, "mouseReleased", 150, HEIGHT + 60, buttons=0)
    # Each move is answered once the waits inside it are over.
    told = lambda d: [line for line in log_failures(d)
                      if line.startswith("MouseMove: run-time error 5")]
    try:
        WebDriverWait(driver, 10, poll_frequency=0.1).until(told)
    except TimeoutException:
        check(failures, False, f"a move's failure is a line in the log: {log_failures(driver)}")
    ask(driver, "host", throw_in="")
    check_nesting(driver, failures)
    stopped = [line for line in log_failures(driver) if "stopped" in line]
    check(failures, not stopped, f"the control goes on after its handler's failures: {stopped}")


def check_wheel(driver, failures):
    call(driver, "Listindex")
    ask(driver, "set", name="Sorted", value=False)
    first_option = lambda: driver.execute_script(
        "return document.querySelector('#control [role=option]').textContent")
    scroll = lambda: (driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
        "type": "mouseWheel", "x": canvas_place(driver)[0] + 100,
        "y": canvas_place(driver)[1] + 50, "deltaX": 0, "deltaY": 100}), frames(driver))
    call(driver, "Clear")
    for i in range(40):
        ask(driver, "call", name="AddItem", args=[f"row {i}"])
    frames(driver)
    scroll()
    check(failures, first_option() == "row 0", "the wheel leaves the list alone while it is off")
    driver.execute_script("document.querySelector('#conveniences [name=wheel]').click()")
    frames(driver)
    scroll()
    check(failures, first_option() != "row 0", "the wheel scrolls the list once it is on")


def check_pictures(driver, failures):
    told = ask(driver, "set", name="Picture", value="samples/pictures/tile.png")
    check(failures, "error" not in told, f"a picture from the page's store loads: {told}")
    ask(driver, "set", name="Graphical", value=True)
    frames(driver)
    check(failures, ask(driver, "get", name="Picture")["answer"] is True, "the picture is kept")
    missing = ask(driver, "set", name="Picture", value="samples/none.png")
    check(failures, missing.get("number") == 53, f"a missing picture is error 53: {missing}")


# The HiDPI check's steps: empty rows added, then a click on one, as the native shell's lines.
HIDPI_ROWS = 20
HIDPI_CLICK = (150, 2 * ROW + 6)


def native_png(shell, folder):
    """The native shell's frame of the HiDPI check's steps at a device scale of 2, as PNG bytes."""
    x, y = HIDPI_CLICK
    lines = ["new", *['call AddItem ""'] * HIDPI_ROWS, f"mouse down list 1 0 {x} {y}",
             f"mouse up list 1 0 {x} {y}", "png hidpi.png 2"]
    script = os.path.join(folder, "hidpi.clb")
    with open(script, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    run = subprocess.run([os.path.abspath(shell), script], cwd=folder, capture_output=True,
                         text=True, timeout=60, check=False)
    if run.returncode != 0 or set(run.stdout.split()) != {"ok"}:
        raise RuntimeError(f"the native clb-shell failed: {run.stdout}{run.stderr}")
    with open(os.path.join(folder, "hidpi.png"), "rb") as file:
        return file.read()


def differing_pixels(driver, png):
    """How many of the canvas's device pixels differ from the PNG's, and the first that does."""
    return driver.execute_async_script("""
      const [encoded, done] = arguments;
      const bytes = Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0));
      createImageBitmap(new Blob([bytes], { type: 'image/png' }),
          { colorSpaceConversion: 'none', premultiplyAlpha: 'none' }).then((picture) => {
        const shown = document.getElementById('control');
        if (picture.width !== shown.width || picture.height !== shown.height)
          return done({ size: [picture.width, picture.height, shown.width, shown.height] });
        const native = document.createElement('canvas');
        native.width = picture.width;
        native.height = picture.height;
        native.getContext('2d').drawImage(picture, 0, 0);
        const a = native.getContext('2d').getImageData(0, 0, native.width, native.height).data;
        const b = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
        let count = 0, first = null;
        for (let i = 0; i < a.length; i += 4) {
          if (a[i] === b[i] && a[i + 1] === b[i + 1] && a[i + 2] === b[i + 2]) continue;
          if (first === null) first = { at: (i / 4) % shown.width,
              row: Math.floor(i / 4 / shown.width), native: Array.from(a.slice(i, i + 3)),
              page: Array.from(b.slice(i, i + 3)) };
          ++count;
        }
        done({ count, first });
      }, (error) => done({ error: String(error) }));""", base64.b64encode(png).decode())


def check_hidpi(url, shell, failures):
    with tempfile.TemporaryDirectory() as profile:
        # A window large enough that the control is in view at twice the pixels, so clicks land.
        driver = chromium(profile, ("--force-device-scale-factor=2", "--window-size=1200,900"))
        try:
            open_playground(driver, url)
            frames(driver)
            size = driver.execute_script("""
              const c = document.getElementById('control');
              return [c.width, c.height, c.style.width, c.style.height, devicePixelRatio];""")
            check(failures, size == [2 * WIDTH, 2 * HEIGHT, f"{WIDTH}px", f"{HEIGHT}px", 2],
                  f"at a device scale of 2 the canvas has twice the pixels: {size}")
            if shell is None:
                return
            for _ in range(HIDPI_ROWS):
                call(driver, "AddItem", "")
            frames(driver)
            mouse(driver, "mousePressed", *HIDPI_CLICK)
            mouse(driver, "mouseReleased", *HIDPI_CLICK, buttons=0)
            frames(driver)
            with tempfile.TemporaryDirectory() as folder:
                told = differing_pixels(driver, native_png(shell, folder))
            check(failures, told.get("count") == 0,
                  f"at a device scale of 2 the canvas equals the native png FILE 2: {told}")
        finally:
            driver.quit()


def check_debug_module(folder, module, failures):
    """The page on the unoptimized module, served from a folder of the site's files and it."""
    with tempfile.TemporaryDirectory() as site, tempfile.TemporaryDirectory() as profile:
        for name in os.listdir(folder):
            os.symlink(os.path.join(folder, name), os.path.join(site, name))
        stem = os.path.splitext(module)[0]
        for path in (module, stem + ".wasm"):
            os.symlink(path, os.path.join(site, os.path.basename(path)))
        server = serve(site)
        url = (f"http://127.0.0.1:{server.server_address[1]}/index.html"
               f"?module={os.path.basename(module)}")
        driver = chromium(profile)
        try:
            open_playground(driver, url)
            status = driver.execute_script("return document.getElementById('status').textContent")
            check(failures, status == "The control is running.", "the debug page starts: " + status)
            if status == "The control is running.":
                check_click(driver, failures)
                check_nesting(driver, failures)
                check_throw_in_nesting(driver, failures)
                check_pictures(driver, failures)
        finally:
            driver.quit()
            server.shutdown()


def main():
    folder = sys.argv[1]
    server = serve(folder)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    failures = []
    with tempfile.TemporaryDirectory() as profile:
        driver = chromium(profile)
        try:
            open_playground(driver, url)
            status = driver.execute_script("return document.getElementById('status').textContent")
            check(failures, status == "The control is running.", "the page starts: " + status)
            if not failures:
                size = driver.execute_script(
                    "const c = document.getElementById('control'); return [c.width, c.height]")
                check(failures, size == [WIDTH, HEIGHT], f"the canvas is the control's size: {size}")
                check_fill(driver, failures)
                check_click(driver, failures)
                check_drag(driver, failures)
                check_nesting(driver, failures)
                check_throw_in_nesting(driver, failures)
                check_wheel(driver, failures)
                check_pictures(driver, failures)
                stopped = [line for line in log_failures(driver) if "stopped" in line]
                check(failures, not stopped, f"the control never stopped: {stopped}")
        finally:
            driver.quit()
    check_hidpi(url, sys.argv[3] if len(sys.argv) > 3 else None, failures)
    server.shutdown()
    if len(sys.argv) > 2 and sys.argv[2] != "-":
        check_debug_module(folder, sys.argv[2], failures)
    print(f"{len(failures)} failures" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
