#include "ui/ButtonReplay.h"

#include <cstdio>

#include "app/CUtils.h"
#include "ui/DialogController.h"

void ButtonReplay::OnButtonClick() {
    MyButton::OnButtonClick();
    if (!showConfirmDialog) {
        Replay();
        return;
    }
    if (!DialogController::instance) {
        std::fprintf(stderr, "ButtonReplay '%s': this scene has no dialog controller; no confirmation\n",
                     gameObject->name.c_str());
        return;
    }
    // The yes answer replays as Replay() does, even if this button is gone by then.
    const bool fader = useScreenFader;
    DialogController::instance->ShowYesNoDialog(
        "", CONFIRM_TEXT, [fader] { CUtils::ReloadScene(fader); }, nullptr, DialogShow::STACK);
}

void ButtonReplay::Replay() {
    CUtils::ReloadScene(useScreenFader);
}
