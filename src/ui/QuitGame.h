#pragma once

#include "engine/Behaviour.h"

// The scene-wide way to ask the player whether to quit.
class QuitGame : public Behaviour {
public:
    static inline QuitGame* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;
    // Opens the quit confirmation in place of any dialog on screen.
    void ShowConfirmDialog();
};
