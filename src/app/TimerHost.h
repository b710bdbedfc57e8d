#pragma once

#include "engine/Behaviour.h"

// A behaviour on the persistent services object that delayed tasks can run on when they must
// outlive the scene that scheduled them; tasks scheduled on scene objects die with the scene.
class TimerHost : public Behaviour {
public:
    static inline TimerHost* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
};
