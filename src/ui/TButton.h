#pragma once

#include <memory>

#include "engine/Texture.h"
#include "ui/MyButton.h"

// A button that flips between an on and an off picture on its object's image.
class TButton : public MyButton {
public:
    bool isOn = false;
    std::shared_ptr<Sprite> on;
    std::shared_ptr<Sprite> off;

    bool IsOn() const { return isOn; }
    // Stores the value and shows its picture, without a sound.
    void SetIsOn(bool value);
    void UpdateButtons();
    // Click sound, then flip.
    void OnButtonClick() override;
};
