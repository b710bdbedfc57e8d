#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

// The root of an interface tree. Its rectangle is the screen measured in design units: the
// reference resolution scaled to fit the screen, matched by width or height, so 100 pixels per
// world unit of the design stay in proportion on any screen. Canvases draw in `sortingOrder`.
class Canvas : public Behaviour {
public:
    Vector2 referenceResolution{720, 1280};
    // 0 matches the width, 1 the height; in between blends the two (logarithmically).
    // A negative value expands: the whole reference area stays visible on any screen.
    float matchWidthOrHeight = -1;
    int sortingOrder = 0;
    unsigned Roles() const override { return CANVAS; }

    // Screen pixels per design unit for the current screen.
    float ScaleFactor() const;
    // The canvas rectangle size in design units.
    Vector2 Size() const;
    // A screen pixel (y down) as a canvas point (y up, origin bottom-left).
    Vector2 ScreenToCanvas(Vector2 screen) const;
};
