#pragma once

#include <string>

// The game's side of the page it runs in (web build only).
//
// The browser owns the loop: RunLoop runs one pass of the game per display refresh, and one more
// at once when the page is hidden or left, so the game pauses and saves while it still runs.
// After every pass in which the store was saved, the page keeps a copy of the store file in its
// local storage and writes the save folder out to IndexedDB; after every pass in which another
// file of the folder was written or removed (the records), the page keeps a quick copy of it in
// local storage until the IndexedDB write that follows has it, and drops that copy then; it hears when a game starts and
// stops (to keep the screen awake), and it may cover the game (a phone on its side), which pauses
// it as the app going to the background would.
//
// It also answers the page's questions for the browser test: where an object is on the canvas,
// the same snapshot of the game the headless runner prints, and where the game's own player would
// put the current piece.
class WebPage {
public:
    // One pass of the game: handles events, runs a frame when one is due; false ends the game.
    using Pass = bool (*)();

    // Runs `pass` under the browser until it returns false, then runs the quit handler. Never
    // returns to its caller.
    static void RunLoop(Pass pass);
    // Between passes: the game has nothing to do for `seconds` (a still screen), so no display
    // refresh runs a pass until then, or until the player does something (the page's listeners
    // wake it at once). 0 asks for a pass at every refresh again.
    static void RestFor(double seconds);
    // The game's first frame is on screen: the page takes its loading text away.
    static void FrameShown();
    // Hands a file to the player: the browser downloads `text` under the name `name`.
    static void OfferFile(const std::string& name, const std::string& text);
};
