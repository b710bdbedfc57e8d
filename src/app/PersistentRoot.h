#pragma once

#include "engine/Behaviour.h"

// Marks the root of the persistent services object. Only one lives at a time: a second copy
// removes itself at once, and the survivor is kept across scene loads.
class PersistentRoot : public Behaviour {
public:
    static inline PersistentRoot* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
};
