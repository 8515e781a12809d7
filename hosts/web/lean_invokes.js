// Linked after the generated runtime (--post-js), before the module is instantiated.
//
// With exceptions caught in JavaScript, every call inside the module that an exception may pass
// goes out through an invoke_* import and back in. The generated invoke calls the table through
// the module's dynCall_* export, and with Asyncify that export is wrapped to count the calls that
// enter the module from JavaScript, with a try and a finally around a generic apply: on a list's
// fill that bookkeeping costs more than the call itself. A call made by an invoke is always inside
// an outer call into the module, and a yield is started and ended only at the outermost one, so
// the invoke needs none of it: these call the table's function directly and keep the generated
// catch as it is. The invokes whose signature has a 64-bit argument (a j) keep the generated
// form, which splits and joins those arguments.
//
// Each invoke is counted, whichever form it takes, and Module.clbInvokes() reads the count: the
// round trips a call costs are then a number a test can hold to a bound.
(function () {
  'use strict';
  let invokes = 0;
  Module['clbInvokes'] = () => invokes;
  const entries = [];
  function tableEntry(index) {
    let entry = entries[index];
    if (entry === undefined) entries[index] = entry = wasmTable.get(index);
    return entry;
  }
  function leanInvoke(index, ...args) {
    ++invokes;
    const sp = stackSave();
    try {
      return tableEntry(index)(...args);
    } catch (e) {
      stackRestore(sp);
      if (e !== e + 0) throw e;
      _setThrew(1, 0);
    }
  }
  for (const key of Object.keys(asmLibraryArg)) {
    const generated = asmLibraryArg[key];
    if (typeof generated !== 'function' || !generated.name.startsWith('invoke_')) continue;
    if (generated.name.slice('invoke_'.length).includes('j')) {
      asmLibraryArg[key] = function (...args) {
        ++invokes;
        return generated(...args);
      };
      continue;
    }
    asmLibraryArg[key] = leanInvoke;
  }
})();
