#include "scenes/GameSetup.h"

#include "engine/SceneManager.h"
#include "scenes/GameScene.h"
#include "scenes/HomeScene.h"
#include "scenes/SelectLevelScene.h"

void GameSetup() {
    SceneManager::Register(0, "Home", BuildHomeScene);
    SceneManager::Register(1, "SelectLevel", BuildSelectLevelScene);
    SceneManager::Register(2, "Game", BuildGameScene);
}
