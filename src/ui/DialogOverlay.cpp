/*
 * Switches its image on and off with the dialog stack, listening to the controller found at
 * activation. The image goes on with each successful show and off when the last dialog has closed
 * or a scene loads.
 */
#include "ui/DialogOverlay.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SceneManager.h"
#include "ui/DialogController.h"

void DialogOverlay::OnCreate() {
    overlay = gameObject->GetComponent<Image>();
}

void DialogOverlay::OnActivate() {
    controller = DialogController::instance;
    if (!controller) return;
    openedListener = controller->onDialogsOpened.Add([this] { OnDialogOpened(); });
    closedListener = controller->onDialogsClosed.Add([this] { OnDialogClosed(); });
}

void DialogOverlay::OnEnable() {
    sceneLoadedListener = SceneManager::SceneLoaded().Add([this] { OnSceneLoaded(); });
}

void DialogOverlay::OnDisable() {
    SceneManager::SceneLoaded().Remove(sceneLoadedListener);
}

void DialogOverlay::OnDestroy() {
    // The controller may be destroyed first, and then there is no list left to leave.
    if (DialogController* c = controller.Get()) {
        c->onDialogsOpened.Remove(openedListener);
        c->onDialogsClosed.Remove(closedListener);
    }
}

void DialogOverlay::OnDialogOpened() {
    if (overlay) overlay->SetComponentEnabled(true);
}

void DialogOverlay::OnDialogClosed() {
    if (overlay) overlay->SetComponentEnabled(false);
}

void DialogOverlay::OnSceneLoaded() {
    // onDialogsClosed comes only from a dialog that finishes closing, so a scene load needs its
    // own reset.
    if (overlay) overlay->SetComponentEnabled(false);
}
