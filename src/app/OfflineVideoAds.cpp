/*
 * Plays a video ad by building a panel under the host and turning the panel's close event into a
 * result for the caller. While shown refers to a panel, IsReady is false and a second Show reports
 * Failed.
 */
#include "app/OfflineVideoAds.h"

#include "app/AdPanel.h"
#include "engine/Log.h"

OfflineVideoAds::OfflineVideoAds(GameObject* host_, PanelTemplate panel_) : host(host_), panel(std::move(panel_)) {}

void OfflineVideoAds::Initialize(const std::string& gameId, bool /*testMode*/) {
    ++initializeCount;
    // Without a game identifier a real service would refuse to start; so does this one.
    initialized = !gameId.empty();
}

bool OfflineVideoAds::IsReady(const std::string& /*placementId*/) const {
    return initialized && panel && host && !shown;
}

void OfflineVideoAds::Show(const std::string& placementId, ResultCallback onResult) {
    const bool rewarded = !placementId.empty();
    if (!IsReady(placementId)) {
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    GameObject* o = panel(host.Get(), rewarded);
    auto* adPanel = o ? o->GetComponent<AdPanel>() : nullptr;
    // Without an AdPanel nothing would ever report the closing, so the stray object is destroyed
    // and the caller gets its answer now.
    if (!adPanel) {
        Log::Warn("OfflineVideoAds", "the panel template built no ad panel; the video failed");
        if (o) Destroy(o);
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    shown = o;
    // The lambda holds its own copy of onResult, since closing happens after Show has returned.
    adPanel->onClosed = [onResult](bool watchedToEnd) {
        if (onResult) onResult(watchedToEnd ? ShowResult::Finished : ShowResult::Skipped);
    };
}
