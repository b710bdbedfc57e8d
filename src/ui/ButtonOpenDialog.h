#pragma once

#include "ui/DialogShow.h"
#include "ui/DialogType.h"
#include "ui/MyButton.h"

// Opens a dialog of a chosen kind with a chosen show option.
class ButtonOpenDialog : public MyButton {
public:
    DialogType dialogType = DialogType::PromoteQuit;
    DialogShow dialogShow = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING;

    void OnButtonClick() override;
};
