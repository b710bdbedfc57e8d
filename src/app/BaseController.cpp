#include "app/BaseController.h"

#include <cstdio>

#include "app/CUtils.h"
#include "app/JobWorker.h"
#include "app/PersistentRoot.h"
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
        std::fprintf(stderr, "BaseController: scene '%s' has no JobWorker to announce it to\n",
                     sceneName.c_str());
    if (Music::instance)
        Music::instance->Play(music);
    else
        std::fprintf(stderr, "BaseController: scene '%s' has no Music player; it stays silent\n",
                     sceneName.c_str());
}

void BaseController::OnAppPause(bool /*paused*/) {
    // Paused or resumed alike: write the store out.
    Platform::Log("On Application Pause");
    PrefStore::Save();
}
