#pragma once

#include "ui/TButton.h"

// The switch of the music: shows the stored setting and writes it on every click.
class ButtonMusicToggle : public TButton {
public:
    void OnActivate() override;
    // Shows the setting again whenever the switch comes back on screen.
    void OnEnable() override;
    void OnButtonClick() override;
};
