#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/AdBanner.h"
#include "app/AdInterstitial.h"
#include "app/AdRewardedVideo.h"

// The mobile ads provider the advertising manager drives: banners, interstitials and its
// rewarded-video handle, each addressed by an ad unit identifier.
class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // Starts the provider; `onComplete` runs once it is ready (possibly at once).
    virtual void Initialize(std::function<void()> onComplete) = 0;
    // The provider's published test units, used instead of the game's own when test ads are on.
    virtual std::string TestBannerUnit() const = 0;
    virtual std::string TestInterstitialUnit() const = 0;
    // A banner of the standard size for a unit; null when the provider cannot make one.
    virtual std::unique_ptr<AdBanner> CreateBanner(const std::string& unitId, AdBanner::Position position) = 0;
    // An interstitial for a unit; null when the provider cannot make one.
    virtual std::unique_ptr<AdInterstitial> CreateInterstitial(const std::string& unitId) = 0;
    // The provider's rewarded-video singleton; null when it has none.
    virtual AdRewardedVideo* RewardedVideo() = 0;
};
