#pragma once

#include "engine/Math.h"

// Data of one pointer event as the event system hands it to an object.
struct PointerData {
    int pointerId = 0;
    Vector2 position;       // canvas units of the object's canvas
    Vector2 pressPosition;
    Vector2 delta;
};

// Implemented by behaviours that react to pointers. The event system sends presses to the
// topmost graphic under the pointer and walks up to the first object with a handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerData&) {}
    virtual void OnPointerUp(const PointerData&) {}
    // Released over the same object it was pressed on.
    virtual void OnPointerClick(const PointerData&) {}
    virtual void OnBeginDrag(const PointerData&) {}
    virtual void OnDrag(const PointerData&) {}
    virtual void OnEndDrag(const PointerData&) {}
    // Whether this handler wants drags (a button does not; a scroll view does).
    virtual bool WantsDrag() const { return false; }
};
