/*
 * Runs an ad from request to display. Starting the manager schedules one delayed request step,
 * which creates the ad objects and starts the video service. A call to show an interstitial or
 * video only records its kind in AddValue and sets Runtimer; the frame step counts down the delay
 * and then displays that kind. The same frame step retries loading while nothing is ready.
 * Rewarded videos skip the delay and report their outcome through the preference store.
 */
#include "app/AdManager.h"

#include "app/Timer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace {

// Holds the outcome of the last rewarded video; a skipped one leaves the earlier value in place.
constexpr const char* REWARD_KEY = "reward";
constexpr int REWARD_WATCHED = 1;
constexpr int REWARD_FAILED = 2;

}  // namespace

void AdManager::OnCreate() {
    SceneManager::MarkPersistent(gameObject);
    InitalizeSDK();
}

void AdManager::OnActivate() {
    // Started again on activation as well: the providers take a second start in their stride.
    SceneManager::MarkPersistent(gameObject);
    InitalizeSDK();
}

void AdManager::OnDestroy() {
    // Another manager may have taken the slot since, and its pointer must survive this one's
    // destruction.
    if (_Instance == this) _Instance = nullptr;
}

void AdManager::InitalizeSDK() {
    // The completion callback is empty because nothing waits for it; the ad requests go by
    // REQUEST_DELAY instead.
    if (sdk) sdk->Initialize([] {});
    else Log::Warn("AdManager", "no ads provider is set; only the video service can show ads");
    // Must come before Requestads, which passes the unit identifiers on when it creates the banner
    // and interstitial.
    CheckForTestAds();
    Timer::Schedule(this, REQUEST_DELAY, [this] { Requestads(); });
}

void AdManager::CheckForTestAds() {
    if (!SdkTestAds || !sdk) return;
    BannerId = sdk->TestBannerUnit();
    InterstitialId = sdk->TestInterstitialUnit();
}

void AdManager::Requestads() {
    // Set here and not at creation, so _Instance stays null until the delayed request has run.
    _Instance = this;
    rewardVideo = sdk ? sdk->RewardedVideo() : nullptr;
    if (AutoLoadBanner && sdk) {
        // Replacing the banner takes the old one off the screen first, so a second start never
        // leaves a stray banner behind.
        bannerViewVar.reset();
        bannerViewVar = sdk->CreateBanner(BannerId, AdBanner::Position::Bottom);
        if (bannerViewVar) {
            bannerViewVar->Load();
            bannerViewVar->Show();
        }
    }
    // Without an interstitial unit there is simply no interstitial; the video service still serves.
    if (!InterstitialId.empty() && sdk) interstitial = sdk->CreateInterstitial(InterstitialId);
    LoadInterstitial();
    if (videoAds) videoAds->Initialize(VideoAdsId, VideoAdsTestMode);
}

void AdManager::LoadInterstitial() {
    if (interstitial) interstitial->Load();
}

bool AdManager::VideoReady() const { return videoAds && videoAds->IsReady(); }

void AdManager::OnFrame() {
    const float t = Time::unscaledDeltaTime;
    // Keeps growing while an ad is ready, so after 60 s with one, the first frame without any
    // retries at once, and later retries come 5 s apart.
    TimeCount += t;
    if (Runtimer) {
        // Totaltime is not restarted by a second request: with a 2 s delay, one made 1.5 s after
        // the first replaces its kind and shows 0.5 s later.
        Totaltime += t;
        if (Totaltime >= GivenDelayAfterCall) {
            Totaltime = 0;
            Runtimer = false;
            CalculateTime(AddValue);
            AddValue = 0;
        }
    }
    const bool interstitialLoaded = interstitial && interstitial->IsLoaded();
    if (TimeCount >= RETRY_INTERVAL) {
        if (!VideoReady() && !interstitialLoaded) {
            LoadInterstitial();
            if (videoAds) videoAds->Initialize(VideoAdsId, VideoAdsTestMode);
            TimeCount = 0;
        }
    }
    // The timers count the frames' time: a still screen's rest ends when one of them is due.
    if (Runtimer) Engine::LookAgainIn(GivenDelayAfterCall - Totaltime);
    // A retry has just set TimeCount to 0, so the next look is then a full 5 s away.
    if (!VideoReady() && !interstitialLoaded) Engine::LookAgainIn(RETRY_INTERVAL - TimeCount);
}

void AdManager::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        SetNoticeActive(true);
        AddValue = 0;
        Runtimer = true;
        return;
    }
    ShowVideoAds();
}

void AdManager::ShowVideoAds() {
    if (!videoAds) return;
    bool ready = videoAds->IsReady();
    if (!ready) {
        // The service may become ready during this call, hence the second check; if it does not,
        // the request is dropped and no notice appears.
        videoAds->Initialize(VideoAdsId, VideoAdsTestMode);
        ready = videoAds->IsReady();
    }
    if (!ready) return;
    SetNoticeActive(true);
    AddValue = 1;
    Runtimer = true;
}

void AdManager::CalculateTime(int n) {
    if (n == 0) DisplaySdkInterstitial();
    else if (n == 1) DisplayVideoInterstitial();
}

void AdManager::DisplaySdkInterstitial() {
    if (interstitial) interstitial->Show();
    SetNoticeActive(false);
}

void AdManager::DisplayVideoInterstitial() {
    if (videoAds) videoAds->Show();
    SetNoticeActive(false);
}

void AdManager::ShowBanner() {
    if (!sdk) return;
    // Released before its successor is created, so the two never exist together.
    bannerViewVar.reset();
    bannerViewVar = sdk->CreateBanner(BannerId, AdBanner::Position::TopLeft);
    if (!bannerViewVar) return;
    bannerViewVar->Load();
    bannerViewVar->Show();
}

void AdManager::HideBanner() { bannerViewVar.reset(); }

void AdManager::ShowRewardedVideo() {
    if (videoAds && videoAds->IsReady()) {
        // The manager outlives any panel it shows (it persists), but a dead one must not be called.
        ObjRef<Behaviour> self(this);
        videoAds->Show(zoneId, [self](VideoAdsService::ShowResult result) {
            // The cast yields null for a null pointer too, so one test covers a manager that is
            // gone.
            if (auto* manager = dynamic_cast<AdManager*>(self.Get())) manager->OnRewardedVideoResult(result);
        });
    } else {
        PrefStore::SetPlainInt(REWARD_KEY, REWARD_FAILED);
    }
}

void AdManager::OnRewardedVideoResult(VideoAdsService::ShowResult result) {
    switch (result) {
        case VideoAdsService::ShowResult::Finished:
            PrefStore::SetPlainInt(REWARD_KEY, REWARD_WATCHED);
            break;
        case VideoAdsService::ShowResult::Failed:
            PrefStore::SetPlainInt(REWARD_KEY, REWARD_FAILED);
            break;
        case VideoAdsService::ShowResult::Skipped:
            break;
    }
}

GameObject* AdManager::WaitingNotice() const {
    return gameObject && gameObject->ChildCount() > 0 ? gameObject->Child(0) : nullptr;
}

void AdManager::SetNoticeActive(bool active) {
    if (GameObject* notice = WaitingNotice()) notice->SetActive(active);
}
