// The page's file store, run before the module's main. Every file the control and the shell touch
// lives in one folder of the module's file system, /store, which is the working folder, so that a
// relative path in a script names the same file in the page as in the native shell's folder.
//
// In a browser the folder is IndexedDB's file system: a copy in memory that the module reads and
// writes at memory speed, loaded from the page's database once before main starts and written back
// after the module changes a file in it. The write-back is batched: every change made during one
// task of the page (a turn of the host, or a call from the page) notes its path, and when that
// task ends one transaction puts those paths as they now are, so a save's temporary file and its
// rename reach the database together, never one without the other. Only the noted paths are
// written, so a second page of the same store does not lose the files it saved meanwhile (for one
// file, the last page to write it wins). A write-back never enters the module, so it may run while
// a call of the module sleeps in a pause. A failed one (a full quota, a database the browser
// refuses) is told to every listener and kept in `failures`, never dropped, and its paths go with
// the next write-back. Where there is no IndexedDB (Node, in the tests) the folder is plain memory
// and nothing is written back.
//
// The samples the page offers (pictures and a script, embedded under /seed) are copied into the
// store at start where the store lacks them, so a person's own changes to them are kept, and the
// folder out/ that the sample script draws into is made.
(function () {
  const root = '/store';
  const seedRoot = '/seed';
  const listeners = [];
  const changed = new Set();  // paths changed since the last write-back began
  const unkept = new Set();  // paths of write-backs that failed, tried again with the next
  let syncing = null;  // the running write-backs' promise
  let scheduled = false;
  let persistent = false;
  let resolveReady;

  const store = {
    root: root,
    // Messages of the failures so far, oldest first.
    failures: [],
    // The write-backs begun so far.
    writeBacks: 0,
    // Settles when the store is loaded and seeded, just before main starts.
    ready: new Promise((resolve) => (resolveReady = resolve)),
    // Calls `listener(message)` on every failure of the store from now on.
    onFailure(listener) {
      listeners.push(listener);
    },
    // Whether the store is written back to the page's database (false without IndexedDB).
    isPersistent() {
      return persistent;
    },
    // Whether a change waits for its write-back.
    isPending() {
      return changed.size > 0 || syncing !== null;
    },
    // Writes the changes back now; settles when every change made so far is in the database.
    flush: flush,
    download: download,
  };
  Module['clbStore'] = store;

  function report(message) {
    store.failures.push(message);
    if (listeners.length === 0) console.error('clb store: ' + message);
    for (const listener of listeners) listener(message);
  }

  // The browser's words for a failed database call, with a plain sentence for a full quota.
  function reason(error) {
    const name = (error && (error.name || (error.target && error.target.error &&
                                             error.target.error.name))) || '';
    if (name === 'QuotaExceededError') {
      return 'the browser\'s storage quota for this page is used up';
    }
    const text = error && error.message ? error.message : String(error);
    return name && !text.startsWith(name) ? name + ': ' + text : text;
  }

  function inStore(path) {
    if (typeof path !== 'string') return false;
    const absolute = PATH_FS.resolve(path);
    return absolute === root || absolute.startsWith(root + '/');
  }

  function noteChange(path) {
    if (!persistent || !inStore(path)) return;
    changed.add(PATH_FS.resolve(path));
    if (scheduled) return;
    scheduled = true;
    // At the end of the current task: every change of this turn goes in one write-back.
    Promise.resolve().then(() => {
      scheduled = false;
      flush();
    });
  }

  // One write-back at a time: the changes that come while one runs go in the next.
  function flush() {
    if (!persistent) {
      changed.clear();
      return Promise.resolve();
    }
    if (!syncing) {
      if (changed.size === 0) return Promise.resolve();
      syncing = syncAll().finally(() => (syncing = null));
    }
    return syncing.then(() => (changed.size > 0 ? flush() : undefined));
  }

  async function syncAll() {
    while (changed.size > 0) {
      const paths = Array.from(new Set([...changed, ...unkept])).sort();
      changed.clear();
      unkept.clear();
      store.writeBacks++;
      const error = await new Promise((resolve) => writeBack(paths, resolve));
      if (error) {
        for (const path of paths) unkept.add(path);
        report('the page\'s store could not keep ' +
               paths.map((p) => p.slice(root.length + 1)).join(', ') + ' in the browser\'s ' +
               'database (' + reason(error) + '); the next write tries again, and what is not ' +
               'kept by then is lost when the page closes');
      }
    }
  }

  // Every call by which the module changes a file or a folder notes the change; a file opened
  // only for reading changes nothing.
  function watchChanges() {
    const accessMode = 3;  // O_ACCMODE; 0 is O_RDONLY
    const close = FS.close;
    FS.close = function (stream) {
      const path = stream.path;
      const wrote = (stream.flags & accessMode) !== 0;
      const result = close.apply(this, arguments);
      if (wrote) noteChange(path);
      return result;
    };
    for (const name of ['rename', 'unlink', 'rmdir', 'mkdir', 'symlink', 'chmod', 'truncate']) {
      const call = FS[name];
      FS[name] = function () {
        const result = call.apply(this, arguments);
        noteChange(arguments[0]);
        if (name === 'rename' || name === 'symlink') noteChange(arguments[1]);
        return result;
      };
    }
  }

  // IndexedDB's file system passes some of the database's failures on as no error at all, and
  // waits for ever on others (a write the quota refuses aborts its transaction, which it does not
  // watch). Its sync is done here instead, in the same database layout, with every failure passed
  // on once: each step settles its callback exactly once, and a write-back is one transaction
  // that the first failure aborts, so the database keeps the old files or the new, never a mix.
  function once(callback) {
    let settled = false;
    return (error, value) => {
      if (settled) return;
      settled = true;
      callback(error || null, value);
    };
  }

  function openDatabase(name, done) {
    done = once(done);
    if (IDBFS.dbs[name]) return done(null, IDBFS.dbs[name]);
    let request;
    try {
      request = indexedDB.open(name, IDBFS.DB_VERSION);
    } catch (e) {
      return done(e);
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      const files = db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) ?
          request.transaction.objectStore(IDBFS.DB_STORE_NAME) :
          db.createObjectStore(IDBFS.DB_STORE_NAME);
      if (!files.indexNames.contains('timestamp')) {
        files.createIndex('timestamp', 'timestamp', {unique: false});
      }
    };
    request.onsuccess = () => done(null, (IDBFS.dbs[name] = request.result));
    request.onerror = (e) => {
      e.preventDefault();
      done(request.error || new Error('the database does not open'));
    };
  }

  // A transaction on the files, settling `done` once: at its end, or at its abort with the reason.
  function filesTransaction(db, mode, done) {
    const transaction = db.transaction([IDBFS.DB_STORE_NAME], mode);
    transaction.oncomplete = () => done(null);
    transaction.onabort = () => done(transaction.error || new Error('the database stopped'));
    return transaction;
  }

  function remoteSet(db, done) {
    done = once(done);
    const entries = {};
    try {
      const transaction = filesTransaction(
          db, 'readonly', (error) => done(error, {type: 'remote', db: db, entries: entries}));
      const cursor = transaction.objectStore(IDBFS.DB_STORE_NAME).index('timestamp').openKeyCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return;
        entries[cursor.result.primaryKey] = {timestamp: cursor.result.key};
        cursor.result.continue();
      };
    } catch (e) {
      done(e);
    }
  }

  // Makes `to` like `from`: what is newer or missing there is copied, what is not here removed.
  function reconcile(from, to, done) {
    done = once(done);
    const copied = Object.keys(from.entries).filter((path) => !to.entries[path] ||
        from.entries[path].timestamp.getTime() !== to.entries[path].timestamp.getTime());
    const removed = Object.keys(to.entries).filter((path) => !from.entries[path]);
    if (copied.length === 0 && removed.length === 0) return done(null);
    let transaction;
    try {
      transaction = filesTransaction(from.type === 'remote' ? from.db : to.db, 'readwrite', done);
    } catch (e) {
      return done(e);
    }
    const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
    const fail = (error) => {
      done(error);
      try {
        transaction.abort();
      } catch (e) {
        // already over
      }
    };
    const step = (work) => {
      try {
        work();
      } catch (e) {
        fail(e);
      }
    };
    const local = (error) => error && fail(error);
    // Folders before the files in them; files removed before their folders.
    for (const path of copied.sort()) {
      if (to.type === 'local') {
        step(() => {
          const request = files.get(path);
          request.onsuccess = () => step(() => IDBFS.storeLocalEntry(path, request.result, local));
        });
      } else {
        IDBFS.loadLocalEntry(path, (error, entry) => {
          if (error) return fail(error);
          step(() => files.put(entry, path));
        });
      }
    }
    for (const path of removed.sort().reverse()) {
      step(() => (to.type === 'local' ? IDBFS.removeLocalEntry(path, local) : files.delete(path)));
    }
  }

  function syncDatabase(mount, populate, done) {
    done = once(done);
    IDBFS.getLocalSet(mount, (error, localSet) => {
      if (error) return done(error);
      openDatabase(mount.mountpoint, (error, db) => {
        if (error) return done(error);
        remoteSet(db, (error, remote) => {
          if (error) return done(error);
          if (populate) reconcile(remote, localSet, done);
          else reconcile(localSet, remote, done);
        });
      });
    });
  }

  // Puts each changed path as the store now has it into the database, in one transaction: a
  // file or folder that is there is put (a folder with everything in it, since a renamed folder
  // is one change), one that is gone is deleted with everything the database holds below it.
  // Only what this page changed is written, so a second page of the store that saved other files
  // meanwhile keeps them.
  function writeBack(paths, done) {
    done = once(done);
    openDatabase(root, (error, db) => {
      if (error) return done(error);
      let transaction;
      try {
        transaction = filesTransaction(db, 'readwrite', done);
      } catch (e) {
        return done(e);
      }
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      try {
        for (const path of paths) {
          if (FS.analyzePath(path).exists) {
            putTree(files, path);
          } else {
            files.delete(IDBKeyRange.bound(path + '/', path + '/\uffff'));
            files.delete(path);
          }
        }
      } catch (e) {
        done(e);
        transaction.abort();
      }
    });
  }

  function putTree(files, path) {
    IDBFS.loadLocalEntry(path, (error, entry) => {
      if (error) throw error;
      files.put(entry, path);
    });
    if (!FS.isDir(FS.stat(path).mode)) return;
    for (const name of FS.readdir(path)) {
      if (name !== '.' && name !== '..') putTree(files, path + '/' + name);
    }
  }

  // Copies each seed file to the same place under the store where there is none yet.
  function seed(from) {
    let names;
    try {
      names = FS.readdir(from).filter((name) => name !== '.' && name !== '..');
    } catch (e) {
      return;  // a program linked without samples
    }
    for (const name of names) {
      const source = from + '/' + name;
      const target = root + source.slice(seedRoot.length);
      if (FS.isDir(FS.stat(source).mode)) {
        if (!FS.analyzePath(target).exists) {
          FS.mkdir(target);
          changed.add(target);
        }
        seed(source);
      } else if (!FS.analyzePath(target).exists) {
        FS.writeFile(target, FS.readFile(source));
        changed.add(target);
      }
    }
  }

  // Before main: the store mounted and read from the database (main waits for it), then, once
  // every file of the program is in place, the samples seeded and the changes watched.
  function load() {
    persistent = typeof indexedDB !== 'undefined';
    if (persistent) IDBFS.syncfs = syncDatabase;
    FS.mkdir(root);
    FS.mount(persistent ? IDBFS : MEMFS, {}, root);
    FS.chdir(root);
    addRunDependency('clb-store');
    FS.syncfs(true, (error) => {
      if (error) {
        persistent = false;
        report('the page\'s store could not be read from the browser\'s database (' +
               reason(error) + '); files are kept only until the page closes');
      }
      removeRunDependency('clb-store');
    });
    addOnInit(start);
  }

  function start() {
    try {
      seed(seedRoot);
      // The sample script draws into out/, as it does from the repository's root.
      if (!FS.analyzePath(root + '/out').exists) {
        FS.mkdir(root + '/out');
        changed.add(root + '/out');
      }
    } catch (e) {
      report('the sample files could not be put in the store (' + reason(e) + ')');
    }
    watchChanges();
    flush();  // the seeds
    resolveReady();
  }

  // Offers the store's file at `path` as a download, under its own name.
  function download(path) {
    const bytes = FS.readFile(path);
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = PATH.basename(path);
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser has taken the file once the click's task is over.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }

  if (!Module['preRun']) Module['preRun'] = [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(load);
})();
