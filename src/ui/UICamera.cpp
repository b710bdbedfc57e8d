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

bool UICamera::TallerThanDesign() const {
    // Half a canvas pixel of slack: a screen of exactly the tallest shape stays the design's.
    return !landscape && virtualHeight > maxHeight + 0.5f;
}

void UICamera::UpdateScreen() {
    if (arrange && arrange(TallerThanDesign())) return;
    float s = std::min((virtualHeight - BORDER_HEIGHT) / SCREEN_HEIGHT, (virtualWidth - BORDER_WIDTH) / SCREEN_WIDTH);
    if (screenTransform) screenTransform->transform.localScale = {s, s, 0};
    if (botPanel) botPanel->transform.anchoredPosition = {0, (virtualHeight - SCREEN_HEIGHT * s) * 0.5f};
}
