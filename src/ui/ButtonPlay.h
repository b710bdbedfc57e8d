#pragma once

#include "app/Scenes.h"
#include "ui/MyButton.h"

// Starts playing: loads the scene `gotoIndex`.
class ButtonPlay : public MyButton {
public:
    int gotoIndex = Scenes::SELECT_LEVEL;
    bool useScreenFader = false;

    void OnButtonClick() override;
};
