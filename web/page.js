// The page's side of the game, run before it starts: the save folder kept in the browser's
// IndexedDB, and the calls the game makes after each save and once its first frame is shown.

// SDL gives the game a per-user folder under /libsdl; in a page that folder lives in memory and
// is copied to and from IndexedDB. The copy is read before the game starts.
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
    if (err) console.error('Saves: cannot read the browser\'s copy (' + err + '); starting from defaults');
    removeRunDependency('brickwell-saves');
  });
});

// Writes the folder out to IndexedDB after the game's store saved its `count`th time. A save
// that comes while one is being written is written right after it, so the last one always lands.
// brickwellSavesWritten is the count of the last save that reached the browser's storage.
Module['brickwellSavesWritten'] = 0;
(function () {
  var writing = false, wanted = 0;
  function write() {
    writing = true;
    var count = wanted;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) console.error('Saves: cannot write to browser storage (' + err + ')');
      else Module['brickwellSavesWritten'] = count;
      if (wanted !== count) write();
    });
  }
  Module['brickwellWriteSaves'] = function (count) {
    if (Module['brickwellNoStorage']) return;
    wanted = count;
    if (!writing) write();
  };
})();

// A hidden or closing page gets no more display refreshes: the game gets one pass at once to
// pause and save, and the save is written while the page still runs.
Module['brickwellListen'] = function () {
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module['_brickwell_web_pass']();
  });
  window.addEventListener('pagehide', function () { Module['_brickwell_web_pass'](); });
};

// The first frame is on screen: note when, and let the page take its loading text away.
Module['brickwellFirstFrame'] = function () {
  if (Module['brickwellFirstFrameMs'] !== undefined) return;
  Module['brickwellFirstFrameMs'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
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
