#pragma once

#include "engine/Math.h"

class Dialog;
class GameObject;
class SnapScrollRect;

// The how-to-play pager: a dialog of three pages (moving and turning, hold and ghost, the two
// modes) that the player swipes, flicks or steps through with the arrows, with a dot per page.
class HowToPlayTemplates {
public:
    static constexpr int PAGE_COUNT = 3;
    static constexpr float PAGE_WIDTH = 600;
    static constexpr float PAGE_HEIGHT = 700;

    // Opens the pager through the scene's dialog manager (unless another dialog is showing).
    static Dialog* Open();
    // A "HOW TO PLAY" button that opens it, placed like the menu buttons of MenuKit.
    static GameObject* AddButton(GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size = {420, 100});
    // The dialog's object tree (inactive until shown).
    static GameObject* Build(GameObject* parent);
};
