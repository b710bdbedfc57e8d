#pragma once

#include "scenes/GameArt.h"

// How each on-screen control of the game looks: its icon and the face it sits on (the faces of
// GameArt::ButtonFace). The bar under the well and every hint that shows a control (the first
// game's card, the how-to pages) draw from here, so a hint always looks like the button it names.
namespace ControlLook {

struct Look {
    const char* icon;
    GameArt::Face face;
};

// The moves are cool, the turn warm, the drop teal (a live face, never the greyed look of a
// button that is off), and the hold violet: each a colour of its own.
constexpr Look LEFT{"left", GameArt::Face::Cool};
constexpr Look RIGHT{"right", GameArt::Face::Cool};
constexpr Look DOWN{"down", GameArt::Face::Cool};
constexpr Look ROTATE{"rotate", GameArt::Face::Warm};
constexpr Look DROP{"drop", GameArt::Face::Teal};
constexpr Look HOLD{"hold", GameArt::Face::Violet};

// A button's icon against its face: its share of the face's shorter side, and how far above the
// middle it sits (in design pixels, over the lip at the bottom).
constexpr float ICON_SHARE = 0.56f;
constexpr float ICON_RISE = 3;

}  // namespace ControlLook
