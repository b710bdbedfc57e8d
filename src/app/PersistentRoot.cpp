#include "app/PersistentRoot.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

void PersistentRoot::OnCreate() {
    if (instance && instance != this) {
        // Removed at once rather than at the end of the frame, so the services under the copy
        // never run their creation steps and never take over the live singletons.
        DestroyImmediate(gameObject);
        return;
    }
    instance = this;
    SceneManager::MarkPersistent(gameObject);
}

void PersistentRoot::OnDestroy() {
    if (instance == this) instance = nullptr;
}
