#pragma once

#include "engine/Behaviour.h"
#include "game/GridPos.h"

class GameObject;
class Image;

// One square cell of a piece: its offset from the piece's origin, its picture and the decoration
// drawn over an ordinary cell.
class BrickPart : public Behaviour {
public:
    // Offset of the cell from its piece's origin, in cells.
    GridPos pos;
    // The cell's picture.
    Image* image = nullptr;
    // Drawn over the cell of an ordinary piece; hidden on ghost and layout cells.
    GameObject* frame = nullptr;
};
