// The page's side of the game, run before it starts: the save folder kept in the browser, the
// calls the game makes after each save, when its first frame is shown and when a game starts or
// stops, and the pause when the page is covered or hidden.

// SDL gives the game a per-user folder under /libsdl; in a page that folder lives in memory and
// is copied to and from IndexedDB. IndexedDB is written in the background, and a page that is
// being left (a reload, a closed tab) is gone before that write ends, so every file the game
// writes also goes, at once and whole, to the page's local storage:
// - each save of the store stays there ("brickwell:store:<path>"); at start the newer of the two
//   copies (by the store's save count) is the one the game reads;
// - each other file (the records: history, best games, replays) stays there only until the
//   IndexedDB write that followed it has ended ("brickwell:file:<path>"), and a file removed is
//   marked there until then ("brickwell:gone:<path>"). So local storage holds the store and the
//   few files of the last moments, never every replay, and a copy found there at start is never
//   older than IndexedDB's: it is put in its place.
var brickwellLocalKey = 'brickwell:store:';
var brickwellFileKey = 'brickwell:file:';
var brickwellGoneKey = 'brickwell:gone:';

function brickwellLocalStorage() {
  try {
    return window.localStorage || null;
  } catch (e) {
    return null;  // storage turned off for this site
  }
}

// The save count of a store file's text, or -1 when it is not a store file.
function brickwellGeneration(text) {
  try {
    var parsed = JSON.parse(text);
    return parsed && typeof parsed.generation === 'number' ? parsed.generation : -1;
  } catch (e) {
    return -1;
  }
}

// Puts the local copies that are newer than the files IndexedDB gave back in their place. A store
// file that was there and did not read is kept beside it.
function brickwellTakeNewerCopies() {
  var local = brickwellLocalStorage();
  if (!local) return;
  brickwellTakeRecords(local);
  for (var i = 0; i < local.length; i++) {
    var key = local.key(i);
    if (!key || key.indexOf(brickwellLocalKey) !== 0) continue;
    var path = key.substring(brickwellLocalKey.length);
    var copy = local.getItem(key);
    var copyGeneration = brickwellGeneration(copy);
    if (copyGeneration < 0) continue;
    var file = null;
    try {
      file = FS.readFile(path, { encoding: 'utf8' });
    } catch (e) {
      file = null;  // not in IndexedDB (its write never finished)
    }
    if (file !== null && brickwellGeneration(file) >= copyGeneration) continue;
    try {
      FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
      if (file !== null && brickwellGeneration(file) < 0) FS.writeFile(path + '.unread', file);
      FS.writeFile(path, copy);
      console.log('Saves: took the page\'s newer copy of ' + path + ' (save ' + copyGeneration + ')');
    } catch (e) {
      console.error('Saves: cannot put the page\'s copy of ' + path + ' back (' + e + ')');
    }
  }
}

// The records files the page was left with before IndexedDB had them: put in place (or removed),
// then written out to IndexedDB, after which their copies go.
function brickwellTakeRecords(local) {
  var keys = [];
  for (var i = 0; i < local.length; i++) {
    var key = local.key(i);
    if (key && (key.indexOf(brickwellFileKey) === 0 || key.indexOf(brickwellGoneKey) === 0)) keys.push(key);
  }
  if (keys.length === 0) return;
  var paths = [];
  keys.forEach(function (key) {
    var gone = key.indexOf(brickwellGoneKey) === 0;
    var path = key.substring((gone ? brickwellGoneKey : brickwellFileKey).length);
    try {
      if (gone) {
        if (FS.analyzePath(path).exists) FS.unlink(path);
      } else {
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, local.getItem(key));
      }
      paths.push(path);
      console.log('Saves: took the page\'s ' + (gone ? 'removal' : 'copy') + ' of ' + path);
    } catch (e) {
      console.error('Saves: cannot put the page\'s copy of ' + path + ' back (' + e + ')');
    }
  });
  brickwellKeepUntilWritten(local, paths);
}

// The folder written out to IndexedDB, one write at a time: one asked for while another runs
// starts when that one ends and covers every ask made before it. brickwellWriteFolder(then) asks
// for a write and returns its number; `then` runs once a write that covers it has ended well (a
// write that fails is tried again at the next ask, and `then` waits for it).
var brickwellWriteFolder = (function () {
  var writing = false, asked = 0, waiting = [];
  function write() {
    writing = true;
    var covers = asked;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) {
        console.error('Saves: cannot write to browser storage (' + err + ')');
      } else {
        var now = waiting;
        waiting = [];
        now.forEach(function (w) {
          if (w.number <= covers) w.then();
          else waiting.push(w);
        });
      }
      if (asked !== covers) write();
    });
  }
  return function (then) {
    var number = ++asked;
    if (then) waiting.push({ number: number, then: then });
    if (!writing) write();
    return number;
  };
})();

// Asks for the folder's IndexedDB write and drops the local copies (and removal marks) of `paths`
// once it has ended, unless a later copy of the same file came meanwhile; then runs `after`.
var brickwellCopyOf = {};
function brickwellKeepUntilWritten(local, paths, after) {
  var number = brickwellWriteFolder(function () {
    paths.forEach(function (path) {
      if (brickwellCopyOf[path] !== number) return;
      delete brickwellCopyOf[path];
      try {
        local.removeItem(brickwellFileKey + path);
        local.removeItem(brickwellGoneKey + path);
      } catch (e) {
        console.warn('Saves: cannot drop the page\'s copy of ' + path + ' (' + e + ')');
      }
    });
    if (after) after();
  });
  paths.forEach(function (path) { brickwellCopyOf[path] = number; });
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  try {
    FS.mkdir('/libsdl');
    FS.mount(IDBFS, {}, '/libsdl');
  } catch (e) {
    console.error('Saves: no browser storage (' + e + '); records last until the page closes');
    Module['brickwellNoStorage'] = true;
    return;
  }
  addRunDependency('brickwell-saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('Saves: cannot read the browser\'s copy (' + err + '); starting from the page\'s');
    brickwellTakeNewerCopies();
    removeRunDependency('brickwell-saves');
  });
});

// After the game's store saved its `count`th time into `path`: the text goes to local storage at
// once, and the folder is written out to IndexedDB. brickwellSavesWritten is the count of the
// last save that reached IndexedDB, brickwellSavesKept the last one in local storage.
Module['brickwellSavesWritten'] = 0;
Module['brickwellSavesKept'] = 0;
Module['brickwellWriteSaves'] = function (count, path) {
  if (Module['brickwellNoStorage']) return;
  var local = brickwellLocalStorage();
  if (local && path) {
    try {
      local.setItem(brickwellLocalKey + path, FS.readFile(path, { encoding: 'utf8' }));
      Module['brickwellSavesKept'] = count;
    } catch (e) {
      console.error('Saves: no quick copy in the page\'s storage (' + e + ')');
    }
  }
  brickwellWriteFolder(function () {
    Module['brickwellSavesWritten'] = Math.max(Module['brickwellSavesWritten'], count);
  });
};

// After a pass in which the game wrote or removed files of its folder other than the store (the
// records): each written one goes to local storage at once, each removed one is marked there, and
// the folder is written out to IndexedDB, after which those copies and marks go. A file too large
// for local storage (a long replay, with the storage nearly full) has no quick copy and waits for
// IndexedDB alone. brickwellFilesAsked counts these calls, brickwellFilesWritten the last of them
// whose files reached IndexedDB.
Module['brickwellFilesAsked'] = 0;
Module['brickwellFilesWritten'] = 0;
Module['brickwellKeepFiles'] = function (files) {
  if (Module['brickwellNoStorage']) return;
  var local = brickwellLocalStorage();
  var call = ++Module['brickwellFilesAsked'];
  var copied = [];
  if (local) {
    files.written.forEach(function (path) {
      try {
        local.removeItem(brickwellGoneKey + path);
        local.setItem(brickwellFileKey + path, FS.readFile(path, { encoding: 'utf8' }));
        copied.push(path);
      } catch (e) {
        // An older copy must not come back over the file IndexedDB is about to hold.
        try { local.removeItem(brickwellFileKey + path); } catch (x) { /* storage turned off */ }
        delete brickwellCopyOf[path];
        console.warn('Saves: no quick copy of ' + path + ' in the page\'s storage (' + e + '); it goes to IndexedDB alone');
      }
    });
    files.removed.forEach(function (path) {
      try {
        local.removeItem(brickwellFileKey + path);
        local.setItem(brickwellGoneKey + path, '1');
        copied.push(path);
      } catch (e) {
        delete brickwellCopyOf[path];
      }
    });
  }
  brickwellKeepUntilWritten(local, copied, function () {
    Module['brickwellFilesWritten'] = Math.max(Module['brickwellFilesWritten'], call);
  });
};

// A hidden or closing page gets no more display refreshes: the game gets one pass at once to
// pause and save, and the save is written while the page still runs.
Module['brickwellListen'] = function () {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['_brickwell_web_pass']();
    else Module['_brickwell_web_wake']();
    brickwellKeepAwake();
  });
  // A still screen lets the game's loop rest between display refreshes; whatever the player does
  // wakes it (the game's own listeners take the input itself, by the next refresh).
  var wake = function () { Module['_brickwell_web_wake'](); };
  ['pointerdown', 'pointerup', 'touchstart', 'touchmove', 'touchend', 'touchcancel',
   'mousedown', 'mouseup', 'keydown', 'keyup', 'wheel'].forEach(function (type) {
    document.addEventListener(type, wake, { capture: true, passive: true });
  });
  // A mouse that only hovers moves nothing in the game: only a drag wakes it.
  document.addEventListener('pointermove', function (e) { if (e.buttons) wake(); }, { capture: true, passive: true });
  ['resize', 'focus', 'blur'].forEach(function (type) { window.addEventListener(type, wake); });
  window.addEventListener('pagehide', function () { Module['_brickwell_web_pass'](); });
  if (Module['brickwellCovered'] && Module['brickwellCovered']()) Module['brickwellCover'](true);
};

// The page covers the game (a phone on its side): a game in play pauses, and the pass runs at
// once so the pause card is what shows when the cover goes.
Module['brickwellCover'] = function (covered) {
  if (!Module['calledRun']) return;
  Module['_brickwell_web_cover'](covered ? 1 : 0);
  brickwellKeepAwake();
};

// The screen stays on while a game is played in sight (Screen Wake Lock, where the browser has
// it). brickwellWakeLock says how it stands: 'held', 'free', 'refused' or 'none' (no such API).
var brickwellPlaying = false, brickwellLock = null, brickwellAsking = false;
Module['brickwellWakeLock'] = 'wakeLock' in navigator ? 'free' : 'none';
function brickwellKeepAwake() {
  if (!('wakeLock' in navigator)) return;
  var covered = Module['brickwellCovered'] && Module['brickwellCovered']();
  var wanted = brickwellPlaying && document.visibilityState === 'visible' && !covered;
  if (wanted && !brickwellLock && !brickwellAsking) {
    brickwellAsking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      brickwellAsking = false;
      brickwellLock = lock;
      Module['brickwellWakeLock'] = 'held';
      lock.addEventListener('release', function () {
        if (brickwellLock === lock) brickwellLock = null;
        Module['brickwellWakeLock'] = 'free';
      });
      brickwellKeepAwake();  // the game may have stopped while the browser answered
    }, function (e) {
      brickwellAsking = false;
      Module['brickwellWakeLock'] = 'refused';
      console.warn('Brickwell: the screen may dim during a game (' + e + ')');
    });
  } else if (!wanted && brickwellLock) {
    var lock = brickwellLock;
    brickwellLock = null;
    lock.release().catch(function () {});
  }
}
Module['brickwellPlaying'] = function (playing) {
  brickwellPlaying = !!playing;
  brickwellKeepAwake();
};

// The first frame is on screen: note when, and let the page take its loading bar away.
Module['brickwellFirstFrame'] = function () {
  if (Module['brickwellFirstFrameMs'] !== undefined) return;
  Module['brickwellFirstFrameMs'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
};

// The game hands the player a file (a replay to share): the browser downloads it. The last one
// handed over stays in brickwellOffered (its name and size) for the browser test.
Module['brickwellOfferFile'] = function (name, text) {
  try {
    var url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    Module['brickwellOffered'] = { name: name, bytes: text.length };
  } catch (e) {
    console.error('Brickwell: cannot hand over ' + name + ' (' + e + ')');
  }
};

// The player quit: the game's loop has ended and the page says so.
Module['brickwellEnded'] = function () {
  if (Module['onGameEnded']) Module['onGameEnded']();
};

// Sound may only start from a gesture the browser counts as one: a touch that ends, a click, a
// key. (SDL asks on touchstart, which phones do not count, and asks only once.) Every such
// gesture resumes the game's sound if the browser has held it back or interrupted it.
['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
  document.addEventListener(type, function () {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state !== 'running' && context.state !== 'closed') context.resume();
  }, true);
});
