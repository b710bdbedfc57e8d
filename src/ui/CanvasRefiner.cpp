/*
 * Keeps one listener on the current UICamera and copies the camera's fitted size to the object's
 * rectangle. OnActivate, OnEnable and a scene load lead to Subscribe, which replaces the listener
 * and resizes at once. OnDisable ends only the wait for new scenes, while the camera listener
 * stays until OnDestroy or the next Subscribe.
 */
#include "ui/CanvasRefiner.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "ui/UICamera.h"

void CanvasRefiner::OnCreate() { tr = &gameObject->transform; }

void CanvasRefiner::OnActivate() { Subscribe(); }

void CanvasRefiner::OnEnable() {
    if (sceneLoadedId == 0)
        sceneLoadedId = SceneManager::SceneLoaded().Add([this] {
            if (activated) Subscribe();
        });
    if (activated) Subscribe();
}

void CanvasRefiner::OnDisable() {
    if (sceneLoadedId != 0) SceneManager::SceneLoaded().Remove(sceneLoadedId);
    sceneLoadedId = 0;
}

void CanvasRefiner::OnDestroy() {
    OnDisable();
    Unsubscribe();
}

void CanvasRefiner::Subscribe() {
    // Without this, enabling the object again would add a second listener and lose the first one's
    // id.
    Unsubscribe();
    UICamera* camera = UICamera::instance;
    if (!camera) {
        Log::Warn(Log::On("CanvasRefiner", gameObject->name), "the scene has no UICamera to follow");
        return;
    }
    listened = camera;
    listenId = camera->onScreenSizeChanged.Add([this] { OnScreenSizeChanged(); });
    // Sized at once too: the camera's first fit ran before anyone listened.
    OnScreenSizeChanged();
}

void CanvasRefiner::Unsubscribe() {
    // The id belongs to the camera that issued it, so removal goes through `listened`, not through
    // UICamera::instance.
    if (UICamera* camera = listened.Get()) camera->onScreenSizeChanged.Remove(listenId);
    listened = nullptr;
    listenId = 0;
}

void CanvasRefiner::OnScreenSizeChanged() {
    UICamera* camera = listened.Get();
    if (!camera || !tr) return;
    if (isFullScreen)
        tr->SetSize({camera->virtualWidth, camera->virtualHeight});
    else
        tr->SetSize(camera->DesignSize());
}
