#pragma once

#include "engine/Behaviour.h"
#include "engine/LifeToken.h"

class GameObject;
class UICamera;

// Masks over the parts of the screen outside the fitted design area: a pair at the sides when the
// screen is wider than the design, a pair above and below when it is taller. Each mask is anchored
// at the design area's edge and reaches outward.
class Cover : public Behaviour {
public:
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* above = nullptr;
    GameObject* below = nullptr;

    // How far a mask reaches when it is already wide enough: well past any screen edge.
    static constexpr float PORTRAIT_SIDE = 800, PORTRAIT_TOP = 400;
    static constexpr float LANDSCAPE_SIDE = 400, LANDSCAPE_TOP = 800;

    void OnActivate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Shows the masks the current fit needs and sizes them.
    void UpdateCover();

private:
    void Subscribe();
    void Unsubscribe();
    ObjRef<UICamera> listened;
    int listenId = 0;
    int sceneLoadedId = 0;
};
