#pragma once

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"

class RectTransform;
class UICamera;

// Sizes its own interface rectangle to the fitted design area of the scene's camera, or to the
// whole screen, and again whenever the fit changes or a new scene brings a new camera.
class CanvasRefiner : public Behaviour {
public:
    // Cover the whole screen rather than the design area.
    bool isFullScreen = false;
    RectTransform* tr = nullptr;

    void OnCreate() override;
    void OnActivate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnScreenSizeChanged();

private:
    void Subscribe();
    void Unsubscribe();
    ObjRef<UICamera> listened;
    int listenId = 0;
    int sceneLoadedId = 0;
};
