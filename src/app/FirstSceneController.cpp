#include "app/FirstSceneController.h"

#include "app/BackPanel.h"
#include "app/CUtils.h"
#include "app/DialogHooks.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace {
constexpr int TARGET_FRAME_RATE = 60;
}

void FirstSceneController::OnCreate() {
    instance = this;
    Time::targetFrameRate = TARGET_FRAME_RATE;
    if (!CUtils::IsGameInitialzied()) CUtils::SetInitGame();
}

void FirstSceneController::OnFrame() {
    // While a dialog is showing, Escape belongs to the dialog, which closes itself; an open panel
    // (the difficulty panel, the privacy notice) closes before anything asks to quit.
    if (Input::GetKeyDown(KeyCode::Escape) && !BackPanel::TakeEscape()) DialogHooks::ShowQuitConfirm();
}

void FirstSceneController::OnDestroy() {
    if (instance == this) instance = nullptr;
}
