#include "scenes/GameFeedback.h"

#include <cmath>
#include <string>

#include "app/Sound.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/MainController.h"
#include "progress/GameMode.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"

namespace {

constexpr Color WARNING_RED = Color::Hex(0xFF4D5E);
// The clock swells by this much at the top of each pulse, twice a second.
constexpr float PULSE = 0.14f;
constexpr float PULSES_PER_SECOND = 2;
// The banner pops in over this long and fades over the last third of its time.
constexpr float BANNER_POP = 0.18f;

class ClockWarning : public Behaviour {
public:
    MainController* mc = nullptr;
    Text* timer = nullptr;
    Color normal;
    void OnCreate() override { normal = timer->color; }
    void OnFrame() override {
        bool warn = mc->gameMode == GameMode::CHALLENGE_MODE && mc->gameState != MainController::GAMESTATE::ENDGAME &&
                    mc->remainTime <= GameFeedback::CLOCK_WARNING && (mc->passTime > 0 || mc->timeUp);
        timer->color = warn ? WARNING_RED : normal;
        float scale = 1;
        if (warn && mc->IsPlaying()) {
            scale = 1 + PULSE * std::fabs(std::sin(float(M_PI) * PULSES_PER_SECOND * mc->remainTime));
            Engine::StayAwake();
        }
        timer->gameObject->transform.localScale = {scale, scale, 1};
    }
};

class LevelWatch : public Behaviour {
public:
    MainController* mc = nullptr;
    GameObject* banner = nullptr;
    Text* number = nullptr;
    Text* goalText = nullptr;
    int shownDiff = -1;
    float bannerLeft = 0;
    void OnFrame() override {
        if (mc->gameMode != GameMode::CLASSIC_MODE) return;
        goalText->text = std::to_string(mc->goal) + "/" + std::to_string(mc->levelGoal);
        if (shownDiff >= 0 && mc->currDiff > shownDiff) {
            number->text = "LEVEL " + std::to_string(mc->currDiff);
            bannerLeft = GameFeedback::BANNER_TIME;
            banner->SetActive(true);
            if (Sound::instance) Sound::instance->Play(Sound::Others::Star3, 1);
        }
        shownDiff = mc->currDiff;
        if (bannerLeft <= 0) return;
        bannerLeft -= Time::deltaTime;
        Engine::StayAwake();
        float age = GameFeedback::BANNER_TIME - bannerLeft;
        float pop = std::fmin(1.f, age / BANNER_POP);
        float scale = 0.6f + 0.4f * pop + 0.08f * std::sin(float(M_PI) * pop);
        banner->transform.localScale = {scale, scale, 1};
        banner->GetComponent<CanvasGroup>()->alpha =
            std::fmin(1.f, bannerLeft / (GameFeedback::BANNER_TIME / 3));
        if (bannerLeft <= 0) banner->SetActive(false);
    }
};

class ResultHeadline : public Behaviour {
public:
    MainController* mc = nullptr;
    Text* failedTitle = nullptr;
    Text* line = nullptr;
    // The panel shows before it writes the records: its own words come first, and a new best or
    // an opened world written afterwards takes the line.
    void OnEnable() override {
        bool classic = mc->gameMode == GameMode::CLASSIC_MODE;
        failedTitle->text = !classic && mc->timeUp ? "TIME'S UP" : "GAME OVER";
        if (classic)
            line->text = "WELL PLAYED";
        else if (mc->timeUp)
            line->text = "THE CLOCK RAN OUT";
        else
            line->text = "WELL PLAYED";
    }
};

}  // namespace

void GameFeedback::WatchClock(MainController& mc, Text* timer) {
    if (!timer) return;
    auto* watch = timer->gameObject->Parent()->AddComponent<ClockWarning>();
    watch->mc = &mc;
    watch->timer = timer;
    watch->normal = timer->color;
}

void GameFeedback::WatchLevel(MainController& mc, GameObject* well, GameObject* bar) {
    using namespace MenuKit;
    GameObject* banner = Node("levelUpBanner", well, {0.5f, 0.5f}, {0, 120}, {320, 120});
    banner->transform.pivot = {0.5f, 0.5f};
    banner->AddComponent<CanvasGroup>();
    Picture(banner, GameArt::Panel(2), Color::White(), true);
    Label(banner, "Caption", "LEVEL UP!", 24, Color(1, 1, 1, 0.9f), {0.5f, 1}, {0, -12}, {300, 30});
    Text* number = Label(banner, "Level", "LEVEL 1", 46, GOLD, {0.5f, 0}, {0, 14}, {300, 60});
    banner->SetActive(false);
    Text* goalText = Label(bar, "goalTxt", "0/0", 22, VALUE, {0.5f, 0.5f}, {0, 1}, {120, 34});
    auto* watch = well->AddComponent<LevelWatch>();
    watch->mc = &mc;
    watch->banner = banner;
    watch->number = number;
    watch->goalText = goalText;
}

void GameFeedback::WatchResult(MainController& mc, GameObject* panel, Text* failedTitle, Text* line) {
    auto* headline = panel->AddComponent<ResultHeadline>();
    headline->mc = &mc;
    headline->failedTitle = failedTitle;
    headline->line = line;
}
