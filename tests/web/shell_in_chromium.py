#!/usr/bin/python3
"""The script box answers as the native clb-shell does: each script of the table runs in the
playground's script box, in headless Chromium, and in the native shell, and the two answers are
compared line for line. They must be equal, except that after an error's number the text of a
damaged picture's error may differ (it names the decoder's reason, the browser's in the page).
Last, the form the box shows after a script's last line is the one that line's `pixel` reads.

Usage: shell_in_chromium.py SITE NATIVE_SHELL SOURCE
  SITE          the playground's folder of static files (build-web/web)
  NATIVE_SHELL  the native build's clb-shell (build/bin/clb-shell); the test fails when it is not
                there, since it has nothing to compare with
  SOURCE        the repository, whose sample pictures the page's store holds

The native shell runs in a folder laid out as the page's store is at start (samples/pictures with
the demo's tile and the control's thumb picture, an empty out/), so relative paths name the same
files on both sides. The site is served on 127.0.0.1 only, to a Chromium of a fresh profile.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from store_in_chromium import chromium, serve  # noqa: E402

# What the test adds to a run's answers when the box can run no more scripts.
STOPPED = "(the script box stopped)"

ROWS = [f'call AddItem "Row {i}"' for i in range(20)]

# name: (script lines, whether an error's text may differ after its number)
CASES = {
    "fill": (["new", 'call AddItem "Cherry"', 'call AddItem "Apple"', "call LCount", "items",
              "state"], False),
    "sorted fill": (["new", "set Sorted 1", 'call AddItem "Cherry"', 'call AddItem "Apple"',
                     'call AddItem "Banana"', "call SortTheList", "items", 'call List 0'], False),
    "clicks": (["new", *ROWS[:3], "mouse down list 1 0 10 20", "mouse up list 1 0 10 20",
                "click list", "dblclick list", "call Listindex", "events"], False),
    "up and down": (["new", *ROWS[:5], "mouse down list 1 0 10 5", "key down list Down",
                     "key down list Down", "key down list Up", "key down list 40",
                     "call Listindex", "events", "state"], False),
    "thumb drag": (["new", *ROWS, "cursor 325 101", "mouse down thumb 1 0 4 4", "cursor 325 161",
                    "mouse move thumb 1 0 4 4", "mouse up thumb 1 0 4 4", "state",
                    "pixel 223 95"], False),
    "track press": (["new", *ROWS, "mouse down control 1 0 225 90", "mouse up control 1 0 225 90",
                     "state", "events"], False),
    "drag selection with a pause": (
        ["new", "clock step 0.05", *ROWS, "mouse down list 1 0 1 1", "cursor 5 5",
         "post get BackColor", "mouse move list 1 0 5 -20", "events", "state"], False),
    "resize": (["new", *ROWS[:8], "resize 120 60", "state", "pixel 110 50", "resize 0 0",
                "state", "resize 16385 10"], False),
    "the nine properties": (
        ["new", "set BackColor 255", "get BackColor", "set ForeColor 65280", "get ForeColor",
         "set SelBoxColor 16711680", "get SelBoxColor", "set ScrollBarBackColor 123",
         "get ScrollBarBackColor", "set ScrollBarBorderColor 456", "get ScrollBarBorderColor",
         "set Graphical 1", "get Graphical", "set Sorted 1", "get Sorted",
         'set FontInfo "DejaVu Sans" 12 1', 'set FontInfo "DejaVu Sans" 12', "get FontInfo",
         "set Picture samples/pictures/red.png", "get Picture", "notices",
         "set Sorted x"], False),
    "save and open": (
        ["new", "set BackColor 255", *ROWS[:3], "save out/saved.json", "new",
         "restore out/saved.json", "get BackColor", "items", "restore out/missing.json",
         "save /nonexistent/folder/x.json"], False),
    "a picture from the store": (
        ["new", "set Graphical 1", "call AddImage samples/pictures/red.png",
         "call AddImage samples/pictures/thumb.jpg", 'call AddItem "Red" 0',
         'call AddItem "Thumb" 1', "state", "pixel 5 5", "png out/picture.png",
         # A picture loaded by a handler, inside a call of the control.
         "on Click call AddImage samples/pictures/tile.png", "click list", "events",
         # And a PNG written by one.
         "on DblClick png out/handler.png", "dblclick list", "events",
         "call AddImage samples/pictures/missing.png"], False),
    # Every way a line reaches the browser's decode or deflate, which the module's stack waits
    # through: from an input event's handler, from a line posted while a drag waits, and from one
    # posted and run by doevents; and a picture in a property file, encoded and decoded again.
    "pictures in handlers and waits": (
        ["new", "clock step 0.05", "set Graphical 1", *ROWS,
         "on MouseDown call AddImage samples/pictures/red.png", "mouse down list 1 0 1 1",
         "on KeyDown png out/key.png", "key down list Down", "on KeyDown",
         "on MouseDown", "cursor 5 5", "post call AddImage samples/pictures/thumb.jpg",
         "post png out/waiting.png", "mouse move list 1 0 5 -20", "mouse up list 1 0 5 -20",
         "on DblClick set Picture samples/pictures/tile.png", "dblclick list",
         "post call AddImage samples/pictures/tile.png", "doevents", "events", "state"], False),
    "a picture saved and opened": (
        ["new", "set Picture samples/pictures/red.png", "save out/pictured.json", "new",
         "restore out/pictured.json", "get Picture", "png out/restored.png", "pixel 5 5"],
        False),
    "a damaged picture": (
        ["new", "set Graphical 1", "call AddImage samples/pictures/red.png",
         "call AddImage damaged.png", "set Picture damaged.png", "call AddImage samples/sample.clb",
         "get Picture"], True),
}


def store_folder(source, folder):
    """The page's store as it is at start, with the damaged picture each side gets."""
    pictures = folder / "samples" / "pictures"
    shutil.copytree(source / "samples" / "pictures", pictures)
    shutil.copy(source / "samples" / "sample.clb", folder / "samples" / "sample.clb")
    shutil.copy(source / "resources" / "demo" / "tile.png", pictures / "tile.png")
    shutil.copy(source / "resources" / "thumb.jpg", pictures / "thumb.jpg")
    (folder / "out").mkdir()
    whole = (pictures / "red.png").read_bytes()
    (folder / "damaged.png").write_bytes(whole[: len(whole) // 2])
    return whole[: len(whole) // 2]


def native_answers(shell, folder, lines):
    run = subprocess.run([shell], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         cwd=folder, timeout=30)
    return run.stdout.splitlines()


def box_state(driver):
    return driver.execute_script("return document.getElementById('script-box').dataset.state")


def page_answers(driver, lines):
    """Runs the script in the box and gives the answers it printed."""
    driver.execute_script("""
      document.getElementById('script-text').value = arguments[0];
      document.getElementById('script-run').click();""", "\n".join(lines) + "\n")
    try:
        WebDriverWait(driver, 20).until(lambda d: box_state(d) in ("ready", "broken"))
        ended = [STOPPED] if box_state(driver) == "broken" else []
    except TimeoutException:
        ended = [STOPPED + " (did not finish within 20 seconds)"]
    return driver.execute_script("""
      return [...document.querySelectorAll('#script-answers li')].map((item) => item.textContent);
      """) + ended


def form_faults(driver):
    """The form the box shows after the last line is the one `pixel` reads: its size, and a
    picture's pixel and the track's, in their colours."""
    lines = ["new 120 60", "set Graphical 1", "call AddImage samples/pictures/red.png",
             'call AddItem "" 0', "pixel 5 5", "pixel 115 55"]
    answers = page_answers(driver, lines)
    shown = driver.execute_script("""
      const canvas = document.getElementById('script-form');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const at = (x, y) => '#' + [0, 1, 2].map((i) => data[(y * canvas.width + x) * 4 + i]
          .toString(16).padStart(2, '0').toUpperCase()).join('');
      return [canvas.width, canvas.height, at(5, 5), at(115, 55)];""")
    expected = [120, 60, *answers[-2:]]
    return [] if shown == expected else [f"the form shown is {shown}, not {expected}"]


def same(native, page, loose):
    """Equal, or for a damaged picture equal up to each error's number."""
    if native == page:
        return True
    if not loose or not native.startswith("error ") or not page.startswith("error "):
        return False
    return native.split(":")[0] == page.split(":")[0]


def compare(name, native, page, loose):
    faults = []
    for number, (a, b) in enumerate(zip(native, page), 1):
        if not same(a, b, loose):
            faults.append(f"{name}, answer {number}:\n  native: {a}\n  page:   {b}")
    if len(native) != len(page):
        faults.append(f"{name}: {len(native)} answers natively, {len(page)} in the page")
    return faults


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    site, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[3])
    shell = os.path.abspath(sys.argv[2])
    if not os.access(shell, os.X_OK):
        sys.exit(f"the native shell {shell} is not there: build it first (tools/run web does, "
                 "in build/), or configure the web build with -DCLB_NATIVE_SHELL=PATH")
    faults = []
    with tempfile.TemporaryDirectory() as temporary:
        folder = pathlib.Path(temporary) / "store"
        damaged = store_folder(source, folder)
        server = serve(str(site))
        driver = chromium(str(pathlib.Path(temporary) / "profile"))
        try:
            driver.set_script_timeout(30)
            driver.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
            WebDriverWait(driver, 30).until(lambda d: box_state(d) in ("ready", "broken"))
            driver.execute_script("window.clbShell.module.FS.writeFile('/store/damaged.png', "
                                  "new Uint8Array(arguments[0]))", list(damaged))
            for name, (lines, loose) in CASES.items():
                print("script: " + name, flush=True)
                native = native_answers(shell, folder, lines)
                page = page_answers(driver, lines)
                faults += compare(name, native, page, loose)
                if page and page[-1].startswith(STOPPED):
                    faults.append("the scripts after it were not run")
                    break
            else:
                faults += form_faults(driver)
        finally:
            driver.quit()
            server.shutdown()
    for fault in faults:
        print("FAILED: " + fault)
    if faults:
        sys.exit(f"{len(faults)} checks failed")
    print(f"the script box: {len(CASES)} scripts answer as the native shell does")


if __name__ == "__main__":
    main()
