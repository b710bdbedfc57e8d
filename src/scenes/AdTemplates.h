#pragma once

#include <string>

class AdManager;
class GameObject;

// The advertising of the game as it ships: the manager with its waiting notice, driven by the
// offline providers, whose banner strip, full-screen panel and rewarded panel are drawn here.
// The full-screen panel promotes the mode the player is not playing.
class AdTemplates {
public:
    // Seconds before a full-screen panel may be closed, and before a rewarded one is earned.
    static constexpr float INTERSTITIAL_COUNTDOWN = 3.0f;
    static constexpr float REWARDED_COUNTDOWN = 5.0f;
    // Above the toasts (950), below the screen fader (1000), when the manager is a root of its own.
    static constexpr int SORTING_ORDER = 960;

    // The manager's settings: the "ads" object of content/settings.json, each value falling back
    // to the built-in one (with a line on stderr) when absent or of the wrong kind.
    struct Settings {
        std::string bannerId = "brickwell-banner";
        std::string interstitialId = "brickwell-interstitial";
        std::string videoAdsId = "brickwell-video";
        std::string zoneId = "rewardedVideo";
        bool autoLoadBanner = false;
        bool videoAdsTestMode = true;
        bool sdkTestAds = false;
        float givenDelayAfterCall = 2.0f;
    };
    static Settings ReadSettings();
    static Settings ParseSettings(const std::string& settingsText);

    // The manager's object under `parent` (the persistent services), or as a persistent root with
    // its own canvas when `parent` is null. Put it before the screen fader so the fader covers it.
    static GameObject* Build(GameObject* parent);
    // Builds a root manager unless one exists already; returns the manager.
    static AdManager* Install();

    // The parts, as templates.
    static GameObject* WaitingNotice(GameObject* parent);
    static GameObject* BannerStrip(GameObject* parent);
    static GameObject* InterstitialPanel(GameObject* parent);
    static GameObject* RewardedPanel(GameObject* parent);
};
