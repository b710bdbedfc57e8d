#pragma once

// How each on-screen control of the game looks: its icon and the face it sits on (the faces of
// GameArt::ButtonFace). The bar under the well and every hint that shows a control (the first
// game's card, the how-to pages) draw from here, so a hint always looks like the button it names.
namespace ControlLook {

struct Look {
    const char* icon;
    int face;
};

// The moves are cool, the turn warm, the drop neutral, and the hold violet: a colour of its own.
constexpr Look LEFT{"left", 1};
constexpr Look RIGHT{"right", 1};
constexpr Look DOWN{"down", 1};
constexpr Look ROTATE{"rotate", 0};
constexpr Look DROP{"drop", 2};
constexpr Look HOLD{"hold", 3};

// A button's icon against its face: its share of the face's shorter side, and how far above the
// middle it sits (in design pixels, over the lip at the bottom).
constexpr float ICON_SHARE = 0.56f;
constexpr float ICON_RISE = 3;

}  // namespace ControlLook
