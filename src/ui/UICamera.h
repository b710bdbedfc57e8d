#pragma once

#include <functional>

#include "ui/CCamera.h"

class GameObject;

// The scene's main fitting camera. Besides the fit, it scales the playing screen to the room the
// panels around it leave, and centres the bottom panel in the space below it.
class UICamera : public CCamera {
public:
    static inline UICamera* instance = nullptr;
    // The playing screen, designed as 580 x 866 canvas pixels; null in scenes without one.
    GameObject* screenTransform = nullptr;
    // The panel under the playing screen; null in scenes without one.
    GameObject* botPanel = nullptr;

    // Design size of the playing screen and the room kept around it for the panels.
    static constexpr float SCREEN_WIDTH = 580, SCREEN_HEIGHT = 866;
    static constexpr float BORDER_WIDTH = 40, BORDER_HEIGHT = 290;

    // The scene's own arrangement of its screen, or null. Run at the start of every UpdateScreen
    // with whether the screen is taller than the design allows (more height shows than
    // `maxHeight`); when it answers true it has placed the playing screen and the bottom panel
    // itself, and the usual fit leaves them alone.
    std::function<bool(bool tall)> arrange;

    void OnCreate() override;
    void OnDestroy() override;
    // Scales the playing screen and places the bottom panel; run when the camera is made and
    // after every fit.
    void UpdateScreen();
    // Whether the fit shows more height than the design's tallest shape.
    bool TallerThanDesign() const;
};
