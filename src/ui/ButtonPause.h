#pragma once

#include "ui/MyButton.h"

// Opens the pause dialog in place of any dialog on screen.
class ButtonPause : public MyButton {
public:
    void OnButtonClick() override;
};
