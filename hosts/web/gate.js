// The page's side of the gate: the one queue of everything the page asks of the module, and the
// turn that hands it over. Nothing calls into the module but the turn, and the turn does not
// start while the module is busy (a call of it sleeping in a pause): what is posted meanwhile
// waits in the queue, and the sleeping call's DoEvents takes it from there. So the page may post
// at any moment, from any handler, also from an event the module raised in the middle of a call.
//
// Use: const gate = new ClbGate(); const module = await createClbModule({clbGate: gate});
// gate.attach(module); then post entries (each a promise of its answer) and call gate.frame()
// on each animation frame. hosts/web/README.md lists the entries.
'use strict';

class ClbGate {
  // `now` gives the page's clock in milliseconds since the epoch (Date.now by default).
  constructor({ now = () => Date.now() } = {}) {
    this.queue = [];
    this.waiting = new Map();
    this.nextId = 1;
    this.busy = false;
    this.enter = null;
    this.listeners = new Set();
    this.places = new Map();
    this.clock = now;
    this.failures = [];
    this.broken = null;
  }

  // The module's turn becomes the gate's way in.
  attach(module) {
    this.enter = () => module.ccall('clb_web_turn', null, [], [], { async: true });
  }

  // Queues an entry; the promise settles with its answer, or fails with its error (an Error
  // whose `number` is the control's error number, when it has one).
  post(op, fields = {}) {
    if (this.broken) return Promise.reject(this.broken);
    const id = this.nextId++;
    this.queue.push({ text: JSON.stringify({ ...fields, id, op }), frame: op === 'frame' });
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  // The frame turn: one frame entry at a time waits in the queue; then the turn, when the module
  // is free. Call it from each animation frame.
  frame() {
    if (!this.queue.some((entry) => entry.frame)) this.post('frame');
    return this.turn();
  }

  // Hands the queue to the module, unless it is busy; true when it did. A module that failed
  // inside (it aborted) is entered no more: every entry waiting and every later one fails with
  // that error, so the page can tell it once instead of at every frame.
  async turn() {
    if (this.busy || !this.enter || this.broken || this.queue.length === 0) return false;
    this.busy = true;
    try {
      await this.enter();
    } catch (error) {
      this.breakDown(error);
    } finally {
      this.busy = false;
    }
    return true;
  }

  breakDown(error) {
    this.broken = error instanceof Error ? error : new Error(String(error));
    this.queue = [];
    for (const { reject } of this.waiting.values()) reject(this.broken);
    this.waiting.clear();
  }

  // Subscribes to the module's events ({control, event, and the event's arguments}); returns
  // the way to unsubscribe.
  subscribe(listener) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Tells the gate where a control's canvas is: `place()` gives its page-pixel rectangle as
  // [left, top, right, bottom], or null while it is not shown.
  placeControl(control, place) {
    this.places.set(control, place);
  }

  // The module's side, called from inside it.
  peek() {
    return this.queue.length > 0 ? this.queue[0].text : undefined;
  }

  take() {
    return this.queue.shift().text;
  }

  settle(id, ok, text) {
    const waiting = this.waiting.get(id);
    if (!waiting) return;
    this.waiting.delete(id);
    const value = JSON.parse(text);
    if (ok) {
      waiting.resolve(value);
    } else {
      const error = new Error(value.message);
      if (value.number !== undefined) error.number = value.number;
      waiting.reject(error);
    }
  }

  // A listener's error stays on the page's side: it is kept, never thrown into the module.
  raise(text) {
    const event = JSON.parse(text);
    for (const listener of this.listeners) {
      try {
        listener(event);
      } catch (error) {
        this.failures.push(error);
      }
    }
  }

  windowRect(control) {
    const place = this.places.get(control);
    const rect = place ? place() : null;
    return rect ? rect.map((edge) => Math.round(edge)) : null;
  }

  now() {
    return this.clock();
  }
}

if (typeof module !== 'undefined') module.exports = { ClbGate };
