#pragma once

#include "ui/TButton.h"

// The switch of the sound effects: shows the stored setting and writes it on every click.
class ButtonSoundToggle : public TButton {
public:
    void OnActivate() override;
    // Shows the setting again whenever the switch comes back on screen.
    void OnEnable() override;
    void OnButtonClick() override;
};
