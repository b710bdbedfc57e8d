/*
 * Requests the pause dialog through DialogController; without one, only the base click runs.
 */
#include "ui/ButtonPause.h"

#include "ui/DialogController.h"

void ButtonPause::OnButtonClick() {
    MyButton::OnButtonClick();
    if (DialogController::instance)
        DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
}
