#pragma once

#include <memory>
#include <string>

#include "app/AdBanner.h"
#include "app/AdInterstitial.h"
#include "app/AdRewardedVideo.h"
#include "app/AdsSdk.h"
#include "app/VideoAdsService.h"
#include "engine/Behaviour.h"

// Drives the two ads providers: keeps an interstitial (or a video) ready, shows one a set delay
// after it is asked to behind a waiting notice (the first child of its object), and offers
// banners and rewarded videos. It survives scene loads, and so does a pending request.
class AdManager : public Behaviour {
public:
    // Seconds between two readiness retries while neither provider has an ad.
    static constexpr float RETRY_INTERVAL = 5.0f;
    // Seconds after start-up before the first ads are requested.
    static constexpr float REQUEST_DELAY = 0.5f;

    std::string BannerId;
    bool AutoLoadBanner = false;
    std::unique_ptr<AdBanner> bannerViewVar;
    std::string InterstitialId;
    std::unique_ptr<AdInterstitial> interstitial;
    std::string VideoAdsId;
    std::string zoneId = "rewardedVideo";
    bool VideoAdsTestMode = false;
    bool SdkTestAds = false;
    float GivenDelayAfterCall = 2.0f;
    AdRewardedVideo* rewardVideo = nullptr;
    float TimeCount = 0;
    float Totaltime = 0;
    bool Runtimer = false;
    int AddValue = 0;
    static inline AdManager* _Instance = nullptr;

    // The providers; set before the object's creation step (the scene content does).
    std::shared_ptr<AdsSdk> sdk;
    std::shared_ptr<VideoAdsService> videoAds;

    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Starts the ads provider, switches to its test units when asked, and requests ads shortly after.
    void InitalizeSDK();
    void CheckForTestAds();
    // Creates the banner (when it loads by itself) and the interstitial, loads the interstitial and
    // starts the video service.
    void Requestads();
    void LoadInterstitial();
    // Shows the waiting notice and, after the delay, an interstitial or a video; nothing when
    // neither provider has an ad ready.
    void ShowInterstitial();
    // Shows the ad of the pending request: 0 the interstitial, 1 the video.
    void CalculateTime(int n);
    void DisplaySdkInterstitial();
    void DisplayVideoInterstitial();
    void ShowBanner();
    void HideBanner();
    // The video half of ShowInterstitial alone.
    void ShowVideoAds();
    // Shows a rewarded video; writes "reward" = 2 when none is ready.
    void ShowRewardedVideo();
    void OnRewardedVideoResult(VideoAdsService::ShowResult result);

    // The waiting notice: the first child of the manager's object, or null.
    GameObject* WaitingNotice() const;

private:
    void SetNoticeActive(bool active);
    bool VideoReady() const;
};
