#include "ui/UICamera.h"

#include <algorithm>

#include "app/CUtils.h"
#include "engine/GameObject.h"

void UICamera::OnCreate() {
    instance = this;
    CUtils::interfaceScreenSize = [this] { return Vector2(GetWidth(), GetHeight()); };
    CCamera::OnCreate();
    UpdateScreen();
    // The playing screen and the bottom panel follow every later fit too (a resized window, a
    // phone turned or split), like the menus' panels do.
    onScreenSizeChanged.Add([this] { UpdateScreen(); });
}

void UICamera::OnDestroy() {
    if (instance != this) return;
    instance = nullptr;
    CUtils::interfaceScreenSize = nullptr;
}

void UICamera::UpdateScreen() {
    float s = std::min((virtualHeight - BORDER_HEIGHT) / SCREEN_HEIGHT, (virtualWidth - BORDER_WIDTH) / SCREEN_WIDTH);
    if (screenTransform) screenTransform->transform.localScale = {s, s, 0};
    if (botPanel) botPanel->transform.anchoredPosition = {0, (virtualHeight - SCREEN_HEIGHT * s) * 0.5f};
}
