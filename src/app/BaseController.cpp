#include "app/BaseController.h"

#include "app/CUtils.h"
#include "app/JobWorker.h"
#include "app/PersistentRoot.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/PrefStore.h"
#include "engine/Tween.h"

void BaseController::OnCreate() {
    // The persistent services register themselves while they are built, so only the first
    // controller of the run builds them.
    if (!PersistentRoot::instance && persistentRoot) Instantiate(persistentRoot, nullptr);
    Tween::Set2DMode(true);
    numofEnterScene = CUtils::IncreaseNumofEnterScene(sceneName);
}

void BaseController::OnActivate() {
    PrefStore::Save();
    if (JobWorker::instance)
        JobWorker::instance->onEnterScene.RaiseIfListened(sceneName);
    else
        Log::Warn("BaseController", "scene '", sceneName, "' has no JobWorker to announce it to");
    if (Music::instance)
        Music::instance->Play(music);
    else
        Log::Warn("BaseController", "scene '", sceneName, "' has no Music player; it stays silent");
}

void BaseController::OnAppPause(bool /*paused*/) {
    // Paused or resumed alike: write the store out.
    Platform::Log("On Application Pause");
    PrefStore::Save();
}
