#pragma once

#include "ui/TButton.h"

// The switch of the music: shows the stored setting and writes it on every click.
class ButtonMusicToggle : public TButton {
public:
    void OnActivate() override;
    // Shows the setting again whenever the switch comes back on screen.
    void OnEnable() override;
    // Follows the setting while on screen: another switch (the settings dialog over the pause
    // card) may change it, and a switch showing the old state would make the next tap silent.
    void OnFrame() override;
    void OnButtonClick() override;
};
