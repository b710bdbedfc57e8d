/*
 * Drives the ad manager and its panels frame by frame, from parsing settings to paying out a
 * reward. The fixture installs one manager over two empty scenes, and the tests then request ads,
 * let frames pass and tap the close button as a player would. Waits are worked out from the
 * manager's delay and the panels' countdowns at 60 frames a second, so they follow those values
 * when they change. Outcomes are read from the object tree, the manager's shared instance and the
 * stored reward.
 */
#include "scenes/AdTemplates.h"

#include "app/AdManager.h"
#include "app/AdPanel.h"
#include "engine/Canvas.h"
#include "scenes/HintsKit.h"

namespace {

class AdTemplatesTest : public EngineFixture {
protected:
    AdManager* ads = nullptr;
    void SetUp() override {
        // This override hides the base set-up, so it has to be called, and before the scenes are
        // registered and loaded.
        EngineFixture::SetUp();
        SceneManager::Register(0, "A", [] {});
        SceneManager::Register(1, "B", [] {});
        SceneManager::LoadSceneNow(0);
        ads = AdTemplates::Install();
        Frames(40);
    }
};

}  // namespace

TEST_F(AdTemplatesTest, SettingsFallBackValueByValue) {
    struct Case {
        const char* text;
        float delay;
        bool testAds;
        const char* interstitial;
    };
    // Each bad value falls back alone: a delay of "soon" or -4 becomes 2, and the number 1 does
    // not count as true for a flag.
    const Case cases[] = {
        {R"({"ads": {"GivenDelayAfterCall": 3.5, "SdkTestAds": true, "InterstitialId": "x"}})", 3.5f, true, "x"},
        {R"({"ads": {"GivenDelayAfterCall": "soon", "SdkTestAds": 1, "InterstitialId": ""}})", 2, false, ""},
        {R"({"ads": {"GivenDelayAfterCall": -4}})", 2, false, "brickwell-interstitial"},
        {R"({"storeKey": "k"})", 2, false, "brickwell-interstitial"},
        {"not json", 2, false, "brickwell-interstitial"},
    };
    for (const Case& c : cases) {
        AdTemplates::Settings s = AdTemplates::ParseSettings(c.text);
        EXPECT_FLOAT_EQ(s.givenDelayAfterCall, c.delay) << c.text;
        EXPECT_EQ(s.sdkTestAds, c.testAds) << c.text;
        EXPECT_EQ(s.interstitialId, c.interstitial) << c.text;
    }
}

TEST_F(AdTemplatesTest, OneManagerPersistsWithItsWaitingNoticeFirst) {
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(AdManager::_Instance, ads);
    // Installing again hands back the manager already there instead of making a second.
    EXPECT_EQ(AdTemplates::Install(), ads);
    EXPECT_EQ(ads->WaitingNotice()->name, "WaitingNotice");
    EXPECT_FALSE(ads->WaitingNotice()->ActiveSelf());
    // The change of scene must leave the manager alive, hence the check on the same pointer after
    // it.
    SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_EQ(AdManager::_Instance, ads);
}

TEST_F(AdTemplatesTest, AnEvenLevelAdShowsTheNoticeThenTheClosablePanel) {
    ads->ShowInterstitial();
    Frames(1);
    EXPECT_TRUE(EventSystem::Reachable(ads->WaitingNotice()));
    // A delay of 2 seconds makes 2 * 60 + 2 = 122 frames, the last two being a margin past the
    // moment the notice gives way to the panel.
    Frames(int(ads->GivenDelayAfterCall * 60) + 2);
    EXPECT_FALSE(ads->WaitingNotice()->ActiveSelf());
    GameObject* panel = hintskit::Find("AdInterstitial");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(hintskit::Find("adCloseBtn")->ActiveSelf()) << "not closable during the countdown";
    Frames(int(AdTemplates::INTERSTITIAL_COUNTDOWN * 60) + 2);
    Tap("adCloseBtn");
    Frames(2);
    EXPECT_EQ(hintskit::Find("AdInterstitial"), nullptr);
    // The next request is served again (by the video service until the interstitial reloads).
    ads->ShowInterstitial();
    EXPECT_TRUE(ads->Runtimer);
}

TEST_F(AdTemplatesTest, TheRewardedPanelPaysOnlyWhenWatchedToTheEnd) {
    PrefStore::SetPlainInt("reward", 0);
    ads->ShowRewardedVideo();
    // Sixty frames are one second, short of the full countdown, so closing here must leave the
    // reward at 0.
    Frames(60);
    Tap("adCloseBtn");
    Frames(2);
    EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), 0) << "skipped";
    ads->ShowRewardedVideo();
    // This time the whole countdown runs out before the tap, and the stored reward goes up to 1.
    Frames(int(AdTemplates::REWARDED_COUNTDOWN * 60) + 2);
    Tap("adCloseBtn");
    Frames(2);
    EXPECT_EQ(PrefStore::GetPlainInt("reward", 0), 1);
}

TEST_F(AdTemplatesTest, BuiltIntoThePersistentServicesItServesFromThere) {
    // The fixture has already installed a manager; clearing first means the one checked below is
    // the one Build makes under the services root.
    SceneManager::Clear();
    GameObject* services = Instantiate(
        [](GameObject*) {
            auto* root = GameObject::Create("Services");
            root->transform.Stretch();
            root->AddComponent<Canvas>();
            AdTemplates::Build(root);
            GameObject::Create("ScreenFader", root);
            return root;
        },
        nullptr);
    Frames(40);
    ASSERT_NE(AdManager::_Instance, nullptr);
    EXPECT_EQ(AdManager::_Instance->gameObject->Parent(), services);
    EXPECT_TRUE(SceneManager::IsPersistent(services));
    AdManager::_Instance->ShowInterstitial();
    Frames(int(AdManager::_Instance->GivenDelayAfterCall * 60) + 2);
    // The full path shows that the panel opens beneath the manager inside the persistent services,
    // not loose in a scene.
    EXPECT_NE(hintskit::Find("Services/AdManager/AdInterstitial"), nullptr);
}
