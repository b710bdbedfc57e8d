#include "scenes/GameFeedback.h"

#include <cmath>
#include <string>

#include "app/Sound.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/StepClock.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/MainController.h"
#include "progress/EndGamePanel.h"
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
    int shownDiff = -1, shownGoal = -1, shownLevelGoal = -1;
    // The banner's time left, shown at whole steps (its text pops through a few known sizes).
    StepClock bannerLeft;
    void OnFrame() override {
        if (mc->gameMode != GameMode::CLASSIC_MODE) return;
        if (mc->goal != shownGoal || mc->levelGoal != shownLevelGoal) {
            shownGoal = mc->goal;
            shownLevelGoal = mc->levelGoal;
            goalText->text = std::to_string(mc->goal) + "/" + std::to_string(mc->levelGoal);
        }
        if (shownDiff >= 0 && mc->currDiff > shownDiff) {
            number->text = "SPEED " + std::to_string(mc->currDiff);
            bannerLeft.Set(GameFeedback::BANNER_TIME);
            banner->SetActive(true);
            if (Sound::instance) Sound::instance->Play(Sound::Others::Star3, 1);
        }
        shownDiff = mc->currDiff;
        if (bannerLeft.Real() <= 0) return;
        const float left = bannerLeft.Advance(-Time::deltaTime);
        Engine::StayAwake();
        float age = GameFeedback::BANNER_TIME - left;
        float pop = std::fmin(1.f, age / BANNER_POP);
        float scale = 0.6f + 0.4f * pop + 0.08f * std::sin(float(M_PI) * pop);
        banner->transform.localScale = {scale, scale, 1};
        banner->GetComponent<CanvasGroup>()->alpha = std::fmin(1.f, left / (GameFeedback::BANNER_TIME / 3));
        if (bannerLeft.Real() <= 0) banner->SetActive(false);
    }
};

// The points of a clear rise from its rows and fade; a four-row clear shakes the well for a moment.
class ClearWatch : public Behaviour {
public:
    MainController* mc = nullptr;
    GameObject* well = nullptr;
    GameObject* board = nullptr;
    GameObject* points = nullptr;
    Text* pointsText = nullptr;
    int seenClears = 0;
    // The points' time left, shown at whole steps (they pop through a few known sizes).
    StepClock pointsLeft;
    float shakeLeft = 0;
    // Where the well rests, and how far the shake has moved it from there.
    Vector2 pointsFrom, wellHome, shakeOffset;
    void OnFrame() override {
        if (mc->clearCount != seenClears) {
            seenClears = mc->clearCount;
            ShowPoints();
        }
        if (pointsLeft.Real() > 0) {
            const float left = pointsLeft.Advance(-Time::deltaTime);
            Engine::StayAwake();
            float t = 1 - std::fmax(0.f, left) / GameFeedback::POINTS_TIME;
            // Quick to rise, slow to settle, and gone in the last third.
            float rise = 1 - (1 - t) * (1 - t);
            points->transform.anchoredPosition = {pointsFrom.x, pointsFrom.y + GameFeedback::POINTS_RISE * rise};
            points->GetComponent<CanvasGroup>()->alpha = std::fmin(1.f, 3 * (1 - t));
            float pop = std::fmin(1.f, t / 0.15f);
            float scale = 0.7f + 0.3f * pop;
            points->transform.localScale = {scale, scale, 1};
            if (pointsLeft.Real() <= 0) points->SetActive(false);
        }
        if (shakeLeft > 0) {
            shakeLeft -= Time::deltaTime;
            Engine::StayAwake();
            float left = std::fmax(0.f, shakeLeft) / GameFeedback::SHAKE_TIME;
            // A few fast swings that die away, more across than up and down.
            float phase = (GameFeedback::SHAKE_TIME - shakeLeft) * 2 * float(M_PI) * 18;
            float reach = GameFeedback::SHAKE_REACH * left;
            // A refit in the middle (a window resized, a phone turned) places the well anew:
            // that place is its rest from then on.
            Vector2& at = well->transform.anchoredPosition;
            const Vector2 shaken = wellHome + shakeOffset;
            if (at.x != shaken.x || at.y != shaken.y) wellHome = at;
            shakeOffset = shakeLeft > 0 ? Vector2{reach * std::sin(phase), 0.4f * reach * std::cos(phase * 1.3f)}
                                        : Vector2{0, 0};
            at = wellHome + shakeOffset;
        }
    }
    void ShowPoints() {
        const auto& rows = mc->lastClearRows;
        if (rows.empty()) return;
        float middle = 0;
        for (int r : rows) middle += float(r);
        middle = middle / float(rows.size()) + 0.5f;
        // The board lies inside the well's frame; the points hang from the well, so that the
        // board's clipping never cuts them.
        const RectTransform& b = board->transform;
        pointsFrom = {0, b.anchoredPosition.y + middle * float(Brick::BRICK_SIZE) * b.localScale.y};
        pointsText->text = std::to_string(mc->lastClearPoints);
        pointsText->text.insert(0, 1, '+');
        points->SetActive(true);
        pointsLeft.Set(GameFeedback::POINTS_TIME);
        if (rows.size() >= 4) {
            if (shakeLeft <= 0) {
                wellHome = well->transform.anchoredPosition;
                shakeOffset = {0, 0};
            }
            shakeLeft = GameFeedback::SHAKE_TIME;
        }
    }
};

class ResultHeadline : public Behaviour {
public:
    MainController* mc = nullptr;
    EndGamePanel* panel = nullptr;
    Text* failedTitle = nullptr;
    Text* line = nullptr;
    GameObject* bestFrame = nullptr;
    Color lineColor;
    // Seconds into the celebration (negative while it waits for the stars), or unset; the line
    // pops at whole steps (through a few known sizes).
    StepClock age;
    bool celebrating = false, celebrated = false;
    void OnCreate() override { lineColor = line->color; }
    // The panel shows before it writes the records: its own words come first, and a new best or
    // an opened world written afterwards takes the line.
    void OnEnable() override {
        celebrating = celebrated = false;
        bestFrame->SetActive(false);
        line->color = lineColor;
        line->gameObject->transform.localScale = {1, 1, 1};
        bool classic = mc->gameMode == GameMode::CLASSIC_MODE;
        failedTitle->text = !classic && mc->timeUp ? "TIME'S UP" : "GAME OVER";
        // Kind, and true to the game: praise for a game that scored, a plain word for one that
        // cleared nothing.
        if (!classic && mc->timeUp)
            line->text = "THE CLOCK RAN OUT";
        else if (mc->totalScore == 0)
            line->text = "NO ROWS THIS TIME";
        else
            line->text = "WELL PLAYED";
    }
    // A new best or an opened world is made much of on the card: the line pops twice and flashes
    // from white to gold with a chime, and a new best's box gets a gold frame. An opened world
    // waits for the level's stars, which come first.
    void OnFrame() override {
        if (!celebrated && panel->celebration != EndGamePanel::Celebration::None) {
            celebrated = celebrating = true;
            bool world = panel->celebration == EndGamePanel::Celebration::OpenedWorld;
            age.Set(world ? -3 * EndGamePanel::STAR_STEP : 0);
            if (!world) Begin();
        }
        if (!celebrating) return;
        Engine::StayAwake();
        float before = age.Real();
        age.Advance(Time::deltaTime);
        if (before < 0 && age.Real() >= 0) Begin();
        if (age.Real() < 0) return;
        float t = std::fmin(1.f, std::fmax(0.f, age.Shown()) / GameFeedback::CELEBRATE_TIME);
        float pulse = std::fabs(std::sin(float(M_PI) * 2 * t)) * (1 - t);
        float scale = 1 + 0.45f * pulse;
        line->gameObject->transform.localScale = {scale, scale, 1};
        line->color = Color(1 + (lineColor.r - 1) * t, 1 + (lineColor.g - 1) * t, 1 + (lineColor.b - 1) * t, lineColor.a);
        if (t >= 1) celebrating = false;
    }
    void Begin() {
        if (panel->celebration == EndGamePanel::Celebration::NewBest) bestFrame->SetActive(true);
        if (Sound::instance) Sound::instance->Play(Sound::Others::Star3, 1);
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
    Label(banner, "Caption", "SPEED UP!", 24, Color(1, 1, 1, 0.9f), {0.5f, 1}, {0, -12}, {300, 30});
    Text* number = Label(banner, "Level", "SPEED 1", 46, GOLD, {0.5f, 0}, {0, 14}, {300, 60});
    banner->SetActive(false);
    Text* goalText = Label(bar, "goalTxt", "0/0", 22, VALUE, {0.5f, 0.5f}, {0, 1}, {120, 34});
    auto* watch = well->AddComponent<LevelWatch>();
    watch->mc = &mc;
    watch->banner = banner;
    watch->number = number;
    watch->goalText = goalText;
}

void GameFeedback::WatchClears(MainController& mc, GameObject* well, GameObject* board) {
    using namespace MenuKit;
    // Over the board and its pieces, but not clipped by the board's edges.
    GameObject* points = Node("clearPoints", well, {0.5f, 0}, {0, 0}, {300, 70});
    points->transform.pivot = {0.5f, 0.5f};
    points->AddComponent<CanvasGroup>();
    Text* text = Label(points, "Points", "+0", 52, GOLD, {0.5f, 0.5f}, {0, 0}, {300, 70});
    points->SetActive(false);
    auto* watch = well->AddComponent<ClearWatch>();
    watch->mc = &mc;
    watch->well = well;
    watch->points = points;
    watch->pointsText = text;
    watch->board = board;
}

void GameFeedback::WatchResult(MainController& mc, GameObject* panel, Text* failedTitle, Text* line,
                               GameObject* bestBox) {
    auto* headline = panel->AddComponent<ResultHeadline>();
    headline->mc = &mc;
    headline->panel = panel->GetComponent<EndGamePanel>();
    headline->failedTitle = failedTitle;
    headline->line = line;
    headline->bestFrame = MenuKit::Frame("newBestFrame", bestBox, 4, 5, MenuKit::GOLD);
    headline->bestFrame->SetActive(false);
}
