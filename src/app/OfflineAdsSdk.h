#pragma once

#include "app/AdsSdk.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"

// The ads provider the game ships with: no network, no outside service. Its banner and
// interstitial are panels of the game's own, built from templates under a host object.
class OfflineAdsSdk : public AdsSdk {
public:
    static constexpr const char* TEST_BANNER_UNIT = "offline-test-banner";
    static constexpr const char* TEST_INTERSTITIAL_UNIT = "offline-test-interstitial";

    OfflineAdsSdk(GameObject* host, Template bannerStrip, Template interstitialPanel);

    void Initialize(std::function<void()> onComplete) override;
    std::string TestBannerUnit() const override { return TEST_BANNER_UNIT; }
    std::string TestInterstitialUnit() const override { return TEST_INTERSTITIAL_UNIT; }
    // Any unit identifier serves: there is one offline strip and one offline panel.
    std::unique_ptr<AdBanner> CreateBanner(const std::string& unitId, AdBanner::Position position) override;
    std::unique_ptr<AdInterstitial> CreateInterstitial(const std::string& unitId) override;
    // The offline ads have no rewarded video of this kind; rewarded ones go through the video service.
    AdRewardedVideo* RewardedVideo() override { return nullptr; }

private:
    ObjRef<GameObject> host;
    Template bannerStrip;
    Template interstitialPanel;
};
