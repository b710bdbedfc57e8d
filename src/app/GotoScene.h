#pragma once

#include "app/Scenes.h"
#include "engine/Behaviour.h"
#include "engine/Input.h"

// Loads a scene when a key goes down, unless a dialog is showing.
class GotoScene : public Behaviour {
public:
    // The scene to load, by build index.
    int sceneIndex = Scenes::HOME;
    // Load through the screen fader.
    bool useScreenFader = false;
    // React to a key at all.
    bool useKeyCode = false;
    KeyCode keyCode = KeyCode::None;

    virtual void LoadScene();
    void OnFrame() override;
};
