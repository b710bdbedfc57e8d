#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "scenes/ControlLook.h"

class GameObject;

// Small drawings of the game for hints, the how-to-play pages and the offline ads: a miniature
// well with cells in the shape colours, ghost outlines and icons. Sizes are in design pixels.
namespace HintArt {

using Cells = std::vector<std::pair<int, int>>;

// A dark well `cols` x `rows` cells of `cell` pixels, placed at `pos` from `anchor` of the parent.
GameObject* Well(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 pos, int cols, int rows,
                 float cell);
// Cells of one shape colour (0..6, 8 grey) in a well or box, counted from its bottom-left corner.
void AddCells(GameObject* well, const Cells& cells, int shape, float cell, Vector2 offset = {});
// The same cells as the translucent ghost outline.
void AddGhost(GameObject* well, const Cells& cells, float cell, Vector2 offset = {});
// A white icon tinted `color`, centred at `pos` from `anchor`.
GameObject* Icon(GameObject* parent, const std::string& icon, Vector2 anchor, Vector2 pos, float size,
                 Color color = Color::White());
// A control of the game as the bar under the well shows it (its face, its icon at the same share),
// `size` design pixels square and centred at `pos` from `anchor`.
GameObject* Control(GameObject* parent, const std::string& name, ControlLook::Look look, Vector2 anchor, Vector2 pos,
                    float size);
// A small rounded tag with a caption (a key name, a label).
GameObject* Tag(GameObject* parent, const std::string& name, const std::string& caption, Vector2 anchor, Vector2 pos,
                Vector2 size, int style, int fontSize);

}  // namespace HintArt
