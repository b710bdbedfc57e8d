#pragma once

#include "app/AdBanner.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"

// A banner of the offline ads: a strip of the game's own, placed at the bottom or the top-left
// of the host object's screen while it shows.
class OfflineBanner : public AdBanner {
public:
    OfflineBanner(GameObject* host, Template strip, Position position);
    ~OfflineBanner() override;
    void Load() override { loaded = bool(strip); }
    void Show() override;
    void Hide() override;
    bool IsShowing() const override { return bool(shown); }
    GameObject* Shown() const { return shown.Get(); }

private:
    ObjRef<GameObject> host;
    Template strip;
    Position position;
    ObjRef<GameObject> shown;
    bool loaded = false;
};
