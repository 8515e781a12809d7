// The script box: clb-shell scripts run in the page by the shell's own module (a module of its
// own, with a gate of its own, so its session and the page's control never meet). Each run starts
// a fresh session, as a new run of the native shell does, and takes its lines a few per animation
// frame, each line's answer printed under the one before and the shell's form shown on a canvas
// after it; so the page keeps drawing while a long script runs, and Stop ends it between lines. A
// failure (a line that answers fail:, a module that stopped) is a line in the log.
'use strict';

const kShellModuleScript = 'clb_web_shell.js';
// Lines a run takes in one animation frame, at most; a frame ends sooner when they take long.
const kLinesPerFrame = 8;
const kFrameBudgetMs = 8;

// The sample scripts the box offers, by name.
const kSampleScripts = {
  'Fill': [
    'new', 'call AddItem "Cherry"', 'call AddItem "Apple"', 'call AddItem "Banana"',
    'call LCount', 'items',
  ],
  'Sorted fill': [
    'new', 'set Sorted 1', 'call AddItem "Cherry"', 'call AddItem "Apple"',
    'call AddItem "Banana"', 'call SortTheList', 'items',
  ],
  'Clicks': [
    'new', 'call AddItem "One"', 'call AddItem "Two"', 'call AddItem "Three"',
    'mouse down list 1 0 10 20', 'mouse up list 1 0 10 20', 'click list', 'call Listindex',
    'events',
  ],
  'Keys': [
    'new', 'call AddItem "One"', 'call AddItem "Two"', 'call AddItem "Three"',
    'mouse down list 1 0 10 5', 'key down list Down', 'key down list Down', 'key down list Up',
    'call Listindex', 'events',
  ],
  // Twenty rows, the thumb pressed at its top and dragged 60 pixels down the screen (the window
  // is at 100, 100).
  'Thumb drag': ['new'].concat(Array.from({ length: 20 }, (_, i) => `call AddItem "Row ${i}"`),
    ['cursor 325 101', 'mouse down thumb 1 0 4 4', 'cursor 325 161', 'mouse move thumb 1 0 4 4',
     'mouse up thumb 1 0 4 4', 'state']),
  'Picture': [
    'new', 'set Graphical 1', 'call AddImage samples/pictures/red.png', 'call AddItem "Red" 0',
    'call AddImage samples/pictures/green.png', 'call AddItem "Green" 1',
    'set Picture samples/pictures/blue.png', 'get Picture', 'png out/picture.png',
  ],
};

// A script's lines, as the native shell reads them (a carriage return before a line's end is
// not part of the line).
function scriptLines(text) {
  const lines = text.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// One run of a script through the shell's gate: a few lines per frame, each answer handed to
// `onAnswer(text, failed)`, and `onEnd(why)` once ("done", "stopped", "quit", or a failure's
// message).
class ScriptRun {
  constructor(gate, lines, { onAnswer, onEnd, now = () => performance.now() }) {
    Object.assign(this, { gate, lines, onAnswer, onEnd, now, next: 0, stopped: false });
  }

  async start() {
    try {
      const asked = this.gate.post('reset');
      this.gate.turn();
      await asked;
      this.frame();
    } catch (error) {
      this.onEnd(error.message);
    }
  }

  stop() {
    this.stopped = true;
  }

  // Step: take lines until the frame's share is used, then wait for the next frame.
  async frame() {
    const began = this.now();
    try {
      for (let taken = 0; taken < kLinesPerFrame && this.now() - began < kFrameBudgetMs; ++taken) {
        if (this.stopped) return this.onEnd('stopped');
        if (this.next >= this.lines.length) return this.onEnd('done');
        const number = this.next + 1;
        const asked = this.gate.post('line', { text: this.lines[this.next++], number });
        this.gate.turn();
        const answer = await asked;
        if (answer.printed) this.onAnswer(answer.text, answer.failed);
        if (answer.quit) return this.onEnd('quit');
      }
    } catch (error) {
      return this.onEnd(error.message);
    }
    requestAnimationFrame(() => this.frame());
  }
}

// The box on the page: its text area, samples, Run and Stop, the answers and the form's canvas.
function startScriptBox(root) {
  const field = root.querySelector('#script-text');
  const samples = root.querySelector('#script-samples');
  const runButton = root.querySelector('#script-run');
  const stopButton = root.querySelector('#script-stop');
  const answers = root.querySelector('#script-answers');
  const form = root.querySelector('#script-form');
  const gate = new ClbGate();
  let run = null;

  const say = (text, failed) => {
    const item = document.createElement('li');
    item.textContent = text;
    if (failed) item.className = 'failure';
    answers.append(item);
    item.scrollIntoView({ block: 'nearest' });
  };
  const setState = (state) => {
    root.dataset.state = state;
    runButton.disabled = state !== 'ready';
    stopButton.disabled = state !== 'running';
  };

  const showForm = (width, height, rgba) => {
    form.width = width;
    form.height = height;
    if (width === 0 || height === 0) return;
    const pixels = new ImageData(new Uint8ClampedArray(rgba), width, height);
    form.getContext('2d').putImageData(pixels, 0, 0);
  };

  for (const name of Object.keys(kSampleScripts)) samples.add(new Option(name, name));
  samples.addEventListener('change', () => {
    const sample = kSampleScripts[samples.value];
    if (sample) field.value = sample.join('\n') + '\n';
  });
  runButton.addEventListener('click', () => {
    answers.replaceChildren();
    setState('running');
    run = new ScriptRun(gate, scriptLines(field.value), {
      onAnswer: say,
      onEnd: (why) => {
        if (why === 'stopped') say('The script was stopped', false);
        else if (why !== 'done' && why !== 'quit') say(`The script stopped: ${why}`, true);
        run = null;
        setState(gate.broken ? 'broken' : 'ready');
      },
    });
    run.start();
  });
  stopButton.addEventListener('click', () => run && run.stop());

  const load = async () => {
    const script = document.createElement('script');
    script.src = kShellModuleScript;
    await new Promise((resolve, reject) => {
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${kShellModuleScript} did not load`));
      document.head.append(script);
    });
    const module = await createClbShellModule({ clbGate: gate, clbShowForm: showForm });
    // The fonts are in before any line measures a text.
    await module.clbLoadFonts('fonts/');
    gate.attach(module);
    // A trap in a call of the module woken from a sleep reaches no caller of the gate, only the
    // window, as a promise nobody waits for: the shell is then stopped, and the run says so.
    window.addEventListener('unhandledrejection', (event) => {
      const error = event.reason;
      const wasm = kShellModuleScript.replace('.js', '.wasm');
      if (error instanceof Error && String(error.stack).includes(wasm)) {
        gate.breakDown(error);
      }
    });
    // The shell's gate and module, for the page's tests and a person at the browser's console.
    window.clbShell = { gate, module };
    requestAnimationFrame(function turn() {
      gate.frame();
      if (!gate.broken) requestAnimationFrame(turn);
    });
    setState('ready');
  };
  setState('loading');
  load().catch((error) => {
    say(`The shell did not start: ${error.message}`, true);
    setState('broken');
  });
}

if (typeof module !== 'undefined') {
  module.exports = { scriptLines, ScriptRun, kSampleScripts };
} else {
  document.addEventListener('DOMContentLoaded', () => {
    const root = document.getElementById('script-box');
    if (root) startScriptBox(root);
  });
}
