#include "ui/ButtonGotoScene.h"

#include "app/BackPanel.h"
#include "app/CUtils.h"
#include "ui/DialogController.h"

void ButtonGotoScene::OnButtonClick() {
    MyButton::OnButtonClick();
    CUtils::LoadScene(sceneIndex, useScreenFader);
}

void ButtonGotoScene::OnFrame() {
    if (!useKeyCode || !Input::GetKeyDown(keyCode)) return;
    // A dialog takes the keys while it is current, its hiding animation included.
    if (DialogController::instance && DialogController::instance->IsDialogShowing()) return;
    // Escape closes an open panel before it leaves the screen.
    if (keyCode == KeyCode::Escape && BackPanel::TakeEscape()) return;
    OnButtonClick();
}
