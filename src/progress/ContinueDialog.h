#pragma once

#include "engine/Routine.h"
#include "ui/YesNoDialog.h"

class Text;

// The continue offer at the end of a game: counts seven seconds down on its yes button and then
// answers no by itself. Once the player has answered, the countdown stops and never answers too.
class ContinueDialog : public YesNoDialog {
public:
    // Seconds the player has to answer.
    static constexpr int COUNTDOWN_SECONDS = 7;

    // The label of the yes button.
    Text* yesText = nullptr;

    // Starts the countdown.
    void OnActivate() override;
    void OnYesClick() override;
    void OnNoClick() override;
    // Shows "YES (n)" each second and answers no at 0.
    Routine IECountDown(int time);

private:
    bool answered = false;
};
