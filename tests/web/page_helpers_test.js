// The playground's helpers that need no page: colours between the control and a colour input,
// the control's bits of a DOM event, and a Fill that posts a chunk per frame.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ClbGate } = require(process.env.CLB_GATE_JS);
const { cssOfColour, colourOfCss, colourOfRgb, shiftOf, buttonOf, Filler, ariaOptions, notchesOf } =
  require(process.env.CLB_PAGE_JS);

test("colours cross between the control's 0x00BBGGRR and a colour input's #rrggbb", () => {
  const cases = [[0x000000ff, '#ff0000'], [0x00ff0000, '#0000ff'], [0x0080ff00, '#00ff80'],
    [0x00ffffff, '#ffffff'], [0, '#000000']];
  for (const [colour, css] of cases) {
    assert.strictEqual(cssOfColour(colour), css);
    assert.strictEqual(colourOfCss(css), colour);
  }
});

test("a computed CSS colour is the control's colour, its alpha let go", () => {
  assert.strictEqual(colourOfRgb('rgb(255, 128, 0)'), 0x0080ff);
  assert.strictEqual(colourOfRgb('rgba(1, 2, 3, 0.5)'), 0x030201);
  assert.strictEqual(colourOfRgb('rgb(18.4, 0, 254.6)'), 0xff0012);
});

test("a DOM event's modifiers and button are the control's bits", () => {
  assert.strictEqual(shiftOf({ shiftKey: true, ctrlKey: true, altKey: true }), 7);
  assert.strictEqual(shiftOf({ ctrlKey: true }), 2);
  assert.deepStrictEqual([0, 1, 2, 3].map((button) => buttonOf({ button })), [1, 4, 2, 0]);
});

test('a Fill posts one chunk per frame, and tells one failure once', async () => {
  const gate = new ClbGate();
  const failures = [];
  const filler = new Filler(gate, 1, 1200, { chunk: 500, onFailure: (e) => failures.push(e) });
  const sizes = [];
  while (filler.step()) sizes.push(gate.queue.splice(0).length);
  sizes.push(gate.queue.length);
  assert.deepStrictEqual(sizes, [500, 500, 200]);
  const texts = gate.queue.map((entry) => JSON.parse(entry.text).args[0]);
  assert.strictEqual(texts.at(-1), 'item 1200');
  // Every entry of the last chunk fails: the log gets one line, and no more chunks go out.
  for (const entry of gate.queue.splice(0)) {
    gate.settle(JSON.parse(entry.text).id, false, JSON.stringify({ message: 'out of memory', number: 7 }));
  }
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(failures.length, 1);
  assert.strictEqual(filler.step(), false);
});

test('a cancelled Fill sends no chunk after the one in flight', () => {
  const gate = new ClbGate();
  const filler = new Filler(gate, 1, 32767, { chunk: 500 });
  filler.step();
  filler.step();
  filler.cancel();
  assert.strictEqual(filler.step(), false);
  assert.strictEqual(gate.queue.length, 1000);
});

test('the rows in view are options with their place in the whole list, the selected one active', () => {
  const rows = { first: 32760, count: 3, total: 32767, selected: 32761, texts: ['a', 'b', 'c'] };
  const { options, active } = ariaOptions(rows, 'row-');
  assert.deepStrictEqual(options.map((o) => [o.id, o.text, o.posinset, o.setsize, o.selected]), [
    ['row-32760', 'a', 32761, 32767, false],
    ['row-32761', 'b', 32762, 32767, true],
    ['row-32762', 'c', 32763, 32767, false],
  ]);
  assert.strictEqual(active, 'row-32761');
  // A selection scrolled out of view names no option.
  assert.strictEqual(ariaOptions({ ...rows, selected: 5 }, 'row-').active, '');
});

test("a wheel event's notches: lines as they are, pixels by the hundred, pages by three", () => {
  const cases = [[{ deltaMode: 1, deltaY: 3 }, 3], [{ deltaMode: 0, deltaY: -50 }, -0.5],
    [{ deltaMode: 2, deltaY: 1 }, 3], [{ deltaMode: 7, deltaY: 1 }, 0]];
  for (const [event, notches] of cases) assert.strictEqual(notchesOf(event), notches);
});
