#pragma once

// Prepares the game before the first frame: registers the three scenes, says which store keys are
// plain entries, sets the store's obfuscation key and the quit handler. Scene 0 is then loaded by
// the caller.
void GameSetup();
