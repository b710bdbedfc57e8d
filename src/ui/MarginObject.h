#pragma once

#include "engine/Behaviour.h"

// Pins its object to edges of the fitted design area, once, when it starts: each enabled margin
// sets one coordinate of the object's world position, in world units from that edge.
class MarginObject : public Behaviour {
public:
    bool isMarginLeft = false, isMarginRight = false, isMarginTop = false, isMarginBottom = false;
    float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;

    void OnActivate() override;
};
