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

// Writes the folder out to IndexedDB after the game saved its store. A save that comes while
// one is being written is written right after it, so the last one always lands.
Module['brickwellSavesWritten'] = 0;
(function () {
  var writing = false, again = false;
  Module['brickwellWriteSaves'] = function () {
    if (Module['brickwellNoStorage']) return;
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) console.error('Saves: cannot write to browser storage (' + err + ')');
      else Module['brickwellSavesWritten']++;
      if (again) {
        again = false;
        Module['brickwellWriteSaves']();
      }
    });
  };
})();

// The first frame is on screen: note when, and let the page take its loading text away.
Module['brickwellFirstFrame'] = function () {
  if (Module['brickwellFirstFrameMs'] !== undefined) return;
  Module['brickwellFirstFrameMs'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
};
