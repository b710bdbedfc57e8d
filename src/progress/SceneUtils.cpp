/*
 * Publishes the scene's instance while it exists and picks difficulty pictures by clamped index:
 * with three pictures, a difficulty of 5 gives index 2.
 */
#include "progress/SceneUtils.h"

#include <algorithm>

std::shared_ptr<Sprite> SceneUtils::DifficultySprite(int difficulty) const {
    if (difficultySprites.empty()) return nullptr;
    int last = int(difficultySprites.size()) - 1;
    return difficultySprites[size_t(std::clamp(difficulty, 0, last))];
}

void SceneUtils::OnCreate() { instance = this; }

void SceneUtils::OnDestroy() {
    if (instance == this) instance = nullptr;
}
