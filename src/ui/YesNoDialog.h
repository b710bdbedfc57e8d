#pragma once

#include <functional>

#include "ui/Dialog.h"

// A question with a yes and a no answer. The answer's listener runs first, while the dialog is
// still current; then the click sounds and the dialog closes.
class YesNoDialog : public Dialog {
public:
    std::function<void()> onYesClick;
    std::function<void()> onNoClick;

    // Bound to the yes button.
    virtual void OnYesClick();
    // Bound to the no button.
    virtual void OnNoClick();
};
