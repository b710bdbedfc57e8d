/*
 * Shows the levels of one world and starts a game from it. Opening the screen picks the world,
 * stepping moves currWorld by one within its limits, and both go through UpdateInfor, which
 * rebuilds the buttons and stores the world shown. OnPlayClick saves the mode and the level before
 * it asks for the game scene.
 */
#include "progress/SelectLevelController.h"

#include <algorithm>
#include <string>

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "progress/Const.h"
#include "progress/GameMode.h"
#include "progress/LevelButton.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"

using Corvale::Utils;

void SelectLevelController::OnActivate() {
    BaseController::OnActivate();
    // The stored value may be one past the last world once every world is open.
    currWorld = std::clamp(LevelController::GetUnlockWorld(), 1, Const::NUM_WORLD);
    UpdateInfor();
    UpdateTotalStar();
}

void SelectLevelController::UpdateInfor() {
    if (!levelContent || !levelButtonTemplate) {
        Log::Warn("SelectLevelController", "the scene sets no level grid or level button");
        return;
    }
    // At once, last first, so the new buttons count their places among siblings from 0.
    for (int i = levelContent->ChildCount() - 1; i >= 0; --i) DestroyImmediate(levelContent->Child(i));
    int n = Utils::GetNumLevels(currWorld);
    for (int i = 0; i < n; ++i) {
        GameObject* button = Instantiate(levelButtonTemplate, levelContent);
        if (button) button->transform.localScale = {1, 1, 1};
    }
    if (lockedContent) lockedContent->SetActive(LevelController::GetUnlockWorld() < currWorld);
    // Worlds count from 1 and the table from 0, so world 1 reads entry 0. The index holds only
    // while currWorld stays within 1 to Const::NUM_WORLD.
    if (collectTxt) collectTxt->text = "Collect " + std::to_string(Const::UNLOCK_STARS[size_t(currWorld - 1)]);
    // Before the buttons: they read the stored current world.
    LevelController::SetCurrentWorld(currWorld);
    if (worldName) worldName->text = std::string(Const::WORLD_NAMES[size_t(currWorld - 1)]);
    for (int i = 0; i < levelContent->ChildCount(); ++i)
        if (auto* level = levelContent->Child(i)->GetComponent<LevelButton>()) level->UpdateLevelState();
}

void SelectLevelController::UpdateTotalStar() {
    // The possible total counts three stars for each level: 40 levels give 120.
    if (totalStarTxt)
        totalStarTxt->text = std::to_string(Utils::CalculateTotalStar()) + "/" + std::to_string(3 * Utils::GetTotalLevels());
}

void SelectLevelController::OnNextWorld() {
    // At the last world nothing happens, not even the click sound.
    if (currWorld >= Const::NUM_WORLD) return;
    MyButton::PlayClick();
    ++currWorld;
    UpdateInfor();
}

void SelectLevelController::OnPrevWorld() {
    if (currWorld <= 1) return;
    MyButton::PlayClick();
    --currWorld;
    UpdateInfor();
}

void SelectLevelController::OnPlayClick() {
    MyButton::PlayClick();
    Utils::SetGameMode(GameMode::CHALLENGE_MODE);
    LevelController::SetCurrentLevel(currWorld, LevelController::GetUnlockLevel(currWorld));
    CUtils::LoadScene(Scenes::GAME, false);
}
