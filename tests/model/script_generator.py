"""Long random clb-shell scripts, the same for the same seed.

A script mixes what a user and a program do to the list: items added and removed, pictures,
properties, the pointer on rows, thumb and track, arrow keys, drags that leave the control and
wait (with lines posted to run inside the wait), handlers that call back into the control,
resizes, saves and restores, and hostile values that the shell or the control must refuse
without harm: numbers past their type, negative indexes, empty and very long texts, bad colours
and bad paths. The generator keeps a rough count of the items and the form's size only to aim
its presses at rows and at the track; it never predicts anything.
"""

import math
import random

MAX_ITEMS = 60  # past this the script removes and clears more than it adds

TEXTS = ['"apple"', '"Banana"', '"cherry"', '"b"', '"B"', '""', '"x10"', '"x9"',
         '"tab\\there"', '"line\\nbreak"', '"quote \\" inside"', '"\\u00e9t\\u00e9"',
         '"\\uD83D\\uDE00"', '"\\uDC00 lone"']
PICTURES = ["pic.png", "empty", "nothing"]
COLOURS = ["0", "255", "0x00C0C000", "#FF8000", "0x80000008", "0x80000005", "4294967295"]
BAD_COLOURS = ["#GGGGGG", "-1", "0x1FFFFFFFF", "#12345", "red"]
HANDLER_LINES = ["call MoveDown", "call MoveUp", 'call AddItem "h"', "call RemoveItem 0",
                 "call Listindex", "select 0", "select -1", "set SelBoxColor 255",
                 "call SortTheList", "call LCount"]
POSTED_LINES = HANDLER_LINES + ["call Clear", "resize 200 80", "key down list Down",
                                "call RemoveItem 1", 'call AddItem "p" 0',
                                "mouse move list 1 0 10 5", "mouse down list 1 0 10 20"]
HANDLED_EVENTS = ["Click", "DblClick", "KeyDown", "KeyPress", "KeyUp", "MouseDown",
                  "MouseMove", "MouseUp"]
HOSTILE_SINGLES = ["1e12", "-1e20", "1e40", "-32768.5", "32767.5", "abc"]
HOSTILE_INTEGERS = ["99999", "-99999", "32768", "-32769", "0x10000", "x"]


class Generator:
    """One script's worth of random lines."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.items = 0
        self.width, self.height = 230, 105
        self.window = (100, 100)
        self.handlers = set()
        self.saved = []

    def script(self, length):
        lines = [f"clock step {self.rng.choice(['0.01', '0.02', '0.03'])}", "new", "png pic.png"]
        while len(lines) < length:
            lines.extend(self.step())
        return lines[:length]

    def step(self):
        r = self.rng
        kinds = [(self.add_item, 18 if self.items < MAX_ITEMS else 2), (self.remove_item, 6),
                 (self.moves, 14), (self.press_row, 8), (self.drag_inside, 4),
                 (self.drag_outside, 3), (self.thumb_drag, 5), (self.track_press, 5),
                 (self.keys, 6), (self.properties, 6), (self.resize, 4), (self.queries, 5),
                 (lambda: ["items"], 2),
                 (self.select, 4), (self.events_and_handlers, 3), (self.images, 2),
                 (self.save_restore, 1), (self.clear, 1 if self.items < MAX_ITEMS else 6),
                 (self.new_control, 0.3), (self.hostile, 3), (self.window_and_cursor, 1)]
        functions, weights = zip(*kinds)
        return r.choices(functions, weights)[0]()

    # Items.

    def add_item(self):
        r = self.rng
        text = r.choice(TEXTS) if r.random() < 0.95 else '"' + "long " * r.choice([200, 2000]) + '"'
        picture = r.choice(["", "", "", " -1", " 0", " 1", " 3", " -7", " -32768", " 32767"])
        self.items += 1
        return [f"call AddItem {text}{picture}"]

    def remove_item(self):
        index = self.rng.randint(-3, self.items + 2)
        if self.items and 0 <= index < self.items:
            self.items -= 1
        return [f"call RemoveItem {index}"]

    def clear(self):
        self.items = 0
        return ["call Clear"]

    def images(self):
        return [f"call AddImage {self.rng.choice(PICTURES + ['missing.png'])}"]

    def queries(self):
        r = self.rng
        return [r.choice(["call LCount", "call Listindex",
                          f"call List {r.randint(-2, self.items + 1)}", "get Sorted",
                          "get Picture", "get FontInfo", "items", "notices", "call SortTheList"])]

    def select(self):
        return [f"select {self.rng.randint(-2, self.items + 1)}"]

    # Pointer and keys.

    def row_y(self):
        r = self.rng
        if r.random() < 0.1:
            return r.choice(["-30", "-1", "-0.5", "0.5", "1.5", "1e12", "-1e20"])
        y = r.uniform(-20, 14 * self.items + 40)
        return f"{y:.2f}" if r.random() < 0.5 else str(round(y))

    def moves(self):
        r = self.rng
        return [r.choice(["call MoveDown", "call MoveDown", "call MoveUp"])
                for _ in range(r.randint(1, 8))]

    def press_row(self):
        r = self.rng
        button = r.choice([1, 1, 1, 2, 4])
        lines = [f"mouse down list {button} {r.choice([0, 1, 2])} 10 {self.row_y()}"]
        if r.random() < 0.7:
            lines += [f"mouse up list {button} 0 10 5", "click list"]
        return lines

    def cursor_inside(self):
        x, y = self.window
        return f"cursor {x + 5} {y + self.rng.randint(1, max(1, int(self.height) - 1))}"

    def drag_inside(self):
        r = self.rng
        lines = [self.cursor_inside(), f"mouse down list 1 0 10 {self.row_y()}"]
        for _ in range(r.randint(1, 6)):
            lines.append(f"mouse move list {r.choice([1, 1, 1, 0, 2, 3])} 0 10 {self.row_y()}")
        return lines + ["mouse up list 1 0 10 10"]

    def drag_outside(self):
        r = self.rng
        x, y = self.window
        above = r.random() < 0.5
        below = y + math.ceil(self.height)  # past the rectangle's bottom edge, whole pixels
        cy = y - r.choice([1, 5, 400]) if above else below + r.choice([1, 3, 300])
        lines = [f"cursor {x + 5} {cy}"]
        for _ in range(r.randint(0, 3)):
            lines.append(f"post {r.choice(POSTED_LINES)}")
        lines.append(f"mouse move list 1 0 10 {self.row_y()}")
        if r.random() < 0.3:
            lines.append(f"post {r.choice(POSTED_LINES)}")
            lines.append("doevents")
        return lines

    def thumb_drag(self):
        r = self.rng
        x, y = self.window
        cy = y + r.randint(0, int(self.height))
        lines = [f"cursor {x + 220} {cy}", f"mouse down thumb {r.choice([1, 1, 2])} 0 5 5"]
        for _ in range(r.randint(1, 5)):
            cy += r.choice([-200, -30, -5, -1, 1, 2, 7, 30, 90, 500])
            if r.random() < 0.05:
                cy = r.choice([2000000000, -2000000000])
            lines += [f"cursor {x + 220} {cy}",
                      f"mouse move thumb {r.choice([1, 1, 1, 0, 2])} 0 5 {r.randint(-5, 20)}"]
        return lines + ["mouse up thumb 1 0 5 5"]

    def track_press(self):
        r = self.rng
        list_width = self.width - 13 if self.width > 50 else 188
        x = r.choice([list_width - 1, list_width, list_width + 1, list_width + 5, 1e9])
        h = int(self.height)
        y = r.choice([-5, 0, 1, 2, 40, h // 2, h - 17, h - 16, h - 15, h + 20, 1000000])
        return [f"mouse down control {r.choice([1, 2])} 0 {x:g} {y}"]

    def keys(self):
        r = self.rng
        surface = r.choice(["list", "list", "thumb", "control"])
        key = r.choice(["Down", "Up", "40", "38", "A", "13", "0"])
        lines = [f"key down {surface} {key} {r.choice([0, 1, 2, 4])}"]
        if surface == "list" and r.random() < 0.5:
            lines += [f"key up list {key}", "key press list 65"]
        return lines

    def events_and_handlers(self):
        r = self.rng
        event = r.choice(HANDLED_EVENTS)
        if event in self.handlers and r.random() < 0.5:
            self.handlers.discard(event)
            return [f"on {event}", "events"]
        self.handlers.add(event)
        return [f"on {event} {r.choice(HANDLER_LINES)}", r.choice(["click list", "dblclick list"])]

    # Properties, sizes, files.

    def properties(self):
        r = self.rng
        name = r.choice(["SelBoxColor", "ForeColor", "BackColor", "ScrollBarBackColor",
                         "ScrollBarBorderColor", "Sorted", "Graphical", "Picture", "FontInfo"])
        if name == "Sorted" or name == "Graphical":
            value = r.choice(["-1", "0", "1", "5", "-1", "0"])
        elif name == "Picture":
            value = r.choice(PICTURES + ["missing.png"])
        elif name == "FontInfo":
            size = r.choice(["7", "7", "1", "5", "9.5", "12", "20", "40", "200", "0", "-3", "3000"])
            font = r.choice(["Verdana", "Sans", "", "No Such Font"])
            value = f'"{font}" {size}'
        else:
            value = r.choice(COLOURS)
        return [f"set {name} {value}"]

    def side(self):
        r = self.rng
        return r.choice([r.randint(20, 400), r.randint(20, 400), r.uniform(20, 400), 0, 1, 50,
                         50.5, 51, 120.5, 2000])

    def resize(self):
        width, height = self.side(), self.side()
        self.width, self.height = width, height
        return [f"resize {width:g} {height:g}"]

    def save_restore(self):
        r = self.rng
        if self.saved and r.random() < 0.6:
            name = r.choice(self.saved)
            size = r.choice(["", " 230 105", f" {r.randint(20, 400)} {r.randint(20, 400)}"])
            if size:
                self.width, self.height = map(int, size.split())
            else:
                self.width, self.height = 230, 105
            self.items = 0
            self.window = (100, 100)
            return [f"restore {name}{size}"]
        name = f"store{r.randint(1, 3)}.json"
        self.saved.append(name)
        return [f"save {name}"]

    def new_control(self):
        r = self.rng
        self.items = 0
        self.window = (100, 100)
        if r.random() < 0.5:
            self.width, self.height = 230, 105
            return ["new"]
        self.width, self.height = r.randint(20, 400), r.randint(20, 400)
        return [f"new {self.width} {self.height}"]

    def window_and_cursor(self):
        r = self.rng
        self.window = (r.randint(-500, 3000), r.randint(-500, 3000))
        return [f"window {self.window[0]} {self.window[1]}"]

    def hostile(self):
        r = self.rng
        return [r.choice([
            f"call RemoveItem {r.choice(HOSTILE_INTEGERS)}",
            f"call List {r.choice(HOSTILE_INTEGERS)}",
            f"select {r.choice(HOSTILE_INTEGERS)}",
            f'call AddItem "x" {r.choice(HOSTILE_INTEGERS)}',
            f"mouse down list 1 0 10 {r.choice(HOSTILE_SINGLES)}",
            f"mouse down control 1 0 {r.choice(HOSTILE_SINGLES)} 5",
            f"mouse move list {r.choice(HOSTILE_INTEGERS)} 0 10 10",
            f"key down list {r.choice(HOSTILE_INTEGERS)}",
            f"set {r.choice(['SelBoxColor', 'BackColor', 'ForeColor'])} {r.choice(BAD_COLOURS)}",
            f"set Sorted {r.choice(HOSTILE_INTEGERS)}",
            f"resize {r.choice(['-5 10', '20000 10', '10 16385', 'abc 10', '1e40 5'])}",
            f"clock step {r.choice(['0', '-1', '1e-12', 'nan'])}",
            f"clock step {r.choice(['0.02 86399.95', '1', '0.05 0'])}",
            f"save {r.choice(['.', '/dev/null', 'no/such/folder/x.json'])}",
            f"restore {r.choice(['missing.json', '.', 'pic.png', '/dev/null'])}",
            f"cursor {r.choice(['99999999999', '-2147483649', 'y'])} 5",
            "call NoSuchMethod", "set NoSuchProperty 1", "mouse down nowhere 1 0 1 1",
            "frobnicate", "call AddItem", "call AddItem unquoted",
        ])]
