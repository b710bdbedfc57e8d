#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

class DrawList;

// A behaviour that draws into its object's rectangle: the base of images and texts. A graphic
// with `raycastTarget` set catches pointer presses on its rectangle.
class Graphic : public Behaviour {
public:
    Color color = Color::White();
    // Multiplied into `color` when drawing; buttons use it for their pressed and disabled looks.
    Color stateTint = Color::White();
    bool raycastTarget = true;

    // Adds this graphic's draw commands; `rect` is in screen pixels (y down) and `tint` carries
    // the alpha of the canvas groups above.
    virtual void Draw(DrawList& list, const Rect& rect, Color tint) const = 0;
    unsigned Roles() const override { return DRAWS; }
};
