#pragma once

#include "app/AdInterstitial.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"

// An interstitial of the offline ads: a panel of the game's own, loaded at once from its template
// and shown over everything under the host object.
class OfflineInterstitial : public AdInterstitial {
public:
    OfflineInterstitial(GameObject* host, Template panel);
    void Load() override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;
    // The panel on screen, or null.
    GameObject* Shown() const { return shown.Get(); }

private:
    ObjRef<GameObject> host;
    Template panel;
    ObjRef<GameObject> shown;
    bool loaded = false;
};
