// The page's module under Node, driven only through the page's gate as the page drives it: the
// drag pause yields to the event loop and the entries posted meanwhile are delivered from inside
// it, pauses nest as deep as the control lets them, an error thrown inside a pause comes back as
// that entry's answer with the pause's bookkeeping undone, and keys and clicks reach the control
// in its terms. CLB_PAGE_MODULE names the module (an optimized or an unoptimized build).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ClbGate } = require(process.env.CLB_GATE_JS);
const createClbModule = require(process.env.CLB_PAGE_MODULE);

// The control's canvas on the page; a pointer below it is outside the control.
const kLeft = 100, kTop = 100, kRight = 330, kBottom = 205;

async function page(clock) {
  const gate = new ClbGate(clock ? { now: clock } : {});
  const module = await createClbModule({ clbGate: gate, print: () => {}, printErr: () => {} });
  gate.attach(module);
  const events = [];
  gate.subscribe((event) => events.push(event));
  const control = await run(gate, gate.post('new')).then((made) => made.control);
  gate.placeControl(control, () => [kLeft, kTop, kRight, kBottom]);
  return { gate, module, control, events };
}

// Turns until the promise settles, as animation frames would.
async function run(gate, promise) {
  let done = false;
  const watched = promise.finally(() => (done = true));
  watched.catch(() => {});  // its caller sees the failure once the loop ends
  while (!done) {
    await gate.turn();
    await new Promise((resolve) => setImmediate(resolve));
  }
  return watched;
}

function pointer(gate, control, kind, x, y, fields = {}) {
  return gate.post('pointer', { control, kind, x, y, pageX: kLeft + x, pageY: kTop + y, ...fields });
}

function call(gate, control, name, ...args) {
  return gate.post('call', { control, name, args });
}

async function fill(gate, control, count) {
  const added = [];
  for (let i = 0; i < count; ++i) added.push(call(gate, control, 'AddItem', `item ${i}`));
  await run(gate, Promise.all(added));
}

// A press on the first row, then `count` moves with the pointer held far below the control.
function dragBelow(gate, control, count) {
  const posted = [pointer(gate, control, 'down', 10, 5, { button: 1, buttons: 1, time: 0 })];
  for (let i = 0; i < count; ++i) posted.push(pointer(gate, control, 'move', 10, 400, { buttons: 1 }));
  return posted;
}

test('moves held below the control nest their pauses as deep as the control allows', async () => {
  const { gate, control, events } = await page();
  await fill(gate, control, 20);
  await run(gate, gate.post('host'));
  const drag = dragBelow(gate, control, 24);
  const first = gate.turn();
  assert.strictEqual(await gate.turn(), false, 'no turn enters while the pause sleeps');
  await first;
  await run(gate, Promise.all(drag));
  // Sixteen waiting drags, and the move inside the last one that no longer waits.
  const told = await run(gate, gate.post('host'));
  assert.strictEqual(told.deepest, 17);
  assert.strictEqual(events.filter((e) => e.event === 'MouseMove').length, 24);
  // A pointer below the control waits instead of selecting: the pressed row stays selected.
  assert.strictEqual(await run(gate, call(gate, control, 'Listindex')), 0);
});

test('a Clear posted while a drag waits runs inside the wait, and the drag goes on after it', async () => {
  const { gate, control } = await page();
  await fill(gate, control, 10);
  const order = [];
  const [down, move] = dragBelow(gate, control, 1);
  const clear = call(gate, control, 'Clear');
  move.then(() => order.push('move'));
  clear.then(() => order.push(gate.busy ? 'clear inside the turn' : 'clear after it'));
  await run(gate, Promise.all([down, move, clear]));
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(order, ['clear inside the turn', 'move']);
  assert.strictEqual(await run(gate, call(gate, control, 'LCount')), 0);
});

test("an error thrown by a handler inside nested pauses is that entry's, and pauses still nest", async () => {
  const { gate, control } = await page();
  await fill(gate, control, 20);
  gate.post('host', { throw_in: 'MouseMove' });
  const failing = dragBelow(gate, control, 3).slice(1).map((move) =>
    move.then(() => 'answered', (error) => error.number));
  const answers = await run(gate, Promise.all(failing));
  assert.deepStrictEqual(answers, [5, 5, 5]);
  await run(gate, gate.post('host', { throw_in: '' }));
  await run(gate, Promise.all(dragBelow(gate, control, 20)));
  const told = await run(gate, gate.post('host'));
  assert.strictEqual(told.deepest, 17, 'every wait that ended in the error was counted off');
});

test('a bad entry is told to its caller and the next entry still runs', async () => {
  const { gate, control } = await page();
  const bad = [
    gate.post('nonsense'),
    call(gate, control, 'NoSuchMethod'),
    gate.post('set', { control, name: 'ForeColor', value: 'red' }),
    gate.post('get', { control: 99, name: 'BackColor' }),
  ].map((p) => p.then(() => 'answered', (error) => error.number ?? error.message));
  const after = call(gate, control, 'LCount');
  const answers = await run(gate, Promise.all(bad));
  assert.match(answers[0], /no such op/);
  assert.match(answers[1], /no such method/);
  assert.match(answers[2], /type/);
  assert.match(answers[3], /no control 99/);
  assert.strictEqual(await run(gate, after), 0);
});

test('keys reach the control as virtual-key codes, a typed character as its KeyPress', async () => {
  const { gate, control, events } = await page();
  await fill(gate, control, 5);
  await run(gate, pointer(gate, control, 'down', 10, 5, { button: 1, buttons: 1 }));
  await run(gate, pointer(gate, control, 'up', 10, 5, { button: 1, buttons: 0 }));
  events.length = 0;
  const keys = [
    ['ArrowDown', 'ArrowDown', 0],
    ['a', 'KeyA', 0],
    ['a', 'KeyA', 2],
  ];
  for (const [key, code, shift] of keys) {
    gate.post('key', { control, kind: 'down', key, code, shift });
    gate.post('key', { control, kind: 'up', key, code, shift });
  }
  await run(gate, gate.post('host'));
  const told = events.map((e) => [e.event, e.KeyCode ?? e.KeyAscii]);
  assert.deepStrictEqual(told, [
    ['KeyDown', 40], ['KeyUp', 40],
    ['KeyDown', 65], ['KeyPress', 97], ['KeyUp', 65],
    ['KeyDown', 65], ['KeyPress', 1], ['KeyUp', 65],
  ]);
  assert.strictEqual(await run(gate, call(gate, control, 'Listindex')), 1);
});

test('a second press close in time and place is a double click, after its MouseDown', async () => {
  const { gate, control, events } = await page();
  await fill(gate, control, 5);
  const click = (time, x) => {
    pointer(gate, control, 'down', x, 5, { button: 1, buttons: 1, time });
    pointer(gate, control, 'up', x, 5, { button: 1, buttons: 0, time: time + 50 });
  };
  click(0, 10);
  click(200, 11);  // a double press
  click(400, 11);  // a third press starts a new count
  click(2000, 11); // too late for a double
  await run(gate, gate.post('host'));
  assert.deepStrictEqual(events.map((e) => e.event).filter((e) => e !== 'MouseMove'), [
    'MouseDown', 'MouseUp', 'MouseDown', 'DblClick', 'MouseUp',
    'MouseDown', 'MouseUp', 'MouseDown', 'MouseUp',
  ]);
});

test("the page's theme writes the five colours, and turning it off brings the control's back", async () => {
  const { gate, control } = await page();
  const names = ['BackColor', 'ForeColor', 'SelBoxColor', 'ScrollBarBackColor', 'ScrollBarBorderColor'];
  const colours = () => run(gate, Promise.all(names.map((name) => gate.post('get', { control, name }))));
  const own = await colours();
  await run(gate, gate.post('theme', { control, colours: null }));
  assert.deepStrictEqual(await colours(), own, 'no theme to turn off: nothing changes');
  const dark = [0x202020, 0xe0e0e0, 0x804000, 0x303030, 0x101010];
  const light = [0xffffff, 0, 0xff8000, 0xf0f0f0, 0xa0a0a0];
  for (const theme of [dark, light]) {
    await run(gate, gate.post('theme', { control, colours: Object.fromEntries(names.map((n, i) => [n, theme[i]])) }));
    assert.deepStrictEqual(await colours(), theme);
  }
  await run(gate, gate.post('theme', { control, colours: null }));
  assert.deepStrictEqual(await colours(), own, 'the colours from before the first theme');
  const partial = gate.post('theme', { control, colours: { BackColor: 0 } });
  await assert.rejects(run(gate, partial));
  assert.deepStrictEqual(await colours(), own, 'a theme missing a colour writes none');
});

test("the control's clock is the page's, in seconds since local midnight", async () => {
  let now = new Date(2026, 11, 25, 13, 14, 15, 500).getTime();
  const { module } = await page(() => now);
  assert.strictEqual(module._clb_test_timer(), 13 * 3600 + 14 * 60 + 15.5);
  now = new Date(2026, 11, 26, 0, 0, 0, 250).getTime();
  assert.strictEqual(module._clb_test_timer(), 0.25);
});

test("a drag's wait lasts a tenth of a second by the page's clock, also across midnight", async () => {
  // Clocks that move a step at each look: the wait looks at its start and after each yield, and
  // ends once a tenth of a second has gone (steps a float's seconds since midnight holds exactly).
  const cases = [
    { start: new Date(2026, 11, 25, 12, 0, 0, 0), step: 50, looks: 3 },
    { start: new Date(2026, 11, 25, 23, 59, 59, 875), step: 125, looks: 2 },
  ];
  for (const { start, step, looks: expected } of cases) {
    let now = start.getTime();
    let looks = 0;
    const { gate, control } = await page(() => ((looks += 1), (now += step) - step));
    await fill(gate, control, 5);
    await run(gate, dragBelow(gate, control, 0)[0]);
    looks = 0;
    await run(gate, pointer(gate, control, 'move', 10, 400, { buttons: 1 }));
    assert.strictEqual(looks, expected, `from ${start}`);
  }
});

// Each call out of the module through an invoke is a round trip through JavaScript, so a move of
// the selection by a key, gate and all, is held to a bound (CLB_MOST_INVOKES_PER_MOVE, set for the
// optimized module only: one built without optimization makes many more by design).
const mostInvokesPerMove = Number(process.env.CLB_MOST_INVOKES_PER_MOVE);
test('a move of the selection by a key makes few calls out through an invoke', {
  skip: !mostInvokesPerMove && 'no bound for this build',
}, async () => {
  const { gate, module, control } = await page();
  await fill(gate, control, 200);
  await run(gate, pointer(gate, control, 'down', 10, 5, { button: 1, buttons: 1 }));
  await run(gate, pointer(gate, control, 'up', 10, 5, { button: 1, buttons: 0 }));
  const moves = 50;
  const before = module.clbInvokes();
  for (let i = 0; i < moves; ++i) {
    gate.post('key', { control, kind: 'down', key: 'ArrowDown', code: 'ArrowDown', shift: 0 });
    gate.post('key', { control, kind: 'up', key: 'ArrowDown', code: 'ArrowDown', shift: 0 });
  }
  await run(gate, gate.post('host'));
  const perMove = (module.clbInvokes() - before) / moves;
  assert.strictEqual(await run(gate, call(gate, control, 'Listindex')), moves);
  assert.ok(perMove <= mostInvokesPerMove, `${perMove} invokes per move`);
});
