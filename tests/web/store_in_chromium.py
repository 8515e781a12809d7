#!/usr/bin/python3
"""The page's store in headless Chromium: files the module writes (a property file's atomic save,
one of the largest size, a file written through a C++ stream) are in the browser's database after
a reload, the changes of one task are one write-back, the samples are put in once and a person's
change to one is kept, a renamed folder and a second page's files are kept, a write-back the quota
refuses is reported with its reason and carried by the next, and a download hands over the store's
bytes. (Uploads come through the playground's gate: files_in_chromium.py.)

Usage: store_in_chromium.py FOLDER  (the folder of store_page.html and its module)

The folder is served on 127.0.0.1 only, to a Chromium of a fresh profile, so the database starts
empty on every run.
"""
import sys
import tempfile

from selenium.webdriver.support.ui import WebDriverWait

from browser import chromium, serve, url_of

COLOUR = 0x123456


def open_page(driver, url):
    driver.get(url)
    WebDriverWait(driver, 30).until(lambda d: d.execute_script("return window.started === true"))


def flush(driver):
    """Waits until every change so far is written back."""
    driver.execute_async_script("Module.clbStore.flush().then(arguments[0])")


def check(failures, condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


def first_visit(driver, url, failures):
    js = driver.execute_script
    check(failures, js("return Module.clbStore.isPersistent()"), "the store is in IndexedDB")
    check(failures, js("return Module._store_page_found_at_start()") == 0,
          "a fresh profile's store holds no saved file")
    check(failures, js("return Module.FS.readdir('/store/samples/pictures').includes('red.png')"),
          "the sample pictures are in the store")
    # A person's change to a sample, written by the page itself.
    js("Module.FS.writeFile('/store/samples/pictures/red.png', 'changed')")
    flush(driver)
    # Two saves in one task of the page are written back once, when the task ends, unasked.
    saved = js(f"""
      window.writeBacks = Module.clbStore.writeBacks;
      return [Module._store_page_save(7), Module._store_page_save({COLOUR})];""")
    check(failures, saved == [1, 1], "the file is saved")
    WebDriverWait(driver, 10).until(lambda d: not js("return Module.clbStore.isPending()"))
    count = js("return Module.clbStore.writeBacks - window.writeBacks")
    check(failures, count == 1, f"two saves in one task are one write-back, not {count}")
    check(failures, js("return Module._store_page_save_largest()") == 1,
          "a property file of the largest size is saved")
    check(failures, js("return Module._store_page_write_stream()") == 1,
          "a file is written through a C++ stream")

    # A write-back past the origin's quota is reported with the reason, the store's files stay as
    # they are in memory, and the next write-back, with room again, carries the change. The
    # database refuses as it does when the quota is used up: it aborts the transaction that puts
    # the file, with a QuotaExceededError.
    js("""
      window.put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        const request = window.put.call(this, value, key);
        if (key === '/store/late.bin') {
          const transaction = this.transaction;
          Object.defineProperty(transaction, 'error', {
              value: new DOMException('The quota has been exceeded.', 'QuotaExceededError')});
          transaction.abort();
        }
        return request;
      };
      Module.FS.writeFile('/store/late.bin', new Uint8Array(2 << 20));""")
    flush(driver)
    failure = js("return Module.clbStore.failures.join('\\n')")
    check(failures, "late.bin" in failure and "quota" in failure,
          "a write-back past the quota is reported with its reason: " + repr(failure))
    check(failures, js("return Module.FS.stat('/store/late.bin').size") == 2 << 20,
          "a file the database refused stays in the store")
    js("""
      IDBObjectStore.prototype.put = window.put;
      Module.FS.writeFile('/store/later.txt', 'later');""")
    flush(driver)

    # A folder renamed is kept with what it holds, under its new name only.
    js("Module.FS.mkdir('/store/d'); Module.FS.writeFile('/store/d/f', 'in d')")
    flush(driver)
    js("Module.FS.rename('/store/d', '/store/e')")
    flush(driver)

    # A second page of the store writes a file of its own; this page's next write-back keeps it.
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    open_page(driver, url)
    js("Module.FS.writeFile('/store/other.txt', 'other')")
    flush(driver)
    driver.close()
    driver.switch_to.window(first)
    js("Module.FS.writeFile('/store/mine.txt', 'mine')")
    flush(driver)

    downloaded = driver.execute_async_script("""
      const done = arguments[0];
      let blob = null, name = null;
      const create = URL.createObjectURL;
      URL.createObjectURL = (b) => ((blob = b), create(b));
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () { name = this.download; };
      Module.clbStore.download('kept/settings.json');
      URL.createObjectURL = create;
      HTMLAnchorElement.prototype.click = click;
      blob.text().then((text) => done([name, text]));""")
    kept = js("return Module.FS.readFile('/store/kept/settings.json', {encoding: 'utf8'})")
    check(failures, downloaded == ["settings.json", kept],
          "a download hands over the file under its name: " + repr(downloaded))


def second_visit(driver, failures):
    js = driver.execute_script
    check(failures, js("return Module._store_page_found_at_start()") == 1,
          "the saved file is in the store before main starts")
    check(failures, js("return Module._store_page_load()") == COLOUR,
          "the saved file loads after a reload")
    check(failures, js("return Module._store_page_load_largest()") == 1,
          "the property file of the largest size loads after a reload")
    check(failures,
          js("return Module.FS.readFile('/store/kept/stream.bin', {encoding: 'utf8'})")
          .endswith("PNG written by a stream"), "a file written by a C++ stream is kept")
    check(failures,
          js("return Module.FS.readFile('/store/samples/pictures/red.png', {encoding: 'utf8'})")
          == "changed", "a changed sample is kept, not seeded again")
    for path in ("late.bin", "later.txt", "e/f", "other.txt", "mine.txt"):
        check(failures, js(f"return Module.FS.analyzePath('/store/{path}').exists"),
              path + " is kept after a reload")
    check(failures, not js("return Module.FS.analyzePath('/store/d').exists"),
          "a renamed folder is gone from its old name")
    check(failures, js("return Module.FS.stat('/store/late.bin').size") == 2 << 20,
          "the file the quota refused at first is whole after a reload")
    check(failures, js("return Module.clbStore.failures.length") == 0,
          "a good visit reports no failure")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    server = serve(sys.argv[1])
    url = url_of(server, "/store_page.html")
    failures = []
    with tempfile.TemporaryDirectory() as profile:
        driver = chromium(profile)
        try:
            driver.set_script_timeout(30)
            open_page(driver, url)
            first_visit(driver, url, failures)
            open_page(driver, url)
            second_visit(driver, failures)
        finally:
            driver.quit()
            server.shutdown()
    if failures:
        sys.exit(f"{len(failures)} checks failed")
    print("the page's store: every check passed")


if __name__ == "__main__":
    main()
