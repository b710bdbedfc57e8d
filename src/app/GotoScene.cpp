#include "app/GotoScene.h"

#include "app/CUtils.h"
#include "app/DialogHooks.h"

void GotoScene::LoadScene() {
    CUtils::LoadScene(sceneIndex, useScreenFader);
}

void GotoScene::OnFrame() {
    if (useKeyCode && Input::GetKeyDown(keyCode) && !DialogHooks::IsDialogShowing()) LoadScene();
}
