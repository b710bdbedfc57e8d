#pragma once

#include "engine/Math.h"

// A board cell: x is the column (0 at the left), y the row (0 at the bottom, growing upward).
// Held as floats that are always whole numbers, so offsets and screen positions share one type.
using GridPos = Vector2;

// Whether two board positions name the same cell (the engine's vector equality).
inline bool SameCell(GridPos a, GridPos b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}

// A board coordinate as the whole number it always holds.
inline int CellIndex(float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); }
