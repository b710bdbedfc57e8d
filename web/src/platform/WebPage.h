#pragma once

// The game's side of the page it runs in (web build only). After every pass of the browser's
// loop it tells the page once the first frame is on screen, and has the page write the save
// folder out to the browser's storage after a pass in which the store was saved.
//
// It also answers the page's questions for the browser test: where an object is on the canvas,
// the same snapshot of the game the headless runner prints, and where the game's own player would
// put the current piece.
class WebPage {
public:
    static void AfterPass(long framesDrawn);
};
