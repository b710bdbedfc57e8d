#pragma once

#include "app/Scenes.h"
#include "engine/Input.h"
#include "ui/MyButton.h"

// Loads a scene on a click, or on a key while no dialog is showing.
class ButtonGotoScene : public MyButton {
public:
    int sceneIndex = Scenes::HOME;
    bool useScreenFader = false;
    bool useKeyCode = false;
    KeyCode keyCode = KeyCode::None;

    void OnButtonClick() override;
    void OnFrame() override;
};
