#pragma once

#include "engine/Behaviour.h"

// Clips everything drawn under its object to the object's rectangle (the board hides cells below
// its bottom row this way). Pointer presses outside the rectangle miss the children too.
class RectMask : public Behaviour {
public:
    unsigned Roles() const override { return MASK; }
};
