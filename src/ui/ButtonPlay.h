#pragma once

#include "ui/MyButton.h"

// Starts playing: loads the scene `gotoIndex`.
class ButtonPlay : public MyButton {
public:
    int gotoIndex = 1;
    bool useScreenFader = false;

    void OnButtonClick() override;
};
