#pragma once

#include <string>

#include "app/VideoAdsService.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"

// The video-ads service the game ships with: full-screen and rewarded panels of the game's own
// under a host object. It is ready once started and while none of its panels is showing. A
// rewarded panel reports finished when the player stayed to the end of its countdown, skipped
// when closed earlier, and failed when it cannot be shown at all.
class OfflineVideoAds : public VideoAdsService {
public:
    // Builds a panel; `rewarded` asks for the rewarded kind.
    using PanelTemplate = std::function<GameObject*(GameObject* parent, bool rewarded)>;

    OfflineVideoAds(GameObject* host, PanelTemplate panel);

    void Initialize(const std::string& gameId, bool testMode) override;
    bool IsReady() const override { return IsReady(""); }
    bool IsReady(const std::string& placementId) const override;
    void Show() override { Show("", nullptr); }
    void Show(const std::string& placementId, ResultCallback onResult) override;
    // The panel on screen, or null.
    GameObject* Shown() const { return shown.Get(); }
    int InitializeCount() const { return initializeCount; }

private:
    ObjRef<GameObject> host;
    PanelTemplate panel;
    ObjRef<GameObject> shown;
    bool initialized = false;
    int initializeCount = 0;
};
