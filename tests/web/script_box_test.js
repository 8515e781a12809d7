// The script box's run without a page: its lines reach the shell's gate in order, numbered as the
// native shell numbers them, a few per frame; quit, Stop and a module that stopped each end it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { ClbGate } = require(process.env.CLB_GATE_JS);

// Frames come when the test hands them out.
const frames = [];
global.requestAnimationFrame = (callback) => frames.push(callback);
const { scriptLines, ScriptRun } = require(process.env.CLB_SCRIPT_BOX_JS);

// A gate whose module answers each line by `answer(entry)`, and keeps every entry it took.
function fakeShell(answer) {
  const gate = new ClbGate();
  const taken = [];
  gate.enter = async () => {
    while (gate.peek() !== undefined) {
      const entry = JSON.parse(gate.take());
      taken.push(entry);
      const value = entry.op === 'line' ? answer(entry) : null;
      if (value instanceof Error) throw value;
      gate.settle(entry.id, true, JSON.stringify(value));
    }
  };
  return { gate, taken };
}

// Runs `lines` to their end, handing out frames; gives the answers, the end and the frames used.
async function runToEnd(gate, lines, { stopAfter = Infinity } = {}) {
  const answers = [];
  let why = null;
  const run = new ScriptRun(gate, lines, {
    onAnswer: (text, failed) => {
      answers.push(failed ? `! ${text}` : text);
      if (answers.length >= stopAfter) run.stop();
    },
    onEnd: (reason) => (why = reason),
  });
  await run.start();
  let used = 0;
  while (why === null) {
    await new Promise((resolve) => setImmediate(resolve));
    if (frames.length > 0) {
      ++used;
      frames.splice(0).forEach((callback) => callback());
    }
  }
  return { answers, why, used };
}

const echo = (entry) => ({
  text: `${entry.number}: ${entry.text}`,
  printed: entry.text !== '' && !entry.text.startsWith('#') && entry.text !== 'quit',
  failed: entry.text.startsWith('bad'),
  quit: entry.text === 'quit',
});

test("a script's lines are the native shell's: a return before a line's end is not kept", () => {
  const cases = [['a\nb\n', ['a', 'b']], ['a\r\nb', ['a', 'b']], ['a\n\n# c\n', ['a', '', '# c']],
    ['', []], ['x\r\r\n', ['x\r']]];
  for (const [text, lines] of cases) assert.deepStrictEqual(scriptLines(text), lines, text);
});

test('a run starts afresh, numbers every line and prints only the printed answers', async () => {
  const { gate, taken } = fakeShell(echo);
  const { answers, why } = await runToEnd(gate, ['new', '', '# note', 'bad line', 'items']);
  assert.deepStrictEqual(answers, ['1: new', '! 4: bad line', '5: items']);
  assert.strictEqual(why, 'done');
  assert.strictEqual(taken[0].op, 'reset');
  assert.deepStrictEqual(taken.slice(1).map((entry) => entry.number), [1, 2, 3, 4, 5]);
});

test('a long script goes a few lines per frame', async () => {
  const { gate } = fakeShell(echo);
  const lines = Array.from({ length: 40 }, (_, i) => `line ${i}`);
  const { answers, used } = await runToEnd(gate, lines);
  assert.strictEqual(answers.length, 40);
  assert.ok(used >= 5, `40 lines in ${used} frames`);
});

test('quit, Stop and a module that stopped each end the run, and no line goes after', async () => {
  const cases = [
    { name: 'quit', lines: ['a', 'quit', 'b'], why: 'quit', sent: 2 },
    { name: 'Stop', lines: ['a', 'b', 'c'], why: 'stopped', sent: 1, stopAfter: 1 },
    { name: 'a broken module', lines: ['a', 'crash', 'b'], why: 'unreachable', sent: 2 },
  ];
  for (const { name, lines, why, sent, stopAfter } of cases) {
    const { gate, taken } = fakeShell((entry) =>
      (entry.text === 'crash' ? new Error('unreachable') : echo(entry)));
    const run = await runToEnd(gate, lines, { stopAfter });
    assert.strictEqual(run.why, why, name);
    assert.strictEqual(taken.filter((entry) => entry.op === 'line').length, sent, name);
  }
});
