#!/usr/bin/env python3
"""Installs the project from a build folder into a temporary prefix and uses it as a stranger would.

    install_test.py SOURCE BUILD [--sanitize]

It checks that each installed public header compiles on its own in a strict consumer (-Wconversion
-Wsign-conversion -Werror, the dependencies' headers as system headers); that the examples, copied
out of the source tree, build against the prefix with find_package and the headless one also
through pkg-config, with nothing but the prefix on CMAKE_PREFIX_PATH and PKG_CONFIG_PATH; that the
headless one draws its list with the red selection box into a PNG; that the GTK one starts on a
virtual display (where xvfb-run is installed); that a small Qt program and the Qt example build
against the Qt host through find_package and run on Qt's offscreen platform, the example's label
following the selection, and that the installed clb-qt-demo passes its self-test; and that as a
subproject the project adds only its libraries. --sanitize links the consumers with the
sanitizers, as the libraries of a sanitizer build need. Exits 1 naming the step that failed.
"""
import concurrent.futures
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

STRICT = ["-std=c++20", "-Wall", "-Wextra", "-Wconversion", "-Wsign-conversion", "-Werror"]
SANITIZE = "-fsanitize=address,undefined"


class StepFailed(Exception):
    pass


def run(command, cwd=None, env=None):
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise StepFailed(f"{' '.join(map(str, command))} exited {done.returncode}\n"
                         f"{done.stdout}{done.stderr}")
    return done.stdout


def consumer_env(prefix):
    """The environment of a consumer that knows of nothing but the prefix."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("CMAKE_PREFIX_PATH", "PKG_CONFIG_PATH", "CXXFLAGS", "LDFLAGS")}
    env["CMAKE_PREFIX_PATH"] = str(prefix)
    env["PKG_CONFIG_PATH"] = str(next(prefix.glob("**/pkgconfig")))
    return env


def install(build, prefix):
    run(["cmake", "--install", build, "--prefix", prefix])
    manifest = (build / "install_manifest.txt").read_text().split()
    headers = sorted(pathlib.Path(p) for p in manifest if p.endswith(".h"))
    if not any(h.name == "CustomListBox.h" for h in headers):
        raise StepFailed(f"the install manifest lists no CustomListBox.h: {headers}")
    return headers


def strict_flags(prefix, env):
    """Our include folder as a plain one, so that its warnings count; the dependencies' as
    system ones."""
    packages = [package for package, folder in (("clb-gtk", "gtk"), ("clb-qt", "qt"))
                if (prefix / "include/clb/hosts" / folder).is_dir()] or ["clb-raster"]
    ours = f"-I{prefix / 'include'}"
    flags = []
    for flag in run(["pkg-config", "--cflags", *packages], env=env).split():
        if flag.startswith("-I") and pathlib.Path(flag[2:]).resolve() == (prefix / "include"):
            continue
        flags.append("-isystem" + flag[2:] if flag.startswith("-I") else flag)
    return [ours] + flags


def check_headers(prefix, headers, env, work):
    flags = strict_flags(prefix, env)

    def compile_one(header):
        name = header.relative_to(prefix / "include")
        unit = work / (str(name).replace("/", "_") + ".cpp")
        unit.write_text(f"#include <{name}>\n")
        done = subprocess.run(["c++", *STRICT, *flags, "-fsyntax-only", unit],
                              capture_output=True, text=True)
        return None if done.returncode == 0 else f"{name}:\n{done.stderr}"

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failures = [f for f in pool.map(compile_one, headers) if f]
    if failures:
        raise StepFailed(f"{len(failures)} installed headers do not compile cleanly alone; "
                         f"the first:\n{failures[0]}")


def build_with_cmake(example, env, sanitize):
    options = ["-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
    if sanitize:
        options.append(f"-DCMAKE_EXE_LINKER_FLAGS={SANITIZE}")
    run(["cmake", "-S", example, "-B", example / "build", "-G", "Ninja", *options], env=env)
    run(["cmake", "--build", example / "build"], env=env)
    found = [line for line in (example / "build/CMakeCache.txt").read_text().splitlines()
             if line.startswith("CustomListBox_DIR:")]
    if not found or str(pathlib.Path(env["CMAKE_PREFIX_PATH"])) not in found[0]:
        raise StepFailed(f"{example.name} found CustomListBox outside the prefix: {found}")


def build_with_pkg_config(example, env, sanitize):
    run(["make", "-C", example, f"LDFLAGS={SANITIZE if sanitize else ''}"], env=env)


def png_chunks(path):
    """The chunks of a PNG file by type, chunks of one type joined."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise StepFailed(f"{path} is no PNG")
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + length]
        at += 12 + length
    return chunks


def unfilter(kind, line, previous):
    """Undoes one row's PNG filter in place; 3 bytes to a pixel."""
    for i in range(len(line)):
        a = line[i - 3] if i >= 3 else 0
        b = previous[i]
        c = previous[i - 3] if i >= 3 else 0
        if kind == 1:
            line[i] = (line[i] + a) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + b) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 0xFF
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF


def png_pixels(path):
    """Width, height and the RGB rows of an 8-bit RGB PNG, as the built-in host writes them."""
    chunks = png_chunks(path)
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if (depth, colour) != (8, 2):
        raise StepFailed(f"{path}: depth {depth}, colour type {colour}; expected 8-bit RGB")
    raw, stride = zlib.decompress(chunks[b"IDAT"]), width * 3 + 1
    rows, previous = [], bytearray(width * 3)
    for y in range(height):
        line = bytearray(raw[y * stride + 1:(y + 1) * stride])
        unfilter(raw[y * stride], line, previous)
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def check_headless_png(program, path):
    printed = run([program, path])
    if "selected item 2 of 5" not in printed:
        raise StepFailed(f"{program} printed {printed!r}")
    width, height, rows = png_pixels(path)
    if (width, height) != (230, 105):
        raise StepFailed(f"{path} is {width} x {height}, not 230 x 105")
    # The third row carries the red selection box, and only that band is red.
    red_rows = [y for y, row in enumerate(rows) if row[30:33] == b"\xff\x00\x00"]
    if not red_rows or len(red_rows) > 20 or red_rows[0] < 2 * 10:
        raise StepFailed(f"{path}: red at rows {red_rows}, expected one row's band from the third")


def check_gtk_starts(source, program, env):
    """The GTK example opens its window on a virtual display and is still running, quietly, when
    stopped after a while (a host made before gtk_init, say, ends it at once with a GTK error)."""
    display = source / "tests/e2e/with-display.sh"
    env = dict(env, ASAN_OPTIONS="detect_leaks=0")
    done = subprocess.run([display, "timeout", "3", program], env=env, capture_output=True,
                          text=True)
    if done.returncode == 77:
        return "skipped (no xvfb-run)"
    if done.returncode != 124 or done.stderr.strip():
        raise StepFailed(f"{program} exited {done.returncode} before it was stopped\n"
                         f"{done.stdout}{done.stderr}")
    return "ran"


QT_PROGRAM = """\
#include <QApplication>

#include <clb/hosts/qt/list_box_widget.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  clb::qt::ListBoxWidget list;
  list.control().AddItem(u"Apple");
  list.show();
  QApplication::processEvents();
  return list.control().LCount() == 1 && list.Shown().Width == 230 ? 0 : 1;
}
"""

QT_CMAKE = """\
cmake_minimum_required(VERSION 3.25)
project(clb_qt_consumer LANGUAGES CXX)
find_package(CustomListBox 0.1 REQUIRED COMPONENTS qt)
add_executable(clb-qt-consumer main.cpp)
target_link_libraries(clb-qt-consumer PRIVATE clb::qt)
"""


def check_qt_consumer(work, env, sanitize):
    """A Qt program on the installed Qt host, built through find_package and run on Qt's
    offscreen platform (the headers' check has compiled with clb-qt's pkg-config flags)."""
    consumer = work / "qt-consumer"
    consumer.mkdir()
    (consumer / "main.cpp").write_text(QT_PROGRAM)
    (consumer / "CMakeLists.txt").write_text(QT_CMAKE)
    build_with_cmake(consumer, env, sanitize)
    offscreen = dict(env, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    run([consumer / "build/clb-qt-consumer"], env=offscreen)


def check_qt_example(example, prefix, env):
    """The Qt example shows the item it selects in its label, through selectionChanged; the
    installed clb-qt-demo passes its own self-test."""
    offscreen = dict(env, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    printed = run([example / "build/clb-example-qt", "--select", "2"], env=offscreen)
    if printed.strip() != "Selected: Cherry":
        raise StepFailed(f"clb-example-qt --select 2 printed {printed!r}")
    run([prefix / "bin/clb-qt-demo", "--self-test"], env=offscreen)


def check_subproject(source, work):
    """As a subproject: only the libraries are targets; tests, benchmarks and programs stay off."""
    consumer = work / "subproject"
    consumer.mkdir()
    (consumer / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\nproject(consumer LANGUAGES CXX)\n"
        f'add_subdirectory("{source}" customlistbox)\n')
    run(["cmake", "-S", consumer, "-B", consumer / "build", "-G", "Ninja"])
    targets = run(["cmake", "--build", consumer / "build", "--target", "help"])
    present = [t for t in ("clb_tests", "clb_bench", "clb-shell", "clb-demo", "clb-qt-demo", "docs")
               if f"{t}:" in targets]
    if present or "clb_raster:" not in targets:
        raise StepFailed(f"as a subproject the targets are:\n{targets}")


def main():
    source, build = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    sanitize = "--sanitize" in sys.argv[3:]
    with tempfile.TemporaryDirectory(prefix="clb-install-") as temporary:
        work = pathlib.Path(temporary)
        prefix = work / "prefix"
        steps = []
        try:
            steps.append("install")
            headers = install(build, prefix)
            env = consumer_env(prefix)
            steps.append("strict headers")
            check_headers(prefix, headers, env, work)
            examples = work / "examples"
            shutil.copytree(source / "examples", examples)
            steps.append("headless example through find_package")
            build_with_cmake(examples / "headless", env, sanitize)
            check_headless_png(examples / "headless/build/clb-example-headless", work / "a.png")
            steps.append("headless example through pkg-config")
            build_with_pkg_config(examples / "headless", env, sanitize)
            check_headless_png(examples / "headless/clb-example-headless", work / "b.png")
            if (prefix / "include/clb/hosts/gtk").is_dir():
                steps.append("GTK example through find_package")
                build_with_cmake(examples / "gtk", env, sanitize)
                steps.append("GTK example on a virtual display")
                program = examples / "gtk/build/clb-example-gtk"
                steps[-1] += ": " + check_gtk_starts(source, program, env)
            if (prefix / "include/clb/hosts/qt").is_dir():
                steps.append("Qt program through find_package")
                check_qt_consumer(work, env, sanitize)
                steps.append("Qt example through find_package")
                build_with_cmake(examples / "qt", env, sanitize)
                steps.append("Qt example and clb-qt-demo offscreen")
                check_qt_example(examples / "qt", prefix, env)
            steps.append("subproject")
            check_subproject(source, work)
        except StepFailed as failure:
            print(f"FAILED at {steps[-1]}: {failure}")
            return 1
        print("passed: " + ", ".join(steps))
        return 0


if __name__ == "__main__":
    sys.exit(main())
