#include "app/GotoScene.h"

#include "app/BackPanel.h"
#include "app/CUtils.h"
#include "app/DialogHooks.h"

void GotoScene::LoadScene() {
    CUtils::LoadScene(sceneIndex, useScreenFader);
}

void GotoScene::OnFrame() {
    if (!useKeyCode || !Input::GetKeyDown(keyCode) || DialogHooks::IsDialogShowing()) return;
    // Escape closes an open panel before it leaves the screen.
    if (keyCode == KeyCode::Escape && BackPanel::TakeEscape()) return;
    LoadScene();
}
