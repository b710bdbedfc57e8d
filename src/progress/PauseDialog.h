#pragma once

#include "ui/YesNoDialog.h"

class Toggle;

// The pause dialog: the music and sound switches, back to the home screen (yes) or carry on (no).
// The switches take effect only when one of the two answers is given.
class PauseDialog : public YesNoDialog {
public:
    // On: music enabled.
    Toggle* music = nullptr;
    // On: sound effects enabled.
    Toggle* sound = nullptr;

    // Binds the answers and shows the current settings on the switches.
    void OnActivate() override;
    void MenuClick();
    // Writes the switches and loads the home scene.
    void GotoMenu();
    void ContinueClick();
    // Escape keeps the switches as they stand and closes, like carrying on, without any more:
    // the game under the dialog stays paused.
    void OnBack() override;
    // Writes both switches to the music and sound players.
    void SaveSetting();
    // Bound to both switches: only clicks.
    void OnToggleChanged();
};
