#pragma once

#include "engine/Behaviour.h"

// A second persistent singleton with the same one-copy rule as PersistentRoot; it carries no
// other behaviour.
class GameMaster : public Behaviour {
public:
    static inline GameMaster* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
};
