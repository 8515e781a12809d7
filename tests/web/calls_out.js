// Linked after the generated runtime (--post-js), in a test program only: every call out of the
// module into JavaScript is counted, whatever it imports, and Module.clbCallsOut() reads the
// count, so that a test can hold a path's round trips to a bound. Each counting wrapper keeps the
// name of the import it wraps, which the other scripts that wrap imports go by.
(function () {
  'use strict';
  let calls = 0;
  Module['clbCallsOut'] = () => calls;
  for (const key of Object.keys(asmLibraryArg)) {
    const imported = asmLibraryArg[key];
    if (typeof imported !== 'function') continue;
    const counted = function (...args) {
      ++calls;
      return imported(...args);
    };
    Object.defineProperty(counted, 'name', { value: imported.name });
    asmLibraryArg[key] = counted;
  }
})();
