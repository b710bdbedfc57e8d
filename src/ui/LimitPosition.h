#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

// Keeps its object's world position inside a box, after everything else has moved it this frame.
class LimitPosition : public Behaviour {
public:
    Vector2 maxXAndY{0, 0};
    Vector2 minXAndY{0, 0};

    void OnActivate() override;
    void OnEnable() override;
    // Clamps the position into the box now.
    void Apply();

private:
    // Routines resume after the frame ticks, which is when the clamp belongs.
    Routine KeepInside();
};
