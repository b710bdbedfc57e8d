#pragma once

#include <string>
#include <vector>

#include "engine/DrawList.h"

// Reads what a player can read off a drawn frame: every text that shows on the screen, top to
// bottom (left to right on one line), leaving out texts drawn off screen, clipped away, faded out
// or covered by an opaque picture drawn over them.
class ScreenTexts {
public:
    static std::vector<std::string> Read(const DrawList& list, Vector2 screenSize);
};
