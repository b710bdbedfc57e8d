/*
 * Draws still pictures of the game out of MenuKit nodes with GameArt sprites on them; nothing here
 * moves or keeps state. Well hands back the inner node that AddCells and AddGhost fill, so cell
 * (0, 0) lands inside the frame. Control puts a button face under an Icon, and Tag puts one under
 * a caption.
 */
#include "scenes/HintArt.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"

namespace HintArt {

GameObject* Well(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, int cols, int rows,
                 float cell) {
    // A frame of a few pixels around the cells, as the game's well has.
    constexpr float FRAME = 6;
    GameObject* frame = MenuKit::Node(name, parent, anchor, pos, {float(cols) * cell + 2 * FRAME, float(rows) * cell + 2 * FRAME});
    MenuKit::Picture(frame, GameArt::WellBackground(), Color::White(), true);
    // The inner node, not the frame, goes back to the caller. A 7 x 8 well with 36-pixel cells has
    // a 252 x 288 inner node in a 264 x 300 frame.
    GameObject* inner = MenuKit::Node("Cells", frame, {0, 0}, {FRAME, FRAME}, {float(cols) * cell, float(rows) * cell});
    return inner;
}

// Each pair is a column and a row, with rows counted upwards: at 36 pixels, (2, 5) sits at (72,
// 180). `offset` is in pixels, not cells. Nothing is checked against the size of the well.
void AddCells(GameObject* well, const Cells& cells, int shape, float cell, Vector2 offset) {
    for (auto [x, y] : cells) {
        GameObject* o = MenuKit::Node("Cell", well, {0, 0}, {offset.x + float(x) * cell, offset.y + float(y) * cell}, {cell, cell});
        MenuKit::Picture(o, GameArt::Cell(shape));
    }
}

void AddGhost(GameObject* well, const Cells& cells, float cell, Vector2 offset) {
    for (auto [x, y] : cells) {
        GameObject* o = MenuKit::Node("Ghost", well, {0, 0}, {offset.x + float(x) * cell, offset.y + float(y) * cell}, {cell, cell});
        MenuKit::Picture(o, GameArt::GhostCell());
    }
}

GameObject* Icon(GameObject* parent, const std::string& icon, Vector2 anchor, Vector2 pos, float size, Color color) {
    GameObject* o = MenuKit::Node("Icon_" + icon, parent, anchor, pos, {size, size});
    o->transform.pivot = {0.5f, 0.5f};
    MenuKit::Picture(o, GameArt::Icon(icon), color)->preserveAspect = true;
    return o;
}

// `look.icon` must not be null, as it becomes a std::string; callers with an empty look skip it
// first. At size 84 the icon rises by 0.84 of ICON_RISE, and from 100 up by the full amount.
GameObject* Control(GameObject* parent, const std::string& name, ControlLook::Look look, Vector2 anchor, Vector2 pos,
                    float size) {
    GameObject* o = MenuKit::Node(name, parent, anchor, pos, {size, size});
    o->transform.pivot = {0.5f, 0.5f};
    MenuKit::Picture(o, GameArt::ButtonFace(look.face), Color::White(), true);
    // The real buttons are about 100 design pixels: the icon's rise shrinks with a smaller chip.
    Icon(o, look.icon, {0.5f, 0.5f}, {0, ControlLook::ICON_RISE * std::min(1.f, size / 100)},
         size * ControlLook::ICON_SHARE);
    return o;
}

GameObject* Tag(GameObject* parent, const std::string& name, const std::string& caption, Vector2 anchor, Vector2 pos,
                Vector2 size, int style, int fontSize) {
    GameObject* o = MenuKit::Node(name, parent, anchor, pos, size);
    o->transform.pivot = {0.5f, 0.5f};
    MenuKit::Picture(o, GameArt::ButtonFace(style), Color::White(), true);
    MenuKit::Label(o, "Caption", caption, fontSize, MenuKit::VALUE, {0.5f, 0.5f}, {0, 2}, {size.x, size.y});
    return o;
}

}  // namespace HintArt
