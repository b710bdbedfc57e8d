#pragma once

#include <vector>

#include "engine/Json.h"

// The game's screens toured as a player tours them, as headless scripts: the home screen and its
// quit question, a classic game played by finger and by keys with its pause card, dialogs and result
// cards (no rows, a new best, a game short of it), a challenge level paused, run out of time and
// failed, and the how-to-play and records sheets. `brickwell --headless --make-texts` plays them in
// turn, drawing every frame, so that the texts those screens show are kept for the window's size
// before a player meets them.
class TextsTour {
public:
    static std::vector<Json> Scripts();
};
