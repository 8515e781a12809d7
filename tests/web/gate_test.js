// The page's side of the gate on its own, with a stand-in for the module whose turn takes the
// queue the way the module's does: entry by entry, and sleeping part way when told to.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ClbGate } = require(process.env.CLB_GATE_JS);

// A module that answers each entry with its op, fails the op "bad", and sleeps (yields to the
// event loop, as a pause does) before the entry after one with {sleep: true}.
function standInModule(gate, log) {
  const take = async () => {
    while (gate.peek() !== undefined) {
      const entry = JSON.parse(gate.take());
      log.push(entry.op);
      if (entry.op === 'bad') {
        gate.settle(entry.id, false, JSON.stringify({ message: 'no such op: bad', number: 5 }));
      } else {
        gate.settle(entry.id, true, JSON.stringify(entry.op));
      }
      if (entry.sleep) await new Promise((resolve) => setTimeout(resolve, 5));
    }
  };
  return { ccall: () => take() };
}

function attached() {
  const gate = new ClbGate();
  const log = [];
  gate.attach(standInModule(gate, log));
  return { gate, log };
}

test('entries are taken in the order posted, each answered or failed with its number', async () => {
  const { gate, log } = attached();
  const first = gate.post('first');
  const bad = gate.post('bad');
  const last = gate.post('last');
  assert.deepStrictEqual(log, [], 'nothing enters the module before its turn');
  assert.strictEqual(await gate.turn(), true);
  assert.deepStrictEqual(log, ['first', 'bad', 'last']);
  assert.strictEqual(await first, 'first');
  await assert.rejects(bad, (error) => error.number === 5 && /no such op/.test(error.message));
  assert.strictEqual(await last, 'last');
});

test('no turn starts while one sleeps; what is posted meanwhile waits for the sleeping one', async () => {
  const { gate, log } = attached();
  gate.post('pause', { sleep: true });
  const running = gate.turn();
  assert.strictEqual(gate.busy, true);
  const during = gate.post('during');
  assert.strictEqual(await gate.turn(), false, 'a second turn must not enter');
  await running;
  assert.deepStrictEqual(log, ['pause', 'during']);
  assert.strictEqual(await during, 'during');
  assert.strictEqual(gate.busy, false);
});

test('a turn with nothing queued does not enter the module', async () => {
  const gate = new ClbGate();
  let entered = 0;
  gate.attach({ ccall: () => ++entered });
  assert.strictEqual(await gate.turn(), false);
  assert.strictEqual(entered, 0);
});

test('frames do not pile up: one frame entry waits at a time', async () => {
  const gate = new ClbGate();
  gate.frame();
  gate.frame();
  gate.post('call');
  gate.frame();
  assert.deepStrictEqual(gate.queue.map((entry) => JSON.parse(entry.text).op), ['frame', 'call']);
});

test("a listener's error stays on the page and the other listeners still hear the event", () => {
  const gate = new ClbGate();
  const heard = [];
  gate.subscribe(() => {
    throw new Error('listener broke');
  });
  const unsubscribe = gate.subscribe((event) => heard.push(event.event));
  gate.raise(JSON.stringify({ control: 1, event: 'Click' }));
  unsubscribe();
  gate.raise(JSON.stringify({ control: 1, event: 'DblClick' }));
  assert.deepStrictEqual(heard, ['Click']);
  assert.strictEqual(gate.failures.length, 2);
});

test("a control's window is its canvas's place in whole page pixels, or none", () => {
  const gate = new ClbGate();
  gate.placeControl(1, () => [10.4, 20.6, 240.5, 125]);
  gate.placeControl(2, () => null);
  assert.deepStrictEqual(gate.windowRect(1), [10, 21, 241, 125]);
  assert.strictEqual(gate.windowRect(2), null);
  assert.strictEqual(gate.windowRect(3), null);
});

test('a module that fails inside fails every waiting and later entry, and is entered no more', async () => {
  const gate = new ClbGate();
  let entered = 0;
  gate.attach({
    ccall: async () => {
      ++entered;
      JSON.parse(gate.take());
      throw new Error('Aborted(OOM)');
    },
  });
  const first = gate.post('call');
  const second = gate.post('call');
  assert.strictEqual(await gate.turn(), true);
  await assert.rejects(first, /Aborted/);
  await assert.rejects(second, /Aborted/);
  await assert.rejects(gate.post('call'), /Aborted/);
  assert.strictEqual(await gate.turn(), false);
  assert.strictEqual(entered, 1);
});
