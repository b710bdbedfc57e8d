#include "ui/ButtonReplay.h"

#include "app/CUtils.h"
#include "engine/Log.h"
#include "ui/DialogController.h"

void ButtonReplay::OnButtonClick() {
    MyButton::OnButtonClick();
    if (!showConfirmDialog) {
        Replay();
        return;
    }
    if (!DialogController::instance) {
        Log::Warn(Log::On("ButtonReplay", gameObject->name), "this scene has no dialog controller; no confirmation");
        return;
    }
    // The yes answer replays as Replay() does, even if this button is gone by then. The title says
    // what is asked at a glance, as every confirmation of the game does.
    const bool fader = useScreenFader;
    DialogController::instance->ShowYesNoDialog(
        CONFIRM_TITLE, CONFIRM_TEXT, [fader] { CUtils::ReloadScene(fader); }, nullptr, DialogShow::STACK);
}

void ButtonReplay::Replay() {
    CUtils::ReloadScene(useScreenFader);
}
