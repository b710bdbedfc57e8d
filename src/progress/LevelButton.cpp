/*
 * Draws one cell of the level grid from the stored progress and starts its level on a click.
 * UpdateLevelState caches the level, the world and the unlock limit, and OnClick decides from
 * these cached values, so the button must be updated again after progress changes.
 */
#include "progress/LevelButton.h"

#include <string>

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progress/GameMode.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"

void LevelButton::OnCreate() {
    if (auto* button = gameObject->GetComponent<Button>()) button->onClick.Add([this] { OnClick(); });
}

void LevelButton::UpdateLevelState() {
    level = gameObject->SiblingIndex() + 1;
    currWorld = LevelController::GetCurrentWorld();
    unlockLvl = LevelController::GetUnlockLevel(currWorld);
    // A level opens only when its world is open too.
    bool open = LevelController::GetUnlockWorld() >= currWorld && unlockLvl >= level;
    if (levelTxt) {
        levelTxt->gameObject->SetActive(open);
        levelTxt->text = std::to_string(level);
    }
    if (image) image->sprite = !open ? lockSprite : level == unlockLvl ? currentSprite : passSprite;
    int s = LevelController::GetNumStar(currWorld, level);
    // With 2 stars earned, the marks at index 0 and 1 show and later ones are hidden.
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i]) stars[i]->SetActive(int(i) < s);
}

void LevelButton::OnClick() {
    // Only the level is tested: the world's lock is the layout's to show.
    if (unlockLvl < level) return;
    MyButton::PlayClick();
    // Mode and level are stored before the scene is loaded, so the game scene can read them.
    Corvale::Utils::SetGameMode(GameMode::CHALLENGE_MODE);
    LevelController::SetCurrentLevel(currWorld, level);
    CUtils::LoadScene(Scenes::GAME, false);
}
