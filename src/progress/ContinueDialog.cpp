/*
 * Runs a countdown beside the player's own answer; both set the same flag, and running out takes
 * the path of a click on no.
 */
#include "progress/ContinueDialog.h"

#include <string>

#include "engine/Text.h"

void ContinueDialog::OnActivate() {
    YesNoDialog::OnActivate();
    StartRoutine(IECountDown(COUNTDOWN_SECONDS));
}

void ContinueDialog::OnYesClick() {
    answered = true;
    YesNoDialog::OnYesClick();
}

void ContinueDialog::OnNoClick() {
    answered = true;
    YesNoDialog::OnNoClick();
}

Routine ContinueDialog::IECountDown(int time) {
    // Tested again after each wait, so an answer given meanwhile ends the loop before the label
    // changes or a second answer is sent.
    while (!answered) {
        if (yesText) yesText->text = "YES (" + std::to_string(time) + ")";
        if (time <= 0) {
            OnNoClick();
            co_return;
        }
        co_await Wait(1);
        --time;
    }
}
