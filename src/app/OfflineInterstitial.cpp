#include "app/OfflineInterstitial.h"

#include "engine/Log.h"

OfflineInterstitial::OfflineInterstitial(GameObject* host_, Template panel_)
    : host(host_), panel(std::move(panel_)) {}

void OfflineInterstitial::Load() {
    // Everything it shows is drawn by the game, so loading cannot fail while there is a template
    // and a place to show it.
    loaded = panel && host;
}

void OfflineInterstitial::Show() {
    if (!loaded) return;
    // One show per load, as with any full-screen ad.
    loaded = false;
    if (shown) return;
    shown = Instantiate(panel, host.Get());
    if (!shown) Log::Warn("OfflineInterstitial", "the panel template built nothing");
}
