#pragma once

#include <vector>

#include "engine/Math.h"

class DrawList;
class GameObject;

// Drives menus and dialogs without a mouse. The arrows and Tab move a focus among the buttons and
// switches a finger could reach now (so only those of the topmost dialog), Enter or Space press
// the focused one as a finger on its centre would, and a ring shows where the focus is. The first
// key only shows the ring, except Enter or Space when the focus starts on the screen's main answer,
// which they press; a pointer press hides the ring again. Escape is never taken: the screens and
// dialogs read it themselves to go back, and no key is hidden from other readers. Keys a keyboard
// claim holds (a running game's) are left to the scene.
class KeyboardFocus {
public:
    // Pointer id of the presses made with Enter or Space, apart from the mouse's and fingers'.
    static constexpr int KEY_POINTER = 1 << 20;

    // Reads this frame's navigation keys. Runs before pointer dispatch so a press reaches its
    // button in the same frame.
    static void Process();
    // Adds the focus ring to a frame's picture.
    static void Draw(DrawList& list);

    // The focused control, or null.
    static GameObject* Focused();
    // Whether the ring shows (the keyboard is in use and something has the focus).
    static bool Visible();
    // Whether the keys drive the menus now: nothing claims them and some control can be focused.
    static bool DrivesMenus();
    // Whether the arrows move the focus now (no claim takes them); Tab always does.
    static bool ArrowsMove();
    // The controls the focus can reach now, in reading order (rows top to bottom, left to right).
    static std::vector<GameObject*> Targets();
    // Forgets the focus and any press in progress (engine reset).
    static void Reset();
};
