/*
 * Marks the first copy persistent; a later one destroys its own object and leaves `instance`
 * unchanged.
 */
#include "app/GameMaster.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

void GameMaster::OnCreate() {
    if (instance && instance != this) {
        DestroyImmediate(gameObject);
        return;
    }
    instance = this;
    SceneManager::MarkPersistent(gameObject);
}

void GameMaster::OnDestroy() {
    if (instance == this) instance = nullptr;
}
