/*
 * Passes the configured dialog type and show option to DialogController, if one exists.
 */
#include "ui/ButtonOpenDialog.h"

#include "ui/DialogController.h"

void ButtonOpenDialog::OnButtonClick() {
    MyButton::OnButtonClick();
    if (DialogController::instance) DialogController::instance->ShowDialog(dialogType, dialogShow);
}
