/*
 * Tests how the ad manager picks between an interstitial and a video, waits before showing,
 * retries, and records rewards. The first group hands it fakes that count calls and let a test
 * decide what is ready; the second runs it on the offline providers with real panels. Time moves
 * only through Start, Seconds and Frames, so each wait is chosen to fall just before or after a
 * deadline. A last test covers the privacy notice.
 */
#include "app/AdManager.h"

#include <memory>
#include <vector>

#include "app/AdPanel.h"
#include "app/OfflineAdsSdk.h"
#include "app/OfflineVideoAds.h"
#include "app/PrivacyHandler.h"
#include "engine/Button.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace {

// Loading finishes within the Load call, with the result set by loadsReady. A show uses the ad up,
// so IsLoaded stays false until the next load.
struct FakeInterstitial : AdInterstitial {
    bool loadsReady = true;
    bool loaded = false;
    int loads = 0, shows = 0;
    void Load() override {
        ++loads;
        loaded = loadsReady;
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        ++shows;
        loaded = false;
    }
};

// Counts the banners alive through a counter it does not own. The counter has to outlive the
// banner, whose destructor still writes to it.
struct FakeBanner : AdBanner {
    int* live;
    explicit FakeBanner(int* live_) : live(live_) { ++*live; }
    ~FakeBanner() override { --*live; }
    void Load() override {}
    void Show() override {}
    void Hide() override {}
    bool IsShowing() const override { return true; }
};

// Initialize reports back before it returns, so no test has to wait for the SDK itself.
struct FakeSdk : AdsSdk {
    FakeInterstitial* last = nullptr;
    bool interstitialsLoad = true;
    int interstitialsMade = 0;
    int liveBanners = 0;
    void Initialize(std::function<void()> done) override { done(); }
    std::string TestBannerUnit() const override { return "test-banner"; }
    std::string TestInterstitialUnit() const override { return "test-interstitial"; }
    std::unique_ptr<AdBanner> CreateBanner(const std::string&, AdBanner::Position) override {
        return std::make_unique<FakeBanner>(&liveBanners);
    }
    std::unique_ptr<AdInterstitial> CreateInterstitial(const std::string&) override {
        auto made = std::make_unique<FakeInterstitial>();
        // Copied when the ad is made: changing interstitialsLoad later does not affect an ad that
        // already exists, so tests set it before building the manager.
        made->loadsReady = interstitialsLoad;
        // A plain pointer for the test to look through; the ad belongs to the caller and `last`
        // dangles once the caller drops it.
        last = made.get();
        ++interstitialsMade;
        return made;
    }
    AdRewardedVideo* RewardedVideo() override { return nullptr; }
};

// A video service whose readiness the test sets directly, or has switched on by the next
// Initialize through readyAfterInit. It never becomes unready by itself, not even after a show.
struct FakeVideo : VideoAdsService {
    bool ready = false;
    bool readyAfterInit = false;
    int inits = 0, defaultShows = 0;
    std::vector<std::string> placements;
    ResultCallback pending;
    void Initialize(const std::string&, bool) override {
        ++inits;
        if (readyAfterInit) ready = true;
    }
    bool IsReady() const override { return ready; }
    bool IsReady(const std::string&) const override { return ready; }
    void Show() override { ++defaultShows; }
    void Show(const std::string& placement, ResultCallback onResult) override {
        placements.push_back(placement);
        // Held back instead of called, so that the test chooses the outcome and the moment.
        pending = std::move(onResult);
    }
};

class AdManagerTest : public EngineFixture {
protected:
    // Shared with the manager, so a test can still change the fakes and read their counters after
    // handing them over.
    std::shared_ptr<FakeSdk> sdk = std::make_shared<FakeSdk>();
    std::shared_ptr<FakeVideo> video = std::make_shared<FakeVideo>();

    // The manager with its waiting notice as first child, started as a scene would start it.
    AdManager* MakeManager(const std::string& interstitialId = "unit-i", float delay = 2) {
        return Instantiate<AdManager>(
            [&](GameObject* parent) {
                auto* o = GameObject::Create("AdManager", parent);
                GameObject::Create("Waiting", o)->SetActive(false);
                auto* m = o->AddComponent<AdManager>();
                m->InterstitialId = interstitialId;
                m->VideoAdsId = "game";
                m->GivenDelayAfterCall = delay;
                m->sdk = sdk;
                m->videoAds = video;
                return o;
            },
            nullptr);
    }
    // Lets the start-up requests (0.5 s after creation and activation) run.
    void Start() { Frames(40); }
    // Counts 60 frames to the second. The added half rounds to the nearest frame, as a product
    // like 1.9 * 60 may come out just under 114 and would be cut to 113.
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
};

}  // namespace

TEST_F(AdManagerTest, LoadedInterstitialShowsTheNoticeAtOnceAndTheAdAfterTheDelay) {
    AdManager* m = MakeManager();
    Start();
    ASSERT_TRUE(sdk->last && sdk->last->IsLoaded());
    // Kept in a local so that the counts below come from this very ad, even if another is made
    // later.
    FakeInterstitial* ad = sdk->last;

    m->ShowInterstitial();
    EXPECT_TRUE(m->WaitingNotice()->ActiveSelf());
    EXPECT_TRUE(m->Runtimer);
    // The value is 0 while an interstitial is due and 1 while a video is.
    EXPECT_EQ(m->AddValue, 0);

    // The delay is 2 s: at 1.9 s nothing may have shown yet, at 2.1 s the ad must have.
    Seconds(1.9f);
    EXPECT_EQ(ad->shows, 0);
    EXPECT_TRUE(m->WaitingNotice()->ActiveSelf());
    Seconds(0.2f);
    EXPECT_EQ(ad->shows, 1);
    EXPECT_FALSE(m->WaitingNotice()->ActiveSelf());
    EXPECT_FALSE(m->Runtimer);
    EXPECT_EQ(video->defaultShows, 0);
}

TEST_F(AdManagerTest, WithNothingReadyARequestIsDroppedAfterOneMoreTryOfTheVideoService) {
    sdk->interstitialsLoad = false;
    AdManager* m = MakeManager();
    Start();
    // Start-up may already have initialized the service, so only the increase is checked.
    const int initsBefore = video->inits;
    m->ShowInterstitial();
    EXPECT_FALSE(m->Runtimer);
    EXPECT_FALSE(m->WaitingNotice()->ActiveSelf());
    EXPECT_EQ(video->inits, initsBefore + 1);
    // Longer than the 2 s delay, so a show that had been scheduled after all would be counted by
    // now.
    Seconds(3);
    EXPECT_EQ(sdk->last->shows, 0);
    EXPECT_EQ(video->defaultShows, 0);
}

TEST_F(AdManagerTest, AVideoReadyAfterTheRetryIsShownInstead) {
    sdk->interstitialsLoad = false;
    AdManager* m = MakeManager();
    Start();
    // Set only after the start-up, so that the service is still unready when the request comes and
    // the retry inside ShowInterstitial is what makes it ready.
    video->readyAfterInit = true;
    m->ShowInterstitial();
    EXPECT_TRUE(m->Runtimer);
    EXPECT_EQ(m->AddValue, 1);
    Seconds(2.1f);
    EXPECT_EQ(video->defaultShows, 1);
    EXPECT_FALSE(m->WaitingNotice()->ActiveSelf());
    EXPECT_EQ(m->AddValue, 0);
}

TEST_F(AdManagerTest, BothUnreadyReloadsEveryFiveSecondsAndAReadyVideoStopsTheReloads) {
    sdk->interstitialsLoad = false;
    MakeManager();
    Start();
    FakeInterstitial* ad = sdk->last;
    // Baselines taken after the start-up, whose own loads must not count as reloads.
    const int loads = ad->loads, inits = video->inits;
    Seconds(4.2f);  // 4.9 s since the start
    EXPECT_EQ(ad->loads, loads);
    // Start took 40 frames, about 0.67 s, so this wait ends near 5.17 s, just past the first
    // reload. The next 5 s reach about 10.17 s and take in exactly one more.
    Seconds(0.3f);
    EXPECT_EQ(ad->loads, loads + 1);
    EXPECT_EQ(video->inits, inits + 1);
    Seconds(5);
    EXPECT_EQ(ad->loads, loads + 2);
    EXPECT_EQ(video->inits, inits + 2);

    video->ready = true;
    // Long enough for two more reloads at the five-second pace, had the ready video not stopped
    // them.
    Seconds(12);
    EXPECT_EQ(ad->loads, loads + 2);
    EXPECT_EQ(video->inits, inits + 2);
}

TEST_F(AdManagerTest, WithoutAnInterstitialUnitThereIsNoInterstitialAndTheVideoServes) {
    AdManager* m = MakeManager("");
    Start();
    EXPECT_EQ(m->interstitial, nullptr);
    EXPECT_EQ(sdk->interstitialsMade, 0);
    Seconds(6);  // the reload poll runs without an interstitial
    video->ready = true;
    m->ShowInterstitial();
    EXPECT_EQ(m->AddValue, 1);
    Seconds(2.1f);
    EXPECT_EQ(video->defaultShows, 1);
}

// The count of live banners is what catches a leak here: a banner made by the second start without
// destroying the first would leave it at 2.
TEST_F(AdManagerTest, TestAdsSwapInTheProviderUnitsAndASecondStartLeavesOneBanner) {
    AdManager* m = Instantiate<AdManager>(
        [&](GameObject* parent) {
            auto* o = GameObject::Create("AdManager", parent);
            auto* manager = o->AddComponent<AdManager>();
            manager->SdkTestAds = true;
            manager->AutoLoadBanner = true;
            manager->BannerId = "mine-b";
            manager->InterstitialId = "mine-i";
            manager->sdk = sdk;
            return o;
        },
        nullptr);
    Start();
    EXPECT_EQ(m->BannerId, "test-banner");
    EXPECT_EQ(m->InterstitialId, "test-interstitial");
    // Started on creation and again on activation: the first banner must not linger.
    EXPECT_EQ(sdk->liveBanners, 1);
    // Showing may reuse the banner or replace it; either way just one may be alive afterwards.
    m->ShowBanner();
    EXPECT_EQ(sdk->liveBanners, 1);
    m->HideBanner();
    EXPECT_EQ(sdk->liveBanners, 0);
}

TEST_F(AdManagerTest, APendingRequestSurvivesASceneLoad) {
    SceneManager::Register(0, "A", [] {});
    SceneManager::Register(1, "B", [] {});
    SceneManager::LoadSceneNow(0);
    AdManager* m = MakeManager();
    Start();
    FakeInterstitial* ad = sdk->last;
    m->ShowInterstitial();
    // The scene changes halfway through the 2 s delay. With the 1.2 s that follow, 2.2 s have
    // passed since the request, so the ad must have been shown once by then.
    Seconds(1);
    SceneManager::LoadScene(1);
    Seconds(1.2f);
    EXPECT_EQ(AdManager::_Instance, m);
    EXPECT_EQ(ad->shows, 1);
}

TEST_F(AdManagerTest, RewardedVideoWritesTheOutcome) {
    AdManager* m = MakeManager();
    Start();
    m->ShowRewardedVideo();
    // The stored outcome is 1 for a finished video and 2 for a failed or unavailable one; a
    // skipped video leaves the value alone.
    EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), 2) << "no video ready";

    struct Case {
        VideoAdsService::ShowResult result;
        int before, after;
    };
    // The skipped case starts from 7, which neither of the other outcomes writes, so finding it
    // again proves that nothing was stored.
    const Case cases[] = {
        {VideoAdsService::ShowResult::Finished, 0, 1},
        {VideoAdsService::ShowResult::Failed, 0, 2},
        {VideoAdsService::ShowResult::Skipped, 7, 7},
    };
    video->ready = true;
    for (const Case& c : cases) {
        PrefStore::SetPlainInt("reward", c.before);
        m->ShowRewardedVideo();
        ASSERT_TRUE(video->pending);
        EXPECT_EQ(video->placements.back(), "rewardedVideo");
        // Plays the part of the service reporting how the video ended.
        video->pending(c.result);
        EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), c.after);
    }
}

// The offline providers end to end: the panels they show, their countdown and their outcomes.
class OfflineAdsTest : public AdManagerTest {
protected:
    // Builds a minimal panel with the parts the tests use. The countdowns of 5 s and 3 s set how
    // long the tests below have to wait.
    static GameObject* Panel(GameObject* parent, bool rewarded) {
        auto* o = GameObject::Create(rewarded ? "Rewarded" : "Interstitial", parent);
        auto* close = GameObject::Create("Close", o);
        close->AddComponent<Button>();
        auto* panel = o->AddComponent<AdPanel>();
        panel->rewarded = rewarded;
        panel->countdown = rewarded ? 5 : 3;
        panel->closeButton = close;
        return o;
    }
    AdManager* MakeOffline() {
        return Instantiate<AdManager>(
            [](GameObject* parent) {
                auto* o = GameObject::Create("AdManager", parent);
                GameObject::Create("Waiting", o)->SetActive(false);
                auto* m = o->AddComponent<AdManager>();
                m->InterstitialId = "unit-i";
                m->VideoAdsId = "game";
                // This factory only builds the panel, while the one for the video service
                // instantiates it under the given parent itself.
                m->sdk = std::make_shared<OfflineAdsSdk>(
                    o, nullptr, [](GameObject* p) { return Panel(p, false); });
                m->videoAds = std::make_shared<OfflineVideoAds>(o, [](GameObject* p, bool rewarded) {
                    return Instantiate([rewarded](GameObject* q) { return Panel(q, rewarded); }, p);
                });
                return o;
            },
            nullptr);
    }
};

TEST_F(OfflineAdsTest, TheInterstitialPanelClosesOnlyAfterItsCountdown) {
    AdManager* m = MakeOffline();
    Start();
    m->ShowInterstitial();
    // The delay is not set in MakeOffline, so the test relies on the manager's default being
    // shorter than this wait.
    Seconds(2.1f);
    GameObject* panel = m->gameObject->FindChild("Interstitial");
    ASSERT_NE(panel, nullptr);
    auto* ad = panel->GetComponent<AdPanel>();
    EXPECT_FALSE(ad->closeButton->ActiveSelf());
    ad->Close();
    EXPECT_FALSE(panel->IsDestroyed()) << "closed before the countdown";
    // The panel's whole countdown, on top of the time it had already been up.
    Seconds(3);
    EXPECT_TRUE(ad->closeButton->ActiveSelf());
    ad->Close();
    // The panel need not be gone as soon as Close returns, so a frame passes before the lookup.
    Frames(1);
    EXPECT_EQ(m->gameObject->FindChild("Interstitial"), nullptr);
}

TEST_F(OfflineAdsTest, TheRewardedPanelFinishesWhenWatchedAndIsSkippedWhenClosedEarly) {
    AdManager* m = MakeOffline();
    Start();
    // Starting from 0 shows both outcomes: closing early must leave it, watching to the end must
    // turn it into 1.
    PrefStore::SetPlainInt("reward", 0);
    m->ShowRewardedVideo();
    auto* ad = m->gameObject->FindChild("Rewarded")->GetComponent<AdPanel>();
    EXPECT_TRUE(ad->closeButton->ActiveSelf()) << "a rewarded panel may be skipped at once";
    Seconds(1);
    ad->Close();
    Frames(1);
    EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), 0);

    m->ShowRewardedVideo();
    // Looked up again, because the earlier pointer belongs to the panel that was closed.
    ad = m->gameObject->FindChild("Rewarded")->GetComponent<AdPanel>();
    // Just past the 5 s countdown, so closing now counts as having watched the video.
    Seconds(5.1f);
    ad->Close();
    EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), 1);
}

class PrivacyHandlerTest : public EngineFixture {};

TEST_F(PrivacyHandlerTest, NoticeShowsOnTheFirstLaunchOnly) {
    // Imitates one run of the game: builds the handler with a hidden notice, notes whether it came
    // up and destroys everything. Only the stored preference carries over to the next call.
    auto launch = [] {
        GameObject* notice = nullptr;
        Instantiate(
            [&notice](GameObject* parent) {
                auto* o = GameObject::Create("Privacy", parent);
                notice = GameObject::Create("Notice", o);
                notice->SetActive(false);
                o->AddComponent<PrivacyHandler>()->PrivacyPolicy = notice;
                return o;
            },
            nullptr);
        // Read before the parent is destroyed, since the notice goes with it.
        const bool shown = notice->ActiveSelf();
        DestroyImmediate(notice->Parent());
        return shown;
    };
    EXPECT_TRUE(launch());
    EXPECT_EQ(PrefStore::GetPlainInt("Privacy", 0), 1) << "written before the player confirms";
    // Closed without confirming: the next launch still does not ask again.
    EXPECT_FALSE(launch());
    // Clearing the mark brings the notice back, so the stored value alone decides.
    PrefStore::SetPlainInt("Privacy", 0);
    EXPECT_TRUE(launch());
}
