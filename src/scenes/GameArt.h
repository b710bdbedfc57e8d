#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

// Every picture of the game, drawn by our own code and cached. A picture is painted when it is
// first drawn or read, or ahead of that by the warm-up worker once the first frame is on screen;
// the first frame's pictures are read back from the picture cache when it has them. Sizes are in
// texture pixels; the interface draws them at 100 pixels per world unit.
class GameArt {
public:
    // Number of cell pictures: shapes 0..6, the landing highlight 7 and the grey layout cell 8.
    static constexpr int NUM_CELL_SPRITES = 9;

    // A 40x40 cell with a bevel, in the colour of shape `index` (0..6); 7 is the white landing
    // highlight, 8 the grey cell of a challenge layout.
    static std::shared_ptr<Sprite> Cell(int index);
    // The ghost cell: a translucent outline that reads on the empty well and over pieces.
    static std::shared_ptr<Sprite> GhostCell();
    // Colour of shape `index` (0..6, 8 grey), for effects and text accents.
    static Color ShapeColor(int index);
    // Colour of the outline strips and corner patches drawn around every piece.
    static Color OutlineColor();
    // A small bright burst shown where a cleared cell was (tinted by the piece's colour).
    static std::shared_ptr<Sprite> Burst();

    // The well's background: a dark panel with faint column lines, 9-sliced.
    static std::shared_ptr<Sprite> WellBackground();
    // A rounded panel (9-sliced) for boxes, panels and dialogs; `style` 0 dark, 1 light, 2 accent.
    static std::shared_ptr<Sprite> Panel(int style);
    // The button faces: warm for a screen's main answer, cool for the others, neutral for the
    // quiet ones, violet for the hold, teal for a control as live as the warm and cool ones (never
    // the greyed look of a button that is off). A face is its style number for ButtonFace.
    enum Face : int { Warm = 0, Cool = 1, Neutral = 2, Violet = 3, Teal = 4 };
    // A round-cornered button face (9-sliced) of style `style` (a Face).
    static std::shared_ptr<Sprite> ButtonFace(int style);
    // A tile for the screen background (repeats seamlessly).
    static std::shared_ptr<Sprite> BackgroundTile();
    // White icons on transparent ground, drawn to be tinted: "left", "right", "down", "rotate",
    // "drop", "hold", "pause", "play", "menu", "home", "replay", "next", "back", "sound_on",
    // "sound_off", "music_on", "music_off", "star", "star_empty", "lock", "settings", "close",
    // "check", "trophy", "clock", "download".
    static std::shared_ptr<Sprite> Icon(const std::string& name);
    // The picture of a classic difficulty: a badge showing its number with a colour that warms as
    // the difficulty rises. Any value is accepted; values past the last picture get the last one.
    static std::shared_ptr<Sprite> DifficultyBadge(int difficulty);
    static constexpr int NUM_DIFFICULTY_BADGES = 21;
    // The game's icon for the window (the installed SVG's picture, painted by our own code): a well
    // with a piece falling into the gap it will close. Square, `ICON_SIZE` pixels. Painted anew at
    // each call and kept by none: the window takes its own copy once.
    static std::shared_ptr<Sprite> WindowIcon();
    static constexpr int ICON_SIZE = 128;
    // A soft white square used for flashes and fades.
    static std::shared_ptr<Sprite> White();
    // The pictures painted (or read back) so far: after the first frame, the ones it showed.
    static std::vector<std::shared_ptr<const Texture>> Painted();
    // Drops every cached picture (tests).
    static void Clear();
};
