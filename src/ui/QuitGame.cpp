/*
 * Publishes itself as the scene's quit prompt and installs a hook that leads to ShowConfirmDialog,
 * which hands the request to the dialog controller.
 */
#include "ui/QuitGame.h"

#include "app/DialogHooks.h"
#include "engine/Log.h"
#include "ui/DialogController.h"

void QuitGame::OnCreate() {
    instance = this;
    // Escape on the home scene asks through this hook.
    DialogHooks::showQuitConfirm = [] {
        // Looked up at call time, so the hook does nothing once the object is gone.
        if (instance) instance->ShowConfirmDialog();
    };
}

void QuitGame::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void QuitGame::ShowConfirmDialog() {
    if (!DialogController::instance) {
        Log::Warn("QuitGame", "this scene has no dialog controller; no quit confirmation");
        return;
    }
    DialogController::instance->ShowDialog(DialogType::QuitGame, DialogShow::REPLACE_CURRENT);
}
