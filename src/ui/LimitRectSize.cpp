/*
 * Computes the rectangle's size in two stages: activation turns the size limits into an aspect
 * range, then each frame clamps the screen's aspect to that range and derives width and height
 * from it.
 */
#include "ui/LimitRectSize.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"

void LimitRectSize::OnActivate() {
    matchWidth = matchWidthHeight == 0;
    rectTransform = &gameObject->transform;
    if (!landscape) {
        // The defaults give 1280 / 720 = 1.78 and 1560 / 720 = 2.17. Later changes to the limits
        // do not move this range.
        minAspect = minHeight / std::max(minWidth, maxWidth);
        maxAspect = maxHeight / std::min(minWidth, maxWidth);
    } else {
        minAspect = minWidth / std::max(minHeight, maxHeight);
        maxAspect = maxWidth / std::min(minHeight, maxHeight);
    }
}

void LimitRectSize::OnFrame() {
    Vector2 screen = Engine::ScreenSize();
    if (screen.x <= 0 || screen.y <= 0 || !rectTransform) return;
    aspect = landscape ? screen.x / screen.y : screen.y / screen.x;
    float a = std::min(std::max(aspect, minAspect), maxAspect);
    float w, h;
    if (!landscape && matchWidth) {
        w = minWidth;
        // A screen wider than the range allows narrows the rectangle: aspect 1.5 gives w = 1.5 *
        // 720 / 1.78 = 607.5 and h = 1080.
        if (aspect < minAspect) w = aspect * minWidth / minAspect;
        h = a * w;
    } else if (!landscape) {
        h = minHeight;
        if (aspect > maxAspect) h = maxAspect * minHeight / aspect;
        w = h / a;
    } else if (matchWidth) {
        w = minWidth;
        if (aspect > maxAspect) w = maxAspect * minWidth / aspect;
        h = w / a;
    } else {
        h = minHeight;
        if (aspect < minAspect) h = aspect * minHeight / minAspect;
        w = a * h;
    }
    width = w;
    height = h;
    rectTransform->SetSize({w, h});
}
