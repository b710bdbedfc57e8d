#include "ui/CCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {
// Clamps without the precondition of std::clamp: editor limits that cross give the upper one.
float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

void CCamera::OnCreate() {
    cam = gameObject->GetComponent<Canvas>();
    matchWidth = minWidth == maxWidth;
    if (!landscape) {
        minAspect = minHeight / std::max(minWidth, maxWidth);
        maxAspect = maxHeight / std::min(minWidth, maxWidth);
    } else {
        // The narrowest width over the tallest height and the widest over the lowest: the other
        // pairing would give limits that cross as soon as the design height has a range.
        minAspect = minWidth / std::max(minHeight, maxHeight);
        maxAspect = maxWidth / std::min(minHeight, maxHeight);
    }
    UpdateCamera();
}

void CCamera::OnFrame() {
    Vector2 screen = Engine::ScreenSize();
    if (int(screen.x) != screenWidth || int(screen.y) != screenHeight) UpdateCamera();
}

void CCamera::UpdateCamera() {
    Vector2 screen = Engine::ScreenSize();
    screenWidth = int(screen.x);
    screenHeight = int(screen.y);
    // A zero-sized window (minimised) keeps the last fit rather than dividing by zero.
    if (screenWidth <= 0 || screenHeight <= 0) return;
    if (!landscape) {
        aspect = screen.y / screen.x;
        SetUpForPortrait();
    } else {
        aspect = screen.x / screen.y;
        SetUpForLandscape();
    }
    virtualHeight = FullSpan(orthographicSize);
    virtualWidth = landscape ? virtualHeight * aspect : virtualHeight / aspect;
    if (cam) {
        // The canvas matches the visible height, so its rectangle is the whole screen in canvas pixels.
        cam->matchWidthOrHeight = 1;
        cam->referenceResolution = {virtualWidth, virtualHeight};
    }
    onScreenSizeChanged.RaiseIfListened();
}

void CCamera::SetUpForPortrait() {
    float a = Clamp(aspect, minAspect, maxAspect);
    if (matchWidth) {
        width = HalfExtent(minWidth);
        height = a * width;
    } else {
        height = HalfExtent(minHeight);
        width = height / a;
    }
    // A screen taller than the limit keeps the full design width and shows more height.
    orthographicSize = aspect < maxAspect ? height : aspect * width;
}

void CCamera::SetUpForLandscape() {
    float a = Clamp(aspect, minAspect, maxAspect);
    if (matchWidth) {
        width = HalfExtent(minWidth);
        height = width / a;
    } else {
        height = HalfExtent(minHeight);
        width = a * height;
    }
    orthographicSize = aspect < minAspect ? width / aspect : height;
}
