#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Notice.h"

// Attachment points for an outside integration. Nothing in the game listens; every scene
// controller announces its scene here when it becomes active.
class JobWorker : public Behaviour {
public:
    // Raised with the scene's name when a scene controller becomes active.
    Notice<std::string> onEnterScene;
    // Raised by an outside integration's store link, daily gift and banner and interstitial requests.
    Notice<> onLink2Store;
    Notice<> onDailyGiftReceived;
    Notice<> onShowBanner;
    Notice<> onCloseBanner;
    Notice<> onShowFixedBanner;
    Notice<> onShowInterstitial;
    static inline JobWorker* instance = nullptr;

    // Placeholders for a leaderboard and a currency balance; empty in this game.
    void ReportScore(int score);
    void ShowLeaderboard();
    void OnBallanceIncreased(int value);

    void OnCreate() override;
    void OnDestroy() override;
};
