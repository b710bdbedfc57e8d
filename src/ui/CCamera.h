#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Notice.h"

class Canvas;

// Fits the view to the screen so that the design width (or height) always shows, within limits
// on the screen's aspect, and tells listeners the fitted area. Sits on a canvas root: the canvas
// is the camera, showing `orthographicSize` world units above and below the centre, at
// PIXELS_PER_UNIT canvas pixels per world unit.
class CCamera : public Behaviour {
public:
    // Canvas pixels per world unit.
    static constexpr float PIXELS_PER_UNIT = 100;
    // Canvas pixels across a span of twice `halfExtent` world units (a half-extent's full size).
    static constexpr float FullSpan(float halfExtent) { return halfExtent * (2 * PIXELS_PER_UNIT); }
    // World units of half a span of `pixels` canvas pixels.
    static constexpr float HalfExtent(float pixels) { return pixels / (2 * PIXELS_PER_UNIT); }

    // Editor values: the layout's orientation and the design limits of the visible area, in
    // canvas pixels.
    bool landscape = false;
    float minWidth = 720, minHeight = 1280, maxWidth = 720, maxHeight = 1560;

    // The whole screen in canvas pixels, at the last fit.
    float virtualWidth = 0, virtualHeight = 0;
    // Screen size in device pixels at the last fit.
    int screenWidth = 0, screenHeight = 0;
    // Height over width in portrait, width over height in landscape.
    float aspect = 0;
    // The canvas on the same object, or null when the fit only serves as numbers.
    Canvas* cam = nullptr;
    // Fit by width; true when the design width has no range.
    bool matchWidth = true;
    // Half-extents of the fitted design area, in world units.
    float width = 0, height = 0;
    float minAspect = 0, maxAspect = 0;
    // Half the visible height, in world units.
    float orthographicSize = 0;
    // Raised after every fit.
    Notice<> onScreenSizeChanged;

    void OnCreate() override;
    void OnFrame() override;

    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    // The fitted design area, in canvas pixels.
    Vector2 DesignSize() const { return {FullSpan(width), FullSpan(height)}; }
    // Fits to the current screen and tells the listeners.
    void UpdateCamera();
    void SetUpForPortrait();
    void SetUpForLandscape();
};
