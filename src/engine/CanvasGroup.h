#pragma once

#include "engine/Behaviour.h"

// Fades and locks a whole subtree: its alpha multiplies everything drawn under it, and with
// `interactable` or `blocksRaycasts` off its buttons stop reacting.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    unsigned Roles() const override { return GROUP; }
};
