#pragma once

#include "engine/Behaviour.h"

// Lives on the home scene: asks for 60 frames a second, sets the first-run flag on the very
// first launch, and turns Escape into the quit confirmation while no dialog is showing.
class FirstSceneController : public Behaviour {
public:
    static inline FirstSceneController* instance = nullptr;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
};
