#pragma once

#include "ui/MyButton.h"

// Plays the running scene again, after a confirmation when `showConfirmDialog` is set.
class ButtonReplay : public MyButton {
public:
    // The title and the question of the confirmation.
    static constexpr const char* CONFIRM_TITLE = "REPLAY?";
    static constexpr const char* CONFIRM_TEXT = "Do you want to replay the game ?";

    bool showConfirmDialog = false;
    bool useScreenFader = false;

    void OnButtonClick() override;
    void Replay();
};
