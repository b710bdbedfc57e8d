#pragma once

#include <functional>

#include "ui/Dialog.h"

// A message with one OK answer.
class OkDialog : public Dialog {
public:
    std::function<void()> onOkClick;

    // Bound to the OK button: click, listener, click again, close.
    virtual void OnOkClick();
};
