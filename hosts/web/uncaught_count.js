// Linked after the generated runtime (--post-js), before the module is instantiated, in every
// program that links uncaught_count.cpp.
//
// The exception runtime keeps the count of exceptions thrown and not yet caught in JavaScript
// (uncaughtExceptionCount): a throw and a rethrow raise it, a catch lowers it. The module reads
// the count from its own memory (uncaught_count.cpp), so after each call of the runtime's
// functions, however it ends (a throw ends in an exception), the count is written there. Only
// failing calls reach those functions, so this costs an addition nothing.
(function () {
  'use strict';
  if (typeof uncaughtExceptionCount === 'undefined') return;
  function keepCount() {
    const at = Module['clbUncaughtAt'];
    if (at !== undefined) HEAPU32[at >> 2] = uncaughtExceptionCount;
  }
  for (const key of Object.keys(asmLibraryArg)) {
    const generated = asmLibraryArg[key];
    if (typeof generated !== 'function' || !generated.name.startsWith('___cxa_')) continue;
    asmLibraryArg[key] = function (...args) {
      try {
        return generated(...args);
      } finally {
        keepCount();
      }
    };
  }
})();
