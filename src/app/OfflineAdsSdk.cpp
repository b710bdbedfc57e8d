/*
 * Hands out banners and interstitials built from two templates under one host. Initialize has
 * nothing to wait for, so it calls onComplete before returning.
 */
#include "app/OfflineAdsSdk.h"

#include "app/OfflineBanner.h"
#include "app/OfflineInterstitial.h"

OfflineAdsSdk::OfflineAdsSdk(GameObject* host_, Template bannerStrip_, Template interstitialPanel_)
    : host(host_), bannerStrip(std::move(bannerStrip_)), interstitialPanel(std::move(interstitialPanel_)) {}

void OfflineAdsSdk::Initialize(std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

std::unique_ptr<AdBanner> OfflineAdsSdk::CreateBanner(const std::string& unitId, AdBanner::Position position) {
    // A null result means an empty identifier or an unset template, so callers must check it
    // before use.
    if (unitId.empty() || !bannerStrip) return nullptr;
    return std::make_unique<OfflineBanner>(host.Get(), bannerStrip, position);
}

std::unique_ptr<AdInterstitial> OfflineAdsSdk::CreateInterstitial(const std::string& unitId) {
    if (unitId.empty() || !interstitialPanel) return nullptr;
    return std::make_unique<OfflineInterstitial>(host.Get(), interstitialPanel);
}
