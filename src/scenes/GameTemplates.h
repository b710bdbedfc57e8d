#pragma once

#include <memory>
#include <string>

#include "engine/Animator.h"

class Brick;
class GameObject;

// The templates of the game scene: pieces and their cells, the outline strips and corner
// patches, the clearing burst, and the star animation of the result panel.
namespace GameTemplates {

// A falling piece: movable, with every picture, cell, outline and effect template set.
GameObject* BrickTemplate(GameObject* parent);
// A piece object that is part of the scene rather than the board: a preview box, the hold box or
// the ghost. Not movable; `scale` 0.5 for the boxes, which draw their pieces at half size.
Brick* MakeScenePiece(const std::string& name, GameObject* parent, float scale, bool ghost);
// One cell: its picture, and the decoration shown over the cells of ordinary pieces.
GameObject* CellTemplate(GameObject* parent);
// The burst left where a cell is cleared; it plays once and removes itself.
GameObject* BurstTemplate(GameObject* parent);
// The star animation: "idle" (empty), "show" on the trigger of that name, then "shown".
std::shared_ptr<const AnimatorController> StarController();

}  // namespace GameTemplates
