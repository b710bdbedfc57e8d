#include "ui/YesNoDialog.h"

#include "ui/MyButton.h"

void YesNoDialog::OnYesClick() {
    // A copy: the listener may set a new one while it runs.
    if (auto listener = onYesClick) listener();
    MyButton::PlayClick();
    Close();
}

void YesNoDialog::OnNoClick() {
    if (auto listener = onNoClick) listener();
    MyButton::PlayClick();
    Close();
}
