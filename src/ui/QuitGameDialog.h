#pragma once

#include "ui/YesNoDialog.h"

// The quit confirmation: yes saves and ends the application, no only closes.
class QuitGameDialog : public YesNoDialog {
public:
    // Makes Quit the yes answer, whatever listener was set before.
    void OnActivate() override;
    // Saves the store and ends the application.
    void Quit();
};
