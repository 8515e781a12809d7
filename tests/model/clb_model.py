"""An independent model of the list box, written from its rules and not from its code.

The model keeps only what decides the selection and the scroll position: the item count, the
selection and the boxed row, the list offset, the thumb, the row height, the scroll flag and the
sizes that the layout and the scroll arithmetic read. It follows each rule step by step, in the
same number types (16-bit integers, 32-bit longs, singles rounded halves to even), so that a
difference of one pixel or one row shows. The row height comes from the host's font metrics,
which no rule gives: the model learns it from the control's state whenever the font changes
(a new control, a restore, a font write) and from then on predicts it unchanged.

The model also reads each line as the scripted host's contract describes it, so that it knows
which lines the shell refuses (`fail:`) and which raise a run-time error.
"""

import math
import struct

INT16 = (-32768, 32767)
INT32 = (-2147483648, 2147483647)
THUMB_HEIGHT = 15  # the thumb picture is 10 x 15 pixels and nothing changes it
TRACK_WIDTH = 12
MAX_SIDE = 16384  # the shell refuses a form side beyond this
EVENTS = {"Click", "DblClick", "KeyDown", "KeyPress", "KeyUp", "MouseDown", "MouseMove",
          "MouseUp"}
KEY_NAMES = {"Up": 38, "Down": 40, "A": 65}


class RunTimeError(Exception):
    """A run-time error of the control or its host, by number."""

    def __init__(self, number):
        super().__init__(number)
        self.number = number


class Refused(Exception):
    """A line that the shell cannot carry out (`fail:`)."""


def single(x):
    """x as a 32-bit float; beyond its range is an overflow."""
    try:
        return struct.unpack("f", struct.pack("f", x))[0]
    except OverflowError:
        raise RunTimeError(6)


def to_int(x, bounds):
    """x rounded halves to even into a range; outside it is an overflow."""
    if isinstance(x, float) and not math.isfinite(x):
        raise RunTimeError(6)
    r = round(x)
    if r < bounds[0] or r > bounds[1]:
        raise RunTimeError(6)
    return r


def to_int16(x):
    return to_int(x, INT16)


def to_long(x):
    return to_int(x, INT32)


def clamp16(x):
    """A screen or pointer position kept as a 16-bit integer: held at the nearest end."""
    return max(INT16[0], min(INT16[1], round(x)))


def checked16(x):
    if x < INT16[0] or x > INT16[1]:
        raise RunTimeError(6)
    return x


def checked32(x):
    if x < INT32[0] or x > INT32[1]:
        raise RunTimeError(6)
    return x


def split_line(line):
    """The line's words; a quoted text stays one word, its quotes kept."""
    words, i = [], 0
    while i < len(line):
        if line[i] in " \t":
            i += 1
            continue
        start = i
        if line[i] == '"':
            i += 1
            while i < len(line) and line[i] != '"':
                i += 2 if line[i] == "\\" else 1
            i += 1
        else:
            while i < len(line) and line[i] not in " \t":
                i += 1
        words.append(line[start:i])
    return words


def read_number(word, bounds):
    """A decimal or 0x number that must fit bounds, as the shell reads one."""
    try:
        value = int(word, 16) if word.lower().startswith("0x") else int(word)
    except ValueError:
        raise Refused(word)
    if value < bounds[0] or value > bounds[1]:
        raise Refused(word)
    return value


def read_single(word):
    try:
        value = float(word)
    except ValueError:
        raise Refused(word)
    if not math.isfinite(value) or abs(value) > 3.4028234663852886e38:
        raise Refused(word)
    return single(value)


def read_text(word):
    """A quoted text with the shell's escapes, as 16-bit code units; other characters as UTF-16."""
    if len(word) < 2 or not (word[0] == word[-1] == '"'):
        raise Refused(word)
    units, i, body = [], 0, word[1:-1]
    escapes = {'"': 0x22, "\\": 0x5C, "n": 0x0A, "t": 0x09}
    while i < len(body):
        if body[i] != "\\":
            units.extend(code_units(body[i]))
            i += 1
        elif body[i + 1] == "u":
            units.append(int(body[i + 2:i + 6], 16))
            i += 6
        else:
            units.append(escapes[body[i + 1]])
            i += 2
    return units


def code_units(text):
    """A text's UTF-16 code units; a lone surrogate stays one unit."""
    data = text.encode("utf-16-le", "surrogatepass")
    return [int.from_bytes(data[k:k + 2], "little") for k in range(0, len(data), 2)]


def lower(units):
    """Lower case one code unit at a time: A to Z become a to z (the scripts use no others)."""
    return [u + 32 if 0x41 <= u <= 0x5A else u for u in units]


def read_colour(word):
    if word.startswith("#"):
        if len(word) != 7 or any(c not in "0123456789abcdefABCDEF" for c in word[1:]):
            raise Refused(word)
        return int(word[1:], 16)
    return read_number(word, (0, 0xFFFFFFFF))


class Control:
    """The control's state as far as selection and scrolling go."""

    def __init__(self, width, height, row_height):
        self.last_item = -1
        self.cur_index = -1
        self.shown_index = -1
        self.last_image = -1
        self.storage = None  # None: no slot exists; else [text, image index] slots, texts
        # held as lists of 16-bit code units
        self.row_height = row_height
        self.scrolling = 0
        self.list_top = 0.0
        self.thumb_top = 1.0  # the design place: creation never moves the thumb
        self.track_height = 105.0  # the design height until a resize taller than 50
        self.list_width = 188.0  # the design width until a resize wider than 50
        self.width = self.height = 0.0
        self.last_width = self.last_height = 0
        self.drag_y = self.drag_top = 0
        self.sorted = 0
        self.graphical = 0
        self.picture = "nothing"  # "nothing", "empty" or "image": only an image can be tiled
        self.resize(width, height)

    # Rows and layout.

    def measure_rows(self):
        total = checked32(checked16(self.last_item + 1) * self.row_height)
        self.scrolling = 0 if self.height - 1 >= total else -1

    def resize(self, width, height):
        self.width, self.height = width, height
        if width > 50:
            self.list_width = single(single(width - TRACK_WIDTH) - 1)
        if height > 50:
            self.track_height = height
        self.measure_rows()
        grown = (self.last_width != 0 and width > self.last_width) or (
            self.last_height != 0 and height > self.last_height)
        if grown:
            self.redraw()
        self.last_width, self.last_height = to_long(width), to_long(height)

    # Painting: only what it does to the boxed row.

    def redraw(self):
        self.measure_rows()
        self.shown_index = -1
        self.update_selection()

    def update_selection(self):
        if self.cur_index > self.last_item or self.cur_index < 0 or (
                self.cur_index == self.shown_index):
            return
        checked32(checked16(self.cur_index + 1) * self.row_height)
        if self.shown_index != -1 and self.graphical == -1:
            self.restore_background(self.shown_index)
        self.shown_index = self.cur_index

    def restore_background(self, row):
        """The tiles behind the row that lost the box; a picture without an image cannot be
        painted, and the tiling reaches no further down than 32767."""
        bottom = checked32(checked16(row + 1) * self.row_height)
        if bottom > INT16[1]:
            raise RunTimeError(6)
        if self.picture != "image":
            raise RunTimeError(481)

    # Scroll mapping.

    def extent(self):
        rows = checked32(checked16(self.last_item + 1) * self.row_height)
        return to_long(rows - (self.height - 1.0))

    def lowest_thumb(self):
        return single(self.track_height - THUMB_HEIGHT - 1)

    def scroll_to_thumb(self, p):
        span = to_int16(self.track_height - THUMB_HEIGHT)
        d = self.extent()
        if self.scrolling == -1 and p >= to_long(self.lowest_thumb()):
            # The lowest place (as whole pixels, as the thumb's place is handed on) shows the
            # last row at the bottom of the control.
            self.list_top = single(-float(d))
            return
        self.list_top = single(-((p - 1) * (d / span)))

    def place_thumb(self, offset):
        span = to_int16(self.track_height - THUMB_HEIGHT - 1)
        d = self.extent()
        # With no extent to divide by, the offset's place is the top of the travel.
        n = 1 if d == 0 else to_int16(offset / (d / span) + 1)
        if self.cur_index == self.last_item and self.scrolling == -1:
            self.thumb_top = self.lowest_thumb()
        else:
            self.thumb_top = float(n)
        self.scroll_to_thumb(to_long(self.thumb_top))

    def follow_thumb_or_park(self):
        if self.scrolling == -1:
            self.scroll_to_thumb(to_long(self.thumb_top))
        else:
            self.thumb_top = 1.0
            self.list_top = 0.0

    def move_up(self):
        if self.cur_index in (-1, 0):
            return
        self.cur_index = checked16(self.cur_index - 1)
        y = checked32(self.cur_index * self.row_height)
        if abs(self.list_top) > y:
            self.place_thumb(y)
        self.update_selection()

    def move_down(self):
        if self.cur_index == -1 or self.cur_index == self.last_item:
            return
        self.cur_index = checked16(self.cur_index + 1)
        y = checked32(checked16(self.cur_index + 1) * self.row_height)
        if abs(self.list_top) + self.height < y:
            self.place_thumb(to_long(y - self.height))
        self.update_selection()

    def select(self, index):
        """The selection from code: -1 clears it; a row is brought into view as a move does."""
        if index == -1:
            self.cur_index = -1
            self.shown_index = -1
            return
        if index < 0 or index > self.last_item:
            raise RunTimeError(9)
        self.cur_index = index
        top = checked32(index * self.row_height)
        bottom = checked32((index + 1) * self.row_height)
        if abs(self.list_top) > top:
            self.place_thumb(top)
        elif abs(self.list_top) + self.height < bottom:
            self.place_thumb(to_long(bottom - self.height))
        self.update_selection()

    # Items.

    def add_item(self, text, picture_index):
        if self.last_item == 32766:
            raise RunTimeError(6)
        self.last_item += 1
        # A picture that has not been added yet is no picture, and stays none.
        image = picture_index if picture_index <= self.last_image else -1
        self.storage = (self.storage or [])[:self.last_item] + [[text, image]]
        if self.sorted == -1:
            self.sort()
        else:
            self.redraw()
        self.place_thumb(to_long(-self.list_top))

    def sort(self):
        """The exchange sort, step for step: which of two equal texts ends first follows from it."""
        slots = self.storage or []
        keys = [lower(slot[0]) for slot in slots]  # each text lower-cased once: the same result
        for i in range(self.last_item + 1):
            for j in range(self.last_item + 1):
                if j != i and keys[i] < keys[j]:
                    slots[i], slots[j] = slots[j], slots[i]
                    keys[i], keys[j] = keys[j], keys[i]
        self.redraw()

    def add_image(self):
        if self.last_image == 32767:
            raise RunTimeError(6)
        self.last_image += 1

    def remove_item(self, index):
        if index > self.last_item or index < -1 or index == -1:
            return
        if index == self.cur_index:
            self.cur_index = self.shown_index = -1
        elif self.cur_index > index:
            self.cur_index -= 1
            self.shown_index -= 1
        self.last_item -= 1
        if self.last_item != -1:
            # The later items move up one; removing the only item keeps its slot as it was.
            del self.storage[index]
        self.measure_rows()
        self.follow_thumb_or_park()
        self.redraw()

    def clear(self):
        self.last_item = -1
        self.storage = [[[], 0]]  # one fresh slot: the empty text, image index 0
        self.measure_rows()
        self.follow_thumb_or_park()
        self.redraw()

    def list_text(self, index):
        if self.storage is None or index < 0 or index >= len(self.storage):
            raise RunTimeError(9)
        return self.storage[index][0]

    # Pointer input.

    def hit_row(self, y):
        self.measure_rows()
        self.cur_index = math.floor(clamp16(y) / self.row_height)
        self.update_selection()

    def track_press(self, x, y):
        x, y = clamp16(x), clamp16(y)
        if not x > self.list_width:
            return
        if self.scrolling == -1:
            if y < 1:
                self.thumb_top = 1.0
            elif y > self.lowest_thumb():
                self.thumb_top = self.lowest_thumb()
            else:
                self.thumb_top = float(y)
            self.scroll_to_thumb(to_long(self.thumb_top))
        else:
            self.thumb_top = 1.0

    def thumb_press(self, cursor_y):
        self.drag_y = clamp16(cursor_y)
        self.drag_top = to_int16(self.thumb_top)

    def thumb_drag(self, button, cursor_y):
        if button == 1 and self.scrolling == -1:
            n = clamp16(checked32(self.drag_top - checked32(self.drag_y - cursor_y)))
            if n < 1:
                self.thumb_top = 1.0
            elif n > self.lowest_thumb():
                self.thumb_top = self.lowest_thumb()
            else:
                self.thumb_top = float(n)
            self.scroll_to_thumb(to_long(self.thumb_top))
        elif self.scrolling != -1:
            self.thumb_top = 1.0

    def arrow_key(self, code):
        if code == 38:
            self.move_up()
        elif code == 40:
            self.move_down()


class Shell:
    """The scripted host around the model: reads each line and predicts its answer.

    `answer(line, learn)` returns the expected answer: "ok", "fail", ("error", N),
    ("value", TEXT) for a number, ("text", UNITS) for an item's text, ("items", SLOTS) for the
    item storage (None while none exists), None when the line prints nothing, or "any" when the
    line prints something the model does not predict (the state, a property, the events).
    `learn()` gives the control's row height as the state reads it, for the lines that change
    the font.
    """

    def __init__(self):
        self.control = None
        self.window = (100, 100)
        self.cursor = (0, 0)
        self.handlers = {}
        self.posted = []
        self.saved = {}  # file name: the graphical setting, the picture and the sort setting

    def answer(self, line, learn):
        words = split_line(line.strip())
        if not words or words[0].startswith("#"):
            return None
        try:
            result = self.run(words, line.strip(), learn)
        except Refused:
            return "fail"
        except RunTimeError as error:
            return ("error", error.number)
        return "ok" if result is None else result

    def needs_control(self):
        if self.control is None:
            raise Refused("no control")
        return self.control

    def run(self, words, line, learn):
        command, args = words[0], words[1:]
        handler = getattr(self, "do_" + command, None)
        if handler is None:
            raise Refused(command)
        return handler(args, line, learn)

    # The control and its host.

    def size(self, args):
        width, height = 230.0, 105.0
        if len(args) == 2:
            width, height = read_single(args[0]), read_single(args[1])
            if not (0 <= width <= MAX_SIDE and 0 <= height <= MAX_SIDE):
                raise Refused("size")
        elif args:
            raise Refused("size")
        return width, height

    def do_new(self, args, line, learn):
        width, height = self.size(args)
        self.start(width, height, learn)

    def start(self, width, height, learn):
        # The font's rows are the host's: the row height is learnt, then the fit measured again.
        self.control = Control(width, height, learn())
        self.window = (100, 100)
        self.cursor = (100 + width / 2, 100 + height / 2)

    def do_restore(self, args, line, learn):
        if not args:
            raise Refused("file")
        width, height = self.size(args[1:])
        if args[0] not in self.saved:
            return "any"  # a file that is not a saved store: refused, the control kept
        graphical, picture, sorted_ = self.saved[args[0]]
        self.start(width, height, learn)
        self.control.sorted = sorted_
        # Graphical mode stays on only with a picture that has an image.
        self.control.picture = picture
        self.control.graphical = graphical if picture == "image" else 0

    def do_save(self, args, line, learn):
        self.needs_control()
        if len(args) != 1 or args[0] in (".", "/dev/null") or "/" in args[0]:
            raise Refused("file")
        self.saved[args[0]] = (self.control.graphical, self.control.picture, self.control.sorted)

    def do_resize(self, args, line, learn):
        control = self.needs_control()
        if len(args) != 2:
            raise Refused("size")
        width, height = read_single(args[0]), read_single(args[1])
        if not (0 <= width <= MAX_SIDE and 0 <= height <= MAX_SIDE):
            raise Refused("size")
        control.resize(width, height)

    def do_window(self, args, line, learn):
        self.needs_control()
        self.window = (read_number(args[0], INT32), read_number(args[1], INT32))

    def do_cursor(self, args, line, learn):
        if len(args) != 2:
            raise Refused("cursor")
        self.cursor = (read_number(args[0], INT32), read_number(args[1], INT32))

    def do_clock(self, args, line, learn):
        if args and args[0] == "step":
            try:
                step = float(args[1])
            except (IndexError, ValueError):
                raise Refused("step")
            if not step >= 1e-6:
                raise Refused("step")

    def do_state(self, args, line, learn):
        self.needs_control()
        return "any"

    def do_items(self, args, line, learn):
        storage = self.needs_control().storage
        return ("items", None if storage is None else [list(slot) for slot in storage])

    def do_events(self, args, line, learn):
        return "any"

    def do_notices(self, args, line, learn):
        return self.do_state(args, line, learn)

    def do_png(self, args, line, learn):
        self.needs_control()
        if len(args) != 1 or "/" in args[0]:
            raise Refused("file")

    def do_doevents(self, args, line, learn):
        self.yield_to_host(learn)

    # Methods.

    def do_call(self, args, line, learn):
        control = self.needs_control()
        name, rest = args[0], args[1:]
        if name == "AddItem":
            if not rest or not rest[0].startswith('"'):
                raise Refused("text")
            index = read_number(rest[1], INT16) if len(rest) > 1 else -1
            control.add_item(read_text(rest[0]), index)
        elif name == "AddImage":
            self.picture(rest)
            control.add_image()
        elif name == "SortTheList":
            control.sort()
        elif name == "Clear":
            control.clear()
        elif name == "MoveUp":
            control.move_up()
        elif name == "MoveDown":
            control.move_down()
        elif name == "LCount":
            return ("value", str(control.last_item + 1))
        elif name == "Listindex":
            return ("value", str(control.cur_index))
        elif name == "List":
            return ("text", control.list_text(read_number(rest[0], INT16)))
        elif name == "RemoveItem":
            control.remove_item(read_number(rest[0], INT16))
        else:
            raise Refused(name)
        return None

    def do_select(self, args, line, learn):
        self.needs_control().select(read_number(args[0], INT16))

    def do_get(self, args, line, learn):
        self.needs_control()
        return "any"

    def do_set(self, args, line, learn):
        control = self.needs_control()
        name, value = args[0], args[1:]
        if name in ("SelBoxColor", "ForeColor"):
            read_colour(value[0])
            control.redraw()
        elif name in ("BackColor", "ScrollBarBackColor", "ScrollBarBorderColor"):
            read_colour(value[0])
        elif name == "Sorted":
            control.sorted = read_number(value[0], INT16)
        elif name == "Graphical":
            control.graphical = read_number(value[0], INT16)
            control.redraw()
        elif name == "Picture":
            control.picture = self.picture(value)
            control.redraw()
        elif name == "FontInfo":
            size = read_single(value[1])
            if not 0 < size <= 2048:
                raise Refused("size")
            control.row_height = learn()
            control.redraw()
        else:
            raise Refused(name)
        return None

    def picture(self, args):
        """A picture argument: a missing file is error 53 before the control is called."""
        if len(args) != 1:
            raise Refused("picture")
        if args[0] not in ("empty", "nothing", "pic.png"):
            raise RunTimeError(53)
        return "image" if args[0] == "pic.png" else args[0]

    # Input.

    def do_mouse(self, args, line, learn):
        control = self.needs_control()
        if len(args) != 6:
            raise Refused("mouse")
        action, surface = args[0], args[1]
        button = read_number(args[2], INT16)
        read_number(args[3], INT16)  # the shift state: passed on, never looked at
        x, y = read_single(args[4]), read_single(args[5])
        event = {"down": "MouseDown", "move": "MouseMove", "up": "MouseUp"}[action]
        if surface == "list":
            if action == "down":
                control.hit_row(y)
            elif action == "move" and button == 1:
                self.drag_selection(control, y, learn)
            self.raise_event(event, learn)
        elif surface == "thumb":
            if action == "down":
                control.thumb_press(self.cursor[1])
            elif action == "move":
                control.thumb_drag(button, self.cursor[1])
        elif surface == "control":
            if action == "down":
                control.track_press(x, y)
        else:
            raise Refused(surface)

    def drag_selection(self, control, y, learn):
        control.measure_rows()
        top = self.window[1]
        bottom = round(self.window[1] + control.height)  # the window's rectangle is whole pixels
        if self.cursor[1] < top or self.cursor[1] > bottom:
            self.yield_to_host(learn)
            control = self.control  # a posted line may have made a new control
        else:
            control.cur_index = math.floor(clamp16(y) / control.row_height)
        control.update_selection()

    def do_key(self, args, line, learn):
        control = self.needs_control()
        action, surface = args[0], args[1]
        if action == "press":
            read_number(args[2], INT16)
            self.raise_event("KeyPress", learn)
            return None
        code = KEY_NAMES.get(args[2])
        if code is None:
            code = read_number(args[2], INT16)
        if action == "down":
            control.arrow_key(code)
            if surface == "list":
                self.raise_event("KeyDown", learn)
        else:
            self.raise_event("KeyUp", learn)
        return None

    def do_click(self, args, line, learn):
        self.needs_control()
        self.raise_event("Click", learn)

    def do_dblclick(self, args, line, learn):
        self.needs_control()
        self.raise_event("DblClick", learn)

    def do_post(self, args, line, learn):
        self.posted.append(line[len("post"):].strip())

    def do_on(self, args, line, learn):
        if args[0] not in EVENTS:
            raise Refused(args[0])
        rest = line.split(None, 2)
        if len(rest) == 3:
            self.handlers[args[0]] = rest[2]
        else:
            self.handlers.pop(args[0], None)

    def raise_event(self, event, learn):
        handler = self.handlers.get(event)
        if handler is not None:
            self.answer(handler, learn)

    def yield_to_host(self, learn):
        """Runs the posted lines while any is pending; one that waits in its turn runs the rest."""
        while self.posted:
            self.answer(self.posted.pop(0), learn)
