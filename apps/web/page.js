// The playground: one control, its property sheet, its methods as buttons, the event log and a
// Fill that adds its items a chunk per animation frame, so the page keeps drawing while a long
// list fills (and can be cancelled between chunks). The module draws the control on its canvas
// and tells the rows in view, which an ARIA listbox beside the canvas stands in for. Everything the page asks goes through the gate (gate.js); a failure is a line in
// the log. The helpers at the top have no page in them and are tested under Node.
'use strict';

// The module the page loads (its .js beside its .wasm); `?module=NAME.js` loads another build of
// it from the same folder (the tests' unoptimized one).
const kModuleScript = 'clb_playground.js';
// Where the module finds the page's fonts.
const kFontFolder = 'fonts/';
// Items a Fill adds per animation frame: few enough that a frame stays short.
const kFillChunk = 500;
const kLogLines = 200;
// Keys besides the arrows that the list acts on, with its conveniences on.
const kListKeys = new Set([' ', 'PageUp', 'PageDown', 'Home', 'End']);

// A colour the control keeps (0x00BBGGRR) as a colour input's "#rrggbb", and back.
function cssOfColour(colour) {
  const hex = (part) => ((colour >> part) & 0xff).toString(16).padStart(2, '0');
  return `#${hex(0)}${hex(8)}${hex(16)}`;
}
function colourOfCss(css) {
  const rgb = parseInt(css.slice(1), 16);
  return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
}

// A computed CSS colour ("rgb(r, g, b)" or "rgba(r, g, b, a)") as the control's 0x00BBGGRR;
// its alpha is not looked at.
function colourOfRgb(text) {
  const parts = text.match(/\d+(\.\d+)?/g).slice(0, 3).map((part) => Math.round(Number(part)));
  return parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

// Which of the page's system colours stands for each of the control's theme colours: the
// canvas and its text for the list, the highlight for the selection box, a button's face and
// border for the track.
const kThemeSources = {
  BackColor: ['background-color', 'Canvas'],
  ForeColor: ['color', 'CanvasText'],
  SelBoxColor: ['background-color', 'Highlight'],
  ScrollBarBackColor: ['background-color', 'ButtonFace'],
  ScrollBarBorderColor: ['border-top-color', 'ButtonBorder'],
};

// The control's modifier bits from a DOM event.
function shiftOf(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
}

// The control's bit of the one button a pointer event changed (DOM numbers the middle 1).
function buttonOf(event) {
  return [1, 4, 2][event.button] ?? 0;
}

// A pointer event's entry; DOM's `buttons` already has the control's bits (left 1, right 2,
// middle 4).
function pointerEntry(control, kind, event, canvas) {
  const box = canvas.getBoundingClientRect();
  return {
    control, kind,
    x: event.clientX - box.left, y: event.clientY - box.top,
    pageX: event.pageX, pageY: event.pageY,
    button: buttonOf(event), buttons: event.buttons & 7, shift: shiftOf(event),
    time: event.timeStamp,
  };
}

// Adds `count` items a chunk at a time: call step() once per animation frame until it gives
// false. Each chunk's promises are kept, so a failure is reported once, by `onFailure`.
class Filler {
  constructor(gate, control, count, { chunk = kFillChunk, onFailure = () => {} } = {}) {
    Object.assign(this, { gate, control, count, chunk, onFailure, added: 0 });
    this.failed = false;
    this.cancelled = false;
  }

  // No chunk goes out after this; the items already posted are added.
  cancel() {
    this.cancelled = true;
  }

  step() {
    if (this.failed || this.cancelled || this.added >= this.count) return false;
    const end = Math.min(this.count, this.added + this.chunk);
    for (; this.added < end; ++this.added) {
      const text = `item ${this.added + 1}`;
      this.gate.post('call', { control: this.control, name: 'AddItem', args: [text] })
        .catch((error) => {
          if (!this.failed) this.onFailure(error);
          this.failed = true;
        });
    }
    return this.added < this.count;
  }
}

// The ARIA options standing in for the rows in view (as the module tells them: first, count,
// total, selected, texts): each one's id, text, place in the whole list (1-based) and whether it
// is selected; and the id the listbox names as its active descendant, '' when the selected row
// is not in view.
function ariaOptions(rows, prefix) {
  const options = rows.texts.map((text, i) => {
    const index = rows.first + i;
    return { id: `${prefix}${index}`, text, posinset: index + 1, setsize: rows.total,
      selected: index === rows.selected };
  });
  const active = options.find((option) => option.selected);
  return { options, active: active ? active.id : '' };
}

// The notches of a wheel event, down positive: a line is one notch, a pixel delta is a notch per
// 100 pixels (as a desktop's smooth scrolling gives), a page is three notches.
function notchesOf(event) {
  const perUnit = [1 / 100, 1, 3][event.deltaMode] ?? 0;
  return event.deltaY * perUnit;
}

if (typeof module !== 'undefined') {
  module.exports = { cssOfColour, colourOfCss, colourOfRgb, shiftOf, buttonOf, Filler, ariaOptions,
    notchesOf };
}

// Bytes as base64, in pieces small enough for String.fromCharCode's arguments.
function base64Of(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

// The page itself.
if (typeof document !== 'undefined') {
  const gate = new ClbGate();
  const canvas = document.getElementById('control');
  const log = document.getElementById('log');
  let control = 0;
  const everyFrame = [];

  const note = (text, failure = false) => {
    const line = document.createElement('li');
    line.textContent = text;
    if (failure) line.className = 'failure';
    log.prepend(line);
    while (log.children.length > kLogLines) log.lastChild.remove();
  };
  const failed = (what) => (error) =>
    note(`${what}: ${error.number !== undefined ? `run-time error ${error.number}: ` : ''}${error.message}`, true);
  const post = (op, fields, what) => gate.post(op, { control, ...fields }).catch(failed(what));

  const frame = () => {
    for (let i = everyFrame.length - 1; i >= 0; --i) if (!everyFrame[i]()) everyFrame.splice(i, 1);
    gate.frame();
    if (gate.broken) {
      note(`The control stopped: ${gate.broken.message}`, true);
      return;
    }
    requestAnimationFrame(frame);
  };

  const readProperties = async () => {
    const sheet = document.getElementById('properties');
    for (const input of sheet.querySelectorAll('input[type=color]')) {
      const colour = await post('get', { name: input.name }, input.name);
      // A system colour (its top bit set) names a colour of the host's, which an input cannot show.
      const system = colour >= 0x80000000 || colour < 0;
      input.title = system ? `system colour ${colour & 0xff}` : '';
      if (!system) input.value = cssOfColour(colour);
    }
    for (const name of ['Graphical', 'Sorted']) sheet.elements[name].checked = await post('get', { name }, name);
  };

  const wireProperties = () => {
    const sheet = document.getElementById('properties');
    sheet.addEventListener('change', (event) => {
      const input = event.target;
      if (input.type === 'color') post('set', { name: input.name, value: colourOfCss(input.value) }, input.name);
      if (input.name === 'Graphical' || input.name === 'Sorted') post('set', { name: input.name, value: input.checked }, input.name);
      if (input.name === 'Picture') post('set', { name: 'Picture', value: input.value }, 'Picture');
    });
    document.getElementById('apply-font').addEventListener('click', () => {
      const f = sheet.elements;
      const value = {
        Name: f.FontName.value, Size: Number(f.FontSize.value), Bold: f.FontBold.checked,
        Italic: f.FontItalic.checked, Underline: f.FontUnderline.checked,
        Strikethrough: f.FontStrikethrough.checked,
      };
      post('set', { name: 'FontInfo', value }, 'FontInfo');
    });
  };

  const wireMethods = () => {
    const text = document.getElementById('item-text');
    const index = document.getElementById('item-index');
    const argsOf = { AddItem: () => [text.value], RemoveItem: () => [Number(index.value)], List: () => [Number(index.value)] };
    for (const button of document.querySelectorAll('[data-call]')) {
      const name = button.dataset.call;
      button.addEventListener('click', async () => {
        const answer = await post('call', { name, args: argsOf[name] ? argsOf[name]() : [] }, name);
        if (answer !== undefined && answer !== null) note(`${name} = ${JSON.stringify(answer)}`);
      });
    }
    let filler = null;
    const cancel = document.getElementById('cancel-fill');
    document.getElementById('fill').addEventListener('click', () => {
      if (filler) filler.cancel();
      const count = Number(document.getElementById('fill-count').value);
      filler = new Filler(gate, control, count, { onFailure: failed('Fill') });
      const mine = filler;
      cancel.disabled = false;
      everyFrame.push(() => {
        const more = mine.step();
        if (!more && filler === mine) cancel.disabled = true;
        return more;
      });
    });
    cancel.addEventListener('click', () => {
      if (filler) filler.cancel();
      cancel.disabled = true;
      note('Fill cancelled');
    });
    document.getElementById('clear-log').addEventListener('click', () => log.replaceChildren());
  };

  // The page's light or dark scheme, as the system colours of an element in that scheme.
  const schemeColours = (dark) => {
    const probe = document.createElement('div');
    probe.style.colorScheme = dark ? 'dark' : 'light';
    probe.style.border = '1px solid';
    document.body.append(probe);
    const colours = {};
    for (const [name, [property, system]] of Object.entries(kThemeSources)) {
      probe.style.setProperty(property, system);
      colours[name] = colourOfRgb(getComputedStyle(probe).getPropertyValue(property));
    }
    probe.remove();
    return colours;
  };

  // The theme toggle: the scheme's colours now and at each change of it, the control's own back
  // when it is turned off.
  const wireTheme = () => {
    const toggle = document.querySelector('#conveniences [name=theme]');
    const scheme = matchMedia('(prefers-color-scheme: dark)');
    const apply = async () => {
      const colours = toggle.checked ? schemeColours(scheme.matches) : null;
      await post('theme', { colours }, 'theme');
      await readProperties();
    };
    toggle.disabled = false;
    toggle.addEventListener('change', apply);
    scheme.addEventListener('change', () => toggle.checked && apply());
    return () => toggle.checked && apply();
  };

  // The conveniences, each off until its box is ticked; the focus ring is the page's own outline
  // around the canvas while it has the keyboard focus.
  const wireConveniences = () => {
    const boxes = document.querySelectorAll('#conveniences input:not([name=theme])');
    const send = () => {
      const options = {};
      for (const box of boxes) options[box.name] = box.checked;
      canvas.classList.toggle('focus-ring', options.focus_ring);
      delete options.focus_ring;
      post('options', options, 'conveniences');
    };
    for (const box of boxes) {
      box.disabled = false;
      box.removeAttribute('title');
      box.addEventListener('change', send);
    }
    send();
    return send;
  };

  // Save, Open and Upload: the control's properties as a property file in the page's store (a
  // save is offered as a download too), a control restored from one in the store or from a file
  // of the person's own, which the store puts under uploads/. The control opened takes the place
  // of the one shown, so the toggles that act on the shown one are sent to it again.
  const wireFiles = (module, again) => {
    const path = document.getElementById('file-path');
    const open = async (file) => {
      await gate.post('open', { control, path: file, width: canvas.width, height: canvas.height });
      again();
      await readProperties();
      note(`Opened ${file}`);
    };
    document.getElementById('save').addEventListener('click', async () => {
      try {
        await gate.post('save', { control, path: path.value });
        module.clbStore.download(path.value);
        note(`Saved ${path.value}`);
      } catch (error) {
        failed('Save')(error);
      }
    });
    document.getElementById('open').addEventListener('click', () => open(path.value).catch(failed('Open')));
    const upload = document.getElementById('upload');
    upload.addEventListener('change', async () => {
      const [file] = upload.files;
      if (!file) return;
      try {
        // The file's bytes go through the gate; the host puts them in the store's uploads/ and
        // opens them from its own turn.
        const bytes = base64Of(new Uint8Array(await file.arrayBuffer()));
        const { path: opened } = await gate.post('upload', { control, name: file.name, bytes, width: canvas.width, height: canvas.height });
        again();
        await readProperties();
        note(`Opened ${opened}`);
      } catch (error) {
        failed('Upload')(error);
      } finally {
        upload.value = '';
      }
    });
  };

  // The canvas as a listbox: an option per row in view, as its fallback content, told whenever
  // the rows in view change.
  const wireAccessibility = (module) => {
    const listbox = canvas;
    module.clbOnRowsInView = (shown, rows) => {
      if (shown !== control) return;
      const { options, active } = ariaOptions(rows, 'control-row-');
      listbox.replaceChildren(...options.map((option) => {
        const element = document.createElement('div');
        element.setAttribute('role', 'option');
        element.id = option.id;
        element.textContent = option.text;
        element.setAttribute('aria-posinset', option.posinset);
        element.setAttribute('aria-setsize', option.setsize);
        element.setAttribute('aria-selected', option.selected);
        return element;
      }));
      if (active) listbox.setAttribute('aria-activedescendant', active);
      else listbox.removeAttribute('aria-activedescendant');
    };
  };

  const wireInput = () => {
    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      canvas.focus();
      post('pointer', pointerEntry(control, 'down', event, canvas), 'MouseDown');
    });
    canvas.addEventListener('pointermove', (event) => post('pointer', pointerEntry(control, 'move', event, canvas), 'MouseMove'));
    canvas.addEventListener('pointerup', (event) => post('pointer', pointerEntry(control, 'up', event, canvas), 'MouseUp'));
    // A press the browser takes away (a touch turned into a scroll, a lost window) ends as a
    // release, so the control's surface does not stay pressed.
    canvas.addEventListener('pointercancel', (event) => post('pointer', { ...pointerEntry(control, 'up', event, canvas), buttons: 0 }, 'MouseUp'));
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    // The wheel is the control's only while its convenience is on; the page scrolls otherwise.
    canvas.addEventListener('wheel', (event) => {
      if (!document.querySelector('#conveniences [name=wheel]').checked) return;
      event.preventDefault();
      post('pointer', { ...pointerEntry(control, 'wheel', event, canvas), notches: notchesOf(event) }, 'Wheel');
    }, { passive: false });
    for (const kind of ['down', 'up']) {
      canvas.addEventListener(`key${kind}`, (event) => {
        // Keys the control takes do not scroll the page as well.
        if (event.key.startsWith('Arrow') || kListKeys.has(event.key)) event.preventDefault();
        post('key', { kind, key: event.key, code: event.code, shift: shiftOf(event) }, `Key${kind}`);
      });
    }
  };

  const start = async () => {
    const script = document.createElement('script');
    const asked = new URLSearchParams(location.search).get('module');
    const name = asked && /^[\w-]+\.js$/.test(asked) ? asked : kModuleScript;
    script.src = name;
    await new Promise((resolve, reject) => {
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${name} did not load`));
      document.head.append(script);
    });
    const module = await createClbModule({ clbGate: gate });
    await module.clbLoadFonts(kFontFolder);
    gate.attach(module);
    wireAccessibility(module);
    gate.subscribe((event) => {
      const { control: _, event: name, ...args } = event;
      note(`${name} ${Object.entries(args).map(([k, v]) => `${k}=${v}`).join(' ')}`.trim(), name === 'Failure');
    });
    requestAnimationFrame(frame);
    control = (await gate.post('new', { width: canvas.width, height: canvas.height })).control;
    module.clbCanvases = { [control]: canvas };
    gate.placeControl(control, () => {
      const box = canvas.getBoundingClientRect();
      return [box.left + scrollX, box.top + scrollY, box.right + scrollX, box.bottom + scrollY];
    });
    wireProperties();
    wireMethods();
    wireInput();
    const theme = wireTheme();
    const conveniences = wireConveniences();
    wireFiles(module, () => {
      conveniences();
      theme();
    });
    // What scripts driving the page (its tests and benchmarks) reach: the gate and the control.
    window.clbPlayground = { gate, control, module };
    await readProperties();
    document.getElementById('status').textContent = 'The control is running.';
  };
  start().catch((error) => {
    console.error(error);
    document.getElementById('status').textContent = `The control did not start: ${error.message}`;
  });
}
