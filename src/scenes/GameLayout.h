#pragma once

#include <vector>

#include "engine/RectTransform.h"

class GameObject;

// The game screen's two arrangements. On most shapes the playing screen (the well and the column
// beside it) keeps the fitting camera's scale and the controls sit in the middle of the band
// below it. On a tall phone (taller than the design, or tall enough that it shows the well larger
// than the design does, as on a 19.5:9 phone) the column becomes two rows over the well (the
// scores and the pause button, then the hold box, the previews and the goal or the clock), the
// well takes the height that leaves, and the controls sit low in the screen with taller buttons.
// Every refit of the camera picks one of the two again, so a window resized or a phone turned
// changes the arrangement in the middle of a game.
class GameLayout {
public:
    // Design sizes of the tall arrangement: the rows over the well, in the playing screen's
    // units (the column's own), and the controls, in canvas pixels.
    static constexpr float ROWS_W = 580, TOP_ROW_H = 76, ROW_GAP = 8, BOX_ROW_H = 132;
    static constexpr float ROWS_H = TOP_ROW_H + ROW_GAP + BOX_ROW_H;
    static constexpr float TOP = 10, WELL_GAP = 10, BAR_GAP = 16;
    // The controls' height on a tall screen (up to the most, on a screen so tall that the well
    // cannot use all of its height), and the room kept under them, clear of the edge where a
    // phone's own gestures start.
    static constexpr float TALL_BUTTON_H = 140, TALL_BUTTON_MAX = 180, BAR_BOTTOM = 30;
    // Below the design's tallest shape the tall arrangement is taken only where its well is
    // this much larger than the design's (about 2.06:1 and taller, in portrait).
    static constexpr float LARGER_WELL = 1.02f;

    // Takes the parts of the game scene's canvas (by their names) and remembers how the design
    // places them. Makes the goal's box of the tall rows, hidden until it is used. A replay shows
    // its bar under the well instead of the controls, and is given the room that bar takes.
    GameLayout(GameObject* canvas, bool replay);

    // Arranges for a fit: the tall arrangement when `tall` (a screen taller than the design) or
    // when it shows the well larger, otherwise the design's own (and then the fitting camera
    // scales the playing screen and places the controls as it always has).
    // Returns whether the tall arrangement placed the screen and the controls itself.
    bool Arrange(bool tall, float virtualWidth, float virtualHeight);

    // Whether the last arrangement was the tall one.
    bool Tall() const { return tall; }

private:
    struct Place {
        GameObject* object;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Vector3 localScale;
    };
    // The design's placing of every part the tall arrangement moves.
    std::vector<Place> design;
    GameObject *screen = nullptr, *well = nullptr, *side = nullptr, *bottom = nullptr, *goalBox = nullptr;
    GameObject *sideResume = nullptr, *replayBar = nullptr;
    std::vector<GameObject*> barButtons;
    bool tall = false;

    GameObject* Keep(GameObject* o);
    void RestoreDesign();
    // Places everything for the tall arrangement; returns the well's scale in it.
    float ArrangeTall(float virtualWidth, float virtualHeight);
};
