/*
 * Relates screen pixels to design units through one scale factor, by which both the canvas size
 * and converted points are divided.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

float Canvas::ScaleFactor() const {
    Vector2 screen = Engine::ScreenSize();
    // A size of zero or less gives 1, which keeps the divisions and logarithms defined.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    float sx = screen.x / referenceResolution.x;
    float sy = screen.y / referenceResolution.y;
    if (matchWidthOrHeight < 0) return std::min(sx, sy);  // expand: the whole design area stays visible
    float logW = std::log2(sx), logH = std::log2(sy);
    // Blended as logarithms: scales of 2 and 0.5 at a match of 0.5 give 1, not 1.25.
    return std::exp2(logW + (logH - logW) * std::clamp(matchWidthOrHeight, 0.f, 1.f));
}

Vector2 Canvas::Size() const {
    Vector2 screen = Engine::ScreenSize();
    float s = ScaleFactor();
    return {screen.x / s, screen.y / s};
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    float s = ScaleFactor();
    Vector2 size = Engine::ScreenSize();
    return {screen.x / s, (size.y - screen.y) / s};
}
