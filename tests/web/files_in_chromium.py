#!/usr/bin/python3
"""The playground's Save, Open and Upload in headless Chromium, against the native clb-shell.

usage: files_in_chromium.py FOLDER SHELL

FOLDER is the playground's folder (build-web/web), served on 127.0.0.1 only; SHELL the native
build's clb-shell, which makes the property file that is uploaded and gives the error message a
file that is not one must give on the page too.

Save, change and Open give the saved properties back, and the download is the saved file; an
upload (by DOM.setFileInputFiles, as a person's file choice) of the native shell's file opens
with its properties; an upload of a file that is not one is one log line with the native
message, and the control keeps its properties and its items; an upload through the gate under a
name the store refuses fails with the reason; and the upload is still in the store after a reload.
"""
import base64
import json
import pathlib
import subprocess
import sys
import tempfile

from selenium.webdriver.support.ui import WebDriverWait

from browser import chromium, serve, url_of

# The native shell's file: colours and Sorted away from their defaults, and a picture, which the
# page decodes while it opens the file.
PICTURE = pathlib.Path(__file__).resolve().parents[2] / "samples" / "pictures" / "blue.png"
NATIVE_SCRIPT = ("new\nset BackColor 255\nset ForeColor 65280\nset Sorted 1\n"
                 f"set Picture {PICTURE}\nsave made.clbprops\n")
NATIVE_PROPERTIES = {"BackColor": 255, "ForeColor": 65280, "Sorted": 1, "Picture": True}
NOT_A_FILE = b"not a property file\n"

POST = """
const [op, fields, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
const { gate, control } = window.clbPlayground;
gate.post(op, { control, ...fields }).then(done, (error) => done({ error: error.message }));
"""


def run_shell(shell, folder, script):
    """The native shell's answers to a script run in `folder` (it exits 1 after a failure)."""
    done = subprocess.run([shell], input=script, capture_output=True, text=True, cwd=folder,
                          timeout=30, check=False)
    return done.stdout.splitlines()


def native_error(shell, folder):
    """What the native shell says of restoring uploads/notes.txt, without its line's prefix."""
    (folder / "uploads").mkdir()
    (folder / "uploads" / "notes.txt").write_bytes(NOT_A_FILE)
    answer = run_shell(shell, folder, "new\nrestore uploads/notes.txt\n")[-1]
    prefix = "fail: line 2: "
    assert answer.startswith(prefix), answer
    return answer[len(prefix):]


class Page:
    def __init__(self, driver):
        self.driver = driver

    def post(self, op, **fields):
        answer = self.driver.execute_async_script(POST, op, fields)
        if isinstance(answer, dict) and "error" in answer:
            raise AssertionError(f"{op} failed: {answer['error']}")
        return answer

    def properties(self, names):
        return {name: self.post("get", name=name) for name in names}

    def log(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#log li')].map((li) => li.textContent)")

    def wait_for_log(self, line):
        WebDriverWait(self.driver, 10).until(lambda d: line in self.log(),
                                             f"no log line {line!r} in {self.log()}")

    def click(self, selector):
        self.driver.execute_script(f"document.querySelector('{selector}').click()")

    def upload(self, path):
        root = self.driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
        node = self.driver.execute_cdp_cmd(
            "DOM.querySelector", {"nodeId": root, "selector": "#upload"})["nodeId"]
        self.driver.execute_cdp_cmd("DOM.setFileInputFiles",
                                    {"nodeId": node, "files": [str(path)]})


def check_save_and_open(page, downloads, shell):
    # The picture is encoded while the file is written, which the module's stack waits through.
    saved = {"BackColor": 0x112233, "ForeColor": 0x0000FF, "Graphical": True, "Sorted": True,
             "Picture": "samples/pictures/red.png"}
    for name, value in saved.items():
        page.post("set", name=name, value=value)
    # Graphical comes back from a file as the control restores it, which the native shell shows;
    # the rest as it was saved.
    before = page.properties(["BackColor", "ForeColor", "Sorted", "FontInfo", "SelBoxColor",
                              "Picture"])
    page.driver.execute_script("document.getElementById('file-path').value = 'kept.clbprops'")
    page.click("#save")
    page.wait_for_log("Saved kept.clbprops")
    download = downloads / "kept.clbprops"
    WebDriverWait(page.driver, 20).until(lambda d: download.exists())
    document = json.loads(download.read_bytes())
    assert document["properties"]["BackColor"] == saved["BackColor"], document

    changed = {"BackColor": 0x445566, "Graphical": False, "Sorted": False, "Picture": ""}
    for name, value in changed.items():
        page.post("set", name=name, value=value)
    page.click("#open")
    page.wait_for_log("Opened kept.clbprops")
    got = page.properties(before)
    assert got == before, f"opened {got}, saved {before}"
    native = run_shell(shell, downloads, "new\nrestore kept.clbprops\nget Graphical\n")
    assert page.post("get", name="Graphical") == int(native[-1]), native
    # The download is the store's file, byte for byte.
    stored = page.driver.execute_script(
        "return Array.from(clbPlayground.module.FS.readFile('/store/kept.clbprops'))")
    assert bytes(stored) == download.read_bytes(), "the download is not the store's file"


def check_uploads(page, native, error):
    page.upload(native / "made.clbprops")
    page.wait_for_log("Opened uploads/made.clbprops")
    got = page.properties(NATIVE_PROPERTIES)
    assert got == NATIVE_PROPERTIES, f"uploaded {got}"

    page.post("call", name="AddItem", args=["kept"])
    page.upload(native / "uploads" / "notes.txt")
    line = "Upload: " + error
    page.wait_for_log(line)
    assert page.log().count(line) == 1, page.log()
    assert page.properties(NATIVE_PROPERTIES) == NATIVE_PROPERTIES
    assert page.post("call", name="LCount") == 1, "the control was replaced"


# Names an upload cannot be kept under, as the gate hands them to the host, and what its error
# says: a zero byte comes through the entry whole and is refused, not taken as the name's end.
REFUSED_NAMES = {"a/b": "no '/'", "a\0b": "no zero byte", "": "needs a file name",
                 "..": "not a file"}


def check_refused_names(page):
    """Uploads posted through the gate as the page posts them, under names the store refuses:
    each fails with its reason, and the control keeps its items."""
    bytes64 = base64.b64encode(b"{}").decode()
    for name, reason in REFUSED_NAMES.items():
        answer = page.driver.execute_async_script(POST, "upload", {"name": name, "bytes": bytes64})
        assert isinstance(answer, dict) and reason in answer.get("error", ""), (name, answer)
    assert page.post("call", name="LCount") == 1, "a refused upload replaced the control"


def check_upload_kept(page, url):
    """The upload is in the page's database: after a reload the store still holds it."""
    page.driver.execute_async_script(
        "clbPlayground.module.clbStore.flush().then(arguments[arguments.length - 1])")
    page.driver.get(url)
    WebDriverWait(page.driver, 30).until(lambda d: d.execute_script("return !!window.clbPlayground"))
    kept = page.driver.execute_script(
        "return clbPlayground.module.FS.analyzePath('/store/uploads/made.clbprops').exists")
    assert kept, "the upload is gone after a reload"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, shell = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        native, downloads, profile = work / "native", work / "downloads", work / "profile"
        for made in (native, downloads, profile):
            made.mkdir()
        made = run_shell(shell, native, NATIVE_SCRIPT)
        assert made == ["ok"] * 6, made
        error = native_error(shell, native)
        server = serve(folder)
        driver = chromium(profile)
        try:
            driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": str(downloads)})
            url = url_of(server, "/index.html")
            driver.get(url)
            WebDriverWait(driver, 30).until(
                lambda d: d.execute_script("return !!window.clbPlayground"))
            page = Page(driver)
            check_save_and_open(page, downloads, shell)
            check_uploads(page, native, error)
            check_refused_names(page)
            check_upload_kept(page, url)
        finally:
            driver.quit()
            server.shutdown()
    print("save, open and uploads as the native shell's")


if __name__ == "__main__":
    main()
