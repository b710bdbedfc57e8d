/*
 * Handles the OK answer, closing after the listener has returned.
 */
#include "ui/OkDialog.h"

#include "ui/MyButton.h"

void OkDialog::OnOkClick() {
    MyButton::PlayClick();
    // The copy keeps the function alive if the listener reassigns onOkClick.
    if (auto listener = onOkClick) listener();
    MyButton::PlayClick();
    Close();
}
