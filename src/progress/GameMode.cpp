/*
 * Turns clicks on the home screen into a stored mode and difficulty, which later scenes read back
 * through Utils. Activation loads both values, and UpdateModes keeps the marks, selectedIndex and
 * the stored mode in step. Choosing challenge leaves for level selection at once, while classic
 * waits for FncSetDifficult to start the game.
 */
#include "progress/GameMode.h"

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "engine/GameObject.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"

using Corvale::Utils;

void GameMode::OnActivate() {
    diff = Utils::GetDifficulty();
    UpdateModes(Utils::GetGameMode());
}

void GameMode::UpdateModes(int index) {
    selectedIndex = index;
    if (classicSelected) classicSelected->SetActive(index == CLASSIC_MODE);
    if (challengeSelected) challengeSelected->SetActive(index == CHALLENGE_MODE);
    Utils::SetGameMode(index);
}

void GameMode::OnSelectMode(int index) {
    MyButton::PlayClick();
    UpdateModes(index);
    if (index == CHALLENGE_MODE)
        CUtils::LoadScene(Scenes::SELECT_LEVEL, false);
    else if (index == CLASSIC_MODE && pnlDifficult)
        pnlDifficult->SetActive(true);
}

// The test precedes the step, so diff stops at the picture count: with 5 pictures, 4 becomes 5 and
// a further click does nothing, not even the sound.
void GameMode::OnNextClick() {
    if (selectedIndex != CLASSIC_MODE || diff >= int(difficulties.size())) return;
    MyButton::PlayClick();
    ++diff;
    Utils::SetDifficulty(diff);
}

void GameMode::OnPrevClick() {
    if (selectedIndex != CLASSIC_MODE || diff <= 1) return;
    MyButton::PlayClick();
    --diff;
    Utils::SetDifficulty(diff);
}

bool GameMode::IsClassicMode() { return Utils::GetGameMode() == CLASSIC_MODE; }

void GameMode::FncBtnBackDiff() {
    MyButton::PlayClick();
    if (pnlDifficult) pnlDifficult->SetActive(false);
}

void GameMode::FncSetDifficult(int number) {
    MyButton::PlayClick();
    Utils::SetDifficulty(number);
    CUtils::LoadScene(Scenes::GAME, false);
}
