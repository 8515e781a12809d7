// The check of the Asyncify lists: CLB_PAGE_MODULE names the page's module linked with a list
// that lacks the control's own calls. A press and a move held below the control make the control
// wait, and the wait yields from inside those calls; the check stops the module there (a trap,
// which the gate keeps as the error of every entry) instead of letting the wait go on with a stack
// it cannot restore. Without the check the module carries on and this test fails.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ClbGate } = require(process.env.CLB_GATE_JS);
const createClbModule = require(process.env.CLB_PAGE_MODULE);

// The control's canvas on the page; a pointer below it is outside the control.
const kLeft = 100, kTop = 100, kRight = 330, kBottom = 205;

// Turns until the promise settles, as animation frames would; gives how it settled.
async function settled(gate, promise) {
  let outcome = null;
  promise.then((value) => (outcome = { value }), (error) => (outcome = { error }));
  for (let turns = 0; outcome === null && turns < 1000; ++turns) {
    await gate.turn();
    await new Promise((resolve) => setImmediate(resolve));
  }
  return outcome;
}

function pointer(gate, control, kind, x, y, fields = {}) {
  return gate.post('pointer', { control, kind, x, y, pageX: kLeft + x, pageY: kTop + y, ...fields });
}

test('a wait that yields through calls the list does not save stops the module', async () => {
  const gate = new ClbGate();
  const module = await createClbModule({ clbGate: gate, print: () => {}, printErr: () => {} });
  gate.attach(module);
  const made = await settled(gate, gate.post('new'));
  assert.ok(made.value, `the control was made: ${made.error}`);
  const control = made.value.control;
  gate.placeControl(control, () => [kLeft, kTop, kRight, kBottom]);
  const added = [];
  for (let i = 0; i < 20; ++i) {
    added.push(gate.post('call', { control, name: 'AddItem', args: [`item ${i}`] }));
  }
  assert.ok((await settled(gate, Promise.all(added))).value, 'the rows were added');

  pointer(gate, control, 'down', 10, 5, { button: 1, buttons: 1, time: 0 });
  const move = await settled(gate, pointer(gate, control, 'move', 10, 400, { buttons: 1 }));
  assert.ok(move.error, 'the move inside the unsaved wait did not answer');
  assert.ok(move.error instanceof WebAssembly.RuntimeError, `a trap, not ${move.error}`);
  assert.match(move.error.message, /unreachable/);
  assert.strictEqual(gate.broken, move.error, 'the gate enters the module no more');
});
