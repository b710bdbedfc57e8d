#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"

class RectTransform;
class UICamera;

// Sizes a set of interface rectangles to the fitted design area and another set to the whole
// screen, whenever the scene's camera fits anew.
class RefineCanvas : public Behaviour {
public:
    std::vector<RectTransform*> canvases;
    std::vector<RectTransform*> screensizeCanvases;

    void OnActivate() override;
    void OnDestroy() override;
    void OnScreenSizeChanged();

private:
    ObjRef<UICamera> listened;
    int listenId = 0;
};
