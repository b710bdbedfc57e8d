#pragma once

#include "engine/Behaviour.h"

class RectTransform;

// The camera's fit done for one interface rectangle: every frame it takes the design size that
// fits the screen's aspect within the limits.
class LimitRectSize : public Behaviour {
public:
    bool landscape = false;
    // 0 fits by width, any other value by height.
    int matchWidthHeight = 0;
    float minWidth = 720, minHeight = 1280, maxWidth = 720, maxHeight = 1560;
    float aspect = 0, minAspect = 0, maxAspect = 0;
    bool matchWidth = true;
    // The size given to the rectangle at the last frame.
    float width = 0, height = 0;
    RectTransform* rectTransform = nullptr;

    void OnActivate() override;
    void OnFrame() override;
};
