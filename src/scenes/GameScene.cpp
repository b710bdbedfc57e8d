#include "scenes/GameScene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/BackPanel.h"
#include "app/Music.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/KeyboardClaim.h"
#include "engine/RectMask.h"
#include "engine/StillDrawing.h"
#include "engine/Text.h"
#include "game/Brick.h"
#include "game/GameSnapshot.h"
#include "game/MainController.h"
#include "progress/EndGamePanel.h"
#include "progress/ReplayPlayer.h"
#include "progress/SceneUtils.h"
#include "scenes/ControlLook.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/GameFeedback.h"
#include "scenes/GameLayout.h"
#include "scenes/GameTemplates.h"
#include "scenes/GuideTemplates.h"
#include "scenes/HoldDimmer.h"
#include "scenes/MenuKit.h"
#include "scenes/PersistentServices.h"
#include "scenes/ReplayBar.h"
#include "ui/ButtonPause.h"
#include "ui/ButtonReplay.h"
#include "ui/DialogController.h"
#include "ui/MyButton.h"
#include "ui/UICamera.h"

namespace {

// ---- Look ------------------------------------------------------------------------------------

using MenuKit::CAPTION;
using MenuKit::CAPTION_TEXT;
using MenuKit::GOLD;
using MenuKit::NUMBER_TEXT;
using MenuKit::SHADOW;
using MenuKit::SMALL_CAPTION_TEXT;
using MenuKit::VALUE;
// A little lighter than the menus' dimming, so the paused board still shows through.
constexpr Color DIM = Color(0.02f, 0.03f, 0.09f, 0.72f);

// The playing screen, in its own design units (the fitting camera scales it to the screen).
constexpr float SCREEN_W = UICamera::SCREEN_WIDTH;
constexpr float SCREEN_H = UICamera::SCREEN_HEIGHT;
// The well's frame around the board: the picture's border, so its column lines meet the cells.
constexpr float WELL_BORDER = 12;
constexpr float BOARD_W = float(MainController::NUM_COL * Brick::BRICK_SIZE);
constexpr float BOARD_H = float(MainController::CLEAR_ROWS * Brick::BRICK_SIZE);
constexpr float WELL_W = BOARD_W + 2 * WELL_BORDER;
constexpr float WELL_H = BOARD_H + 2 * WELL_BORDER;
// The column beside the well.
constexpr float SIDE_X = WELL_W + 8;
constexpr float SIDE_W = SCREEN_W - SIDE_X;
// The previews' cells against the board's, large enough to read at arm's length on a phone (a
// long piece still fits its box); the column's captions are MenuKit's CAPTION_TEXT.
constexpr float PREVIEW_SCALE = 0.62f;
constexpr int SIDE_RESUME_FONT = 19;
constexpr float SIDE_RESUME_PAD = 10, SIDE_RESUME_ICON = 26;
// The band under the playing screen that holds the controls: six buttons across it, the turn a
// little larger and the hold a little narrower than the others.
constexpr float BOTTOM_W = 720, BOTTOM_H = 290;
constexpr float BAR_MARGIN = 20, BAR_GAP = 8;
constexpr float BAR_BUTTON_W = 104, BAR_BUTTON_H = 120, BAR_HOLD_W = 88;
constexpr float BAR_TURN_W = 112, BAR_TURN_H = 128;

// ---- Building blocks ---------------------------------------------------------------------------

// The menus' building blocks serve the game screen too, so both read as one game.
using MenuKit::Fill;
using MenuKit::IconButton;
using MenuKit::Label;
using MenuKit::Node;
using MenuKit::PanelButton;
using MenuKit::Picture;

// A dark rounded box with a caption along its top.
GameObject* Box(GameObject* parent, const std::string& name, const std::string& caption, Vector2 pos, Vector2 size) {
    GameObject* o = Node(name, parent, {0, 1}, pos, size);
    Picture(o, GameArt::Panel(0), Color::White(), true);
    if (!caption.empty()) Label(o, "Caption", caption, CAPTION_TEXT, {0.5f, 1}, {0, -8}, {size.x - 16, 24});
    return o;
}

// Leaving a game that is still going asks first, as replay does; NO keeps the game.
void AskToLeave(std::function<void()> leave) {
    if (!DialogController::instance) {
        leave();
        return;
    }
    DialogController::instance->ShowYesNoDialog("LEAVE GAME?", "This game will be lost.", std::move(leave), nullptr,
                                                DialogShow::STACK);
}

// ---- The parts of the screen -------------------------------------------------------------------

void BuildBackground(GameObject* canvas) {
    GameObject* bg = Fill("Background", canvas);
    Picture(bg, nullptr, Color::Hex(0x121A3F));  // the tile's own ground colour
    // The tiles never change once laid: they are drawn as they were while the screen keeps its size.
    bg->AddComponent<StillDrawing>();
    // Tiles from the centre out, enough to cover a tall phone; wider windows show the plain ground
    // colour, which matches the tile's, at their sides.
    constexpr int COLS = 10, ROWS = 12;
    constexpr float TILE = 128;
    for (int j = 0; j < ROWS; ++j)
        for (int i = 0; i < COLS; ++i) {
            Vector2 pos{(float(i) - COLS / 2.f + 0.5f) * TILE, (float(j) - ROWS / 2.f + 0.5f) * TILE};
            Picture(Node("Tile", bg, {0.5f, 0.5f}, pos, {TILE, TILE}), GameArt::BackgroundTile());
        }
}

struct Screen {
    GameObject* root;
    GameObject* board;
};

Screen BuildWell(MainController& mc, GameObject* screen) {
    GameObject* well = Node("Well", screen, {0, 0}, {0, (SCREEN_H - WELL_H) / 2}, {WELL_W, WELL_H});
    Picture(well, GameArt::WellBackground(), Color::White(), true);
    GameObject* board = Node("Board", well, {0, 0}, {WELL_BORDER, WELL_BORDER}, {BOARD_W, BOARD_H});
    // Cells below row 0 (the hidden part of a tall layout) and above the top row stay unseen.
    board->AddComponent<RectMask>();
    mc.brickRegion = board;
    GameFeedback::WatchClears(mc, well, board);
    // The ghost first, so that it lies under every piece.
    Brick* ghost = GameTemplates::MakeScenePiece("Shadow", board, 1, true);
    ghost->gameObject->transform.SetAnchor({0, 0});
    mc.shadowBrick = ghost;
    // The controls, shown over the well on the very first game only; the game waits under them
    // until the first tap or key.
    // Not over a replay, which waits for its first tap as it was recorded.
    if (!ReplayPlayer::Queued() && GuideTemplates::InstallFirstGameGuide(well, [&mc] { mc.waitForStart = false; }))
        mc.waitForStart = true;

    // The pause panel covers the well while the game is paused.
    GameObject* pause = Fill("PausePanel", well);
    Picture(pause, GameArt::White(), DIM)->raycastTarget = true;
    constexpr Vector2 CARD{340, 430};
    GameObject* card = Node("Card", pause, {0.5f, 0.5f}, {0, 40}, CARD);
    Picture(card, GameArt::Panel(2), Color::White(), true);
    MenuKit::PopIn(card);
    GameObject* icon = Node("Icon", card, {0.5f, 1}, {0, -26}, {64, 64});
    Picture(icon, GameArt::Icon("pause"))->preserveAspect = true;
    Label(card, "Title", "PAUSED", 44, VALUE, {0.5f, 1}, {0, -104}, {320, 56});
    Text* hint = Label(card, "Hint", "", 20, Color(1, 1, 1, 0.8f), {0.5f, 1}, {0, -164}, {320, 28});
    MenuKit::WordsForInput(hint, "Press Esc or Resume", "Tap Resume to play on");
    // The ways out of the game, home and replay, each after a question; under them the two audio
    // switches. None of them lies under the pause button, so a second tap there never leaves.
    Button* menu = IconButton(card, "menuBtn", GameArt::Face::Cool, "home", {0.5f, 0}, {-50, 122}, {84, 84}, nullptr);
    menu->onClick.Add([&mc] {
        if (!mc.IsPaused()) {
            mc.OnMenuClick();
            return;
        }
        MyButton::PlayClick();
        AskToLeave([&mc] { mc.OnMenuClick(); });
    });
    mc.menuBtn = menu->gameObject;
    Button* replay = IconButton(card, "pauseReplayBtn", GameArt::Face::Cool, "replay", {0.5f, 0}, {50, 122}, {84, 84}, nullptr);
    replay->gameObject->AddComponent<ButtonReplay>()->showConfirmDialog = true;
    MenuKit::AudioSwitches(card, {-(CARD.x / 2 - 92), -(CARD.y - 24 - 84)});
    // Where the pause button was, a resume button: tapping the same spot again carries on. Its
    // caption is a size smaller than PAUSE's, so the longer word keeps clear of its right edge.
    Button* sideResume = PanelButton(pause, "sideResumeBtn", GameArt::Face::Warm, "play", "RESUME", {0, 1},
                                     {SIDE_X, (SCREEN_H - WELL_H) / 2}, {SIDE_W, 68}, SIDE_RESUME_FONT);
    sideResume->onClick.Add([&mc] { mc.OnResumeClick(); });
    // A smaller icon nearer the edge gives the word room on both sides.
    if (GameObject* glyph = sideResume->gameObject->FindChild("Icon")) {
        glyph->transform.anchoredPosition = {SIDE_RESUME_PAD, 3};
        glyph->transform.sizeDelta = {SIDE_RESUME_ICON, SIDE_RESUME_ICON};
    }
    if (GameObject* caption = sideResume->gameObject->FindChild("Caption")) {
        caption->transform.anchoredPosition = {SIDE_RESUME_PAD + SIDE_RESUME_ICON + 6, 3};
        caption->transform.sizeDelta.x = SIDE_W - SIDE_RESUME_PAD - SIDE_RESUME_ICON - 12;
    }
    pause->SetActive(false);
    mc.pausePanel = pause;
    return {well, board};
}

void BuildSide(MainController& mc, GameObject* screen) {
    GameObject* side = Node("Side", screen, {0, 0}, {SIDE_X, 0}, {SIDE_W, SCREEN_H});
    float y = 0;

    // Pause and menu share the top of the column: one shows while playing, the other afterwards.
    // While paused, the pause card puts a resume button in this spot (and the way home on the card).
    Button* pause = PanelButton(side, "pauseBtn", GameArt::Face::Neutral, "pause", "PAUSE", {0, 1}, {0, y}, {SIDE_W, 68});
    pause->onClick.Add([&mc] { mc.OnPauseClick(); });
    mc.pauseBtn = pause->gameObject;
    y -= 78;

    // The hold box is a hold button too.
    GameObject* hold = Box(side, "holdBox", "HOLD", {0, y}, {SIDE_W, 132});
    hold->GetComponent<Image>()->raycastTarget = true;
    auto* holdButton = hold->AddComponent<Button>();
    mc.gameObject->GetComponent<HoldDimmer>()->Add(hold);
    holdButton->onPress.Add([&mc] { mc.OnHoldClick(); });
    GameObject* holdSlot = Node("Slot", hold, {0.5f, 0.5f}, {0, -14}, {0, 0});
    mc.holdBrick = GameTemplates::MakeScenePiece("HoldBrick", holdSlot, PREVIEW_SCALE, false);
    Text* hint = Label(hold, "touchHereTxt", "", 15, Color(1, 1, 1, 0.55f), {0.5f, 0.5f}, {0, -14},
                       {SIDE_W - 12, 40});
    hint->wrap = true;
    MenuKit::WordsForInput(hint, "F OR CLICK TO HOLD", "TAP TO HOLD");
    mc.touchHereTxt = hint->gameObject;
    y -= 140;

    GameObject* next = Box(side, "NextBox", "NEXT", {0, y}, {SIDE_W, 132});
    GameObject* nextSlot = Node("Slot", next, {0.5f, 0.5f}, {0, -14}, {0, 0});
    mc.nextBrick = GameTemplates::MakeScenePiece("NextBrick", nextSlot, PREVIEW_SCALE, false);
    y -= 138;
    GameObject* next2 = Box(side, "Next2Box", "", {0, y}, {SIDE_W, 100});
    GameObject* next2Slot = Node("Slot", next2, {0.5f, 0.5f}, {0, 0}, {0, 0});
    mc.next2Brick = GameTemplates::MakeScenePiece("Next2Brick", next2Slot, PREVIEW_SCALE, false);
    next2->GetComponent<Image>()->color = Color(1, 1, 1, 0.75f);
    y -= 108;

    // Score, lines and the difficulty or stage, then the goal bar or the clock.
    GameObject* info = Box(side, "InfoBox", "", {0, y}, {SIDE_W, SCREEN_H + y});
    float iy = -10;
    auto row = [&](const std::string& name, const std::string& caption, const std::string& value) {
        Label(info, name + "Caption", caption, CAPTION_TEXT, {0.5f, 1}, {0, iy}, {SIDE_W - 12, 22});
        Text* t = Label(info, name, value, NUMBER_TEXT, {0.5f, 1}, {0, iy - 22}, {SIDE_W - 12, 42});
        iy -= 76;
        return t;
    };
    mc.scoreText = row("scoreText", "SCORE", "0");
    mc.lineText = row("lineText", "LINES", "0");
    // The caption of the level text comes with the mode's region: SPEED in classic, STAGE in challenge.
    Text* level = Label(info, "levelText", "1", 34, GOLD, {0.5f, 1}, {0, iy - 22}, {SIDE_W - 12, 42});
    mc.levelText = level;
    GameObject* goalRegion = Node("goalRegion", info, {0.5f, 1}, {0, iy}, {SIDE_W, 190});
    Label(goalRegion, "Caption", "SPEED", CAPTION_TEXT, {0.5f, 1}, {0, 0}, {SIDE_W - 12, 22});
    Label(goalRegion, "GoalCaption", "GOAL", CAPTION_TEXT, {0.5f, 1}, {0, -78}, {SIDE_W - 12, 22});
    GameObject* barFrame = Node("GoalBar", goalRegion, {0.5f, 1}, {0, -104}, {MainController::GOAL_BAR_WIDTH + 8, MainController::GOAL_BAR_HEIGHT + 8});
    Picture(barFrame, GameArt::White(), Color(0, 0, 0, 0.45f));
    GameObject* bar = Node("progressBar", barFrame, {0, 0.5f}, {4, 0}, {0, MainController::GOAL_BAR_HEIGHT});
    Picture(bar, GameArt::White(), GOLD);
    mc.progressBar = bar;
    GameFeedback::WatchLevel(mc, mc.brickRegion->Parent(), barFrame);
    mc.goalRegion = goalRegion;
    GameObject* timerRegion = Node("timerRegion", info, {0.5f, 1}, {0, iy}, {SIDE_W, 190});
    Label(timerRegion, "Caption", "STAGE", CAPTION_TEXT, {0.5f, 1}, {0, 0}, {SIDE_W - 12, 22});
    Label(timerRegion, "TimeCaption", "TIME", CAPTION_TEXT, {0.5f, 1}, {0, -78}, {SIDE_W - 12, 22});
    GameObject* clock = Node("Clock", timerRegion, {0.5f, 1}, {-46, -112}, {30, 30});
    Picture(clock, GameArt::Icon("clock"), CAPTION)->preserveAspect = true;
    Text* timer = Label(timerRegion, "timerTxt", "0:00", NUMBER_TEXT, {0.5f, 1}, {14, -100}, {SIDE_W - 40, 42});
    mc.timerTxt = timer;
    GameFeedback::WatchClock(mc, timer);
    mc.timerRegion = timerRegion;
    timerRegion->SetActive(false);
}

GameObject* BuildBottom(MainController& mc, GameObject* canvas) {
    // Centred by the fitting camera in the band left under the playing screen.
    GameObject* bottom = Node("BottomPanel", canvas, {0.5f, 0}, {0, BOTTOM_H / 2}, {BOTTOM_W, BOTTOM_H});
    bottom->transform.pivot = {0.5f, 0.5f};

    GameObject* play = Fill("playBotPanel", bottom);
    // While the game runs every key is the game's: no focus ring over the controls.
    play->AddComponent<KeyboardClaim>();
    // Left hand: the three moves; right hand: the hold, the drop and the turn.
    using namespace ControlLook;
    auto control = [&](const std::string& name, Look look, float x, Vector2 size) {
        return IconButton(play, name, look.face, look.icon, {0.5f, 0.5f}, {x, 0}, size, nullptr);
    };
    const Vector2 move{BAR_BUTTON_W, BAR_BUTTON_H}, turn{BAR_TURN_W, BAR_TURN_H};
    const float left0 = -BOTTOM_W / 2 + BAR_MARGIN + BAR_BUTTON_W / 2, pitch = BAR_BUTTON_W + BAR_GAP;
    Button* left = control("leftBtn", LEFT, left0, move);
    Button* down = control("downBtn", DOWN, left0 + pitch, move);
    Button* right = control("rightBtn", RIGHT, left0 + 2 * pitch, move);
    const float turnX = BOTTOM_W / 2 - BAR_MARGIN - BAR_TURN_W / 2;
    Button* rotate = control("rotateBtn", ROTATE, turnX, turn);
    const float dropX = turnX - BAR_TURN_W / 2 - BAR_GAP - BAR_BUTTON_W / 2;
    Button* drop = control("dropBtn", DROP, dropX, move);
    Button* hold = control("holdBtn", HOLD, dropX - BAR_BUTTON_W / 2 - BAR_GAP - BAR_HOLD_W / 2, {BAR_HOLD_W, BAR_BUTTON_H});
    left->onPress.Add([&mc] { mc.OnLeftPressDown(); });
    left->onRelease.Add([&mc] { mc.OnLeftPressUp(); });
    right->onPress.Add([&mc] { mc.OnRightPressDown(); });
    right->onRelease.Add([&mc] { mc.OnRightPressUp(); });
    down->onPress.Add([&mc] { mc.OnDownPressDown(); });
    down->onRelease.Add([&mc] { mc.OnDownPressUp(); });
    rotate->onPress.Add([&mc] { mc.OnRotatePress(); });
    drop->onPress.Add([&mc] { mc.OnMoveFlashPress(); });
    // The hold, as the hold box and the hold key do.
    hold->onPress.Add([&mc] { mc.OnHoldClick(); });
    mc.gameObject->GetComponent<HoldDimmer>()->Add(hold->gameObject);
    mc.playBotPanel = play;

    GameObject* paused = Fill("pauseBotPanel", bottom);
    Button* resume = PanelButton(paused, "resumeBtn", GameArt::Face::Warm, "play", "RESUME", {0.5f, 0.5f}, {-50, 0}, {330, 110});
    resume->onClick.Add([&mc] { mc.OnResumeClick(); });
    resume->primary = true;
    // The settings dialog: music and sound switches, and the way home.
    Button* settings = IconButton(paused, "settingsBtn", GameArt::Face::Neutral, "settings", {0.5f, 0.5f}, {190, 0}, {110, 110}, nullptr);
    settings->gameObject->AddComponent<ButtonPause>();
    paused->SetActive(false);
    mc.pauseBotPanel = paused;

    // Under the result's dimming nothing here would read: the result card says it all.
    GameObject* ended = Fill("endGameBotPanel", bottom);
    ended->SetActive(false);
    mc.endGameBotPanel = ended;
    return bottom;
}

// The result panel: the outcome, the records and the buttons to go on.
void BuildEndGamePanel(MainController& mc, GameObject* canvas) {
    GameObject* root = Fill("EndGamePanel", canvas);
    Picture(root, GameArt::White(), DIM)->raycastTarget = true;
    // Escape goes back from the result as its home button does.
    root->AddComponent<BackPanel>()->onBack = [&mc] { mc.OnMenuClick(); };
    auto* panel = root->AddComponent<EndGamePanel>();
    GameObject* card = Node("Card", root, {0.5f, 0.5f}, {0, 30}, {600, 760});
    Picture(card, GameArt::Panel(0), Color::White(), true);
    MenuKit::PopIn(card);

    GameObject* failed = Fill("_pnlFailed", card);
    Text* failedTitle = Label(failed, "Title", "GAME OVER", 52, Color::Hex(0xFF7A8A), {0.5f, 1}, {0, -34}, {560, 64});
    failed->SetActive(false);
    panel->_pnlFailed = failed;
    GameObject* complete = Fill("_pnlComplete", card);
    Label(complete, "Title", "LEVEL COMPLETE", 46, GOLD, {0.5f, 1}, {0, -38}, {560, 60});
    complete->SetActive(false);
    panel->_pnlComplete = complete;
    GameObject* pausedPanel = Fill("_pnlPaused", card);
    pausedPanel->SetActive(false);
    panel->_pnlPaused = pausedPanel;

    // Under the title, what the game came to (a new best, an opened world, the clock run out),
    // on the card where it reads clearly.
    Text* headline = Label(card, "headline", "WELL PLAYED", 26, GOLD, {0.5f, 1}, {0, -100}, {560, 34});
    panel->headline = headline;
    GameObject* status = Node("status", card, {0.5f, 1}, {0, -108}, {0, 0});
    panel->status = Picture(status, nullptr, Color::Clear());
    GameObject* badge = Node("diffImg", card, {0.5f, 1}, {0, -138}, {84, 84});
    panel->diffImg = Picture(badge, GameArt::DifficultyBadge(0));
    panel->diffImg->preserveAspect = true;
    Label(card, "DifficultyCaption", "SPEED", SMALL_CAPTION_TEXT, {0.5f, 1}, {0, -224}, {300, 24});

    // The block of result texts, nudged up or down by mode.
    GameObject* infor = Node("infor", card, {0.5f, 0.5f}, {0, 0}, {520, 170});
    auto resultRow = [&](const std::string& name, const std::string& caption, float y) {
        Text* c = Label(infor, name + "Caption", caption, 24, CAPTION, {0, 1}, {20, y}, {280, 44}, Text::Align::Left);
        Text* v = Label(infor, name, "0", 36, VALUE, {1, 1}, {-20, y}, {240, 44}, Text::Align::Right);
        return std::pair{c, v};
    };
    panel->scoreTxt = resultRow("scoreTxt", "SCORE", -8).second;
    panel->lineTxt = resultRow("lineTxt", "LINES", -64).second;
    auto [timeCaption, timeValue] = resultRow("timerTxt", "TIME", -120);
    timeCaption->gameObject->name = "timeTypeTxt";
    panel->timeTypeTxt = timeCaption;
    panel->timerTxt = timeValue;
    panel->infor = infor;

    GameObject* best = Node("highScoreObj", card, {0.5f, 0.5f}, {0, -150}, {520, 120});
    Picture(best, GameArt::Panel(1), Color(1, 1, 1, 0.08f), true);
    Label(best, "BestCaption", "BEST", 20, GOLD, {0.5f, 1}, {0, -8}, {500, 26});
    Label(best, "HighScoreCaption", "SCORE", SMALL_CAPTION_TEXT, {0.25f, 1}, {0, -36}, {240, 24});
    panel->highScoreTxt = Label(best, "highScoreTxt", "0", NUMBER_TEXT, {0.25f, 1}, {0, -62}, {240, 44});
    Label(best, "HighLineCaption", "LINES", SMALL_CAPTION_TEXT, {0.75f, 1}, {0, -36}, {240, 24});
    panel->highLineTxt = Label(best, "highLineTxt", "0", NUMBER_TEXT, {0.75f, 1}, {0, -62}, {240, 44});
    panel->highScoreObj = best;
    GameFeedback::WatchResult(mc, root, failedTitle, headline, best);

    GameObject* starRow = Node("starObjs", card, {0.5f, 0.5f}, {0, -172}, {520, 130});
    for (int i = 0; i < 3; ++i) {
        float size = i == 1 ? 120 : 96;
        GameObject* star = Node("Star" + std::to_string(i + 1), starRow, {0.5f, 0.5f}, {float(i - 1) * 150, i == 1 ? 10.f : -4.f}, {size, size});
        Picture(star, GameArt::Icon("star_empty"), Color(1, 1, 1, 0.35f))->preserveAspect = true;
        GameObject* fill = Fill("Fill", star);
        Picture(fill, GameArt::Icon("star"), GOLD)->preserveAspect = true;
        fill->transform.localScale = {0, 0, 1};
        auto* animator = star->AddComponent<Animator>();
        animator->controller = GameTemplates::StarController();
        panel->stars.push_back(animator);
    }
    starRow->SetActive(false);
    panel->starObjs = starRow;

    // The answers along the bottom: home, the main answer, and a small one at the right.
    Button* home = IconButton(card, "endMenuBtn", GameArt::Face::Neutral, "home", {0.5f, 0}, {-200, 40}, {104, 100}, nullptr);
    home->onClick.Add([&mc] { mc.OnMenuClick(); });
    Button* replay = PanelButton(card, "replayBtn", GameArt::Face::Warm, "replay", "REPLAY", {0.5f, 0}, {0, 40}, {260, 100});
    replay->onClick.Add([&mc] { mc.OnReplayClick(); });
    replay->primary = true;
    panel->replayBtn = replay->gameObject;
    Button* next = PanelButton(card, "nextBtn", GameArt::Face::Warm, "next", "NEXT", {0.5f, 0}, {0, 40}, {260, 100});
    next->onClick.Add([&mc] { mc.OnNextClick(); });
    next->primary = true;
    next->gameObject->SetActive(false);
    panel->nextBtn = next->gameObject;
    Button* replaySmall = IconButton(card, "replaySmallBtn", GameArt::Face::Cool, "replay", {0.5f, 0}, {200, 40}, {104, 100}, nullptr);
    replaySmall->onClick.Add([&mc] { mc.OnReplayClick(); });
    replaySmall->gameObject->SetActive(false);
    panel->replaySmallBtn = replaySmall->gameObject;
    Button* leaderboard = IconButton(card, "leaderboardBtn", GameArt::Face::Cool, "trophy", {0.5f, 0}, {200, 40}, {104, 100}, nullptr);
    leaderboard->onClick.Add([&mc] { mc.OnLeaderboardClick(); });
    panel->leaderboardBtn = leaderboard->gameObject;
    Button* share = IconButton(card, "fbBtn", GameArt::Face::Cool, "star", {0.5f, 0}, {200, 40}, {104, 100}, nullptr);
    share->onClick.Add([&mc] { mc.OnFacebookClick(); });
    share->gameObject->SetActive(false);
    panel->fbBtn = share->gameObject;

    root->SetActive(false);
    mc.endGamePanel = panel;
}

}  // namespace

void BuildGameScene() {
    GameObject* controller = GameObject::Create("GameController");
    controller->tag = "GameController";
    auto* mc = controller->AddComponent<MainController>();
    mc->persistentRoot = PersistentServices;
    mc->sceneName = "Game";
    mc->music = Music::Type::MainMusic;
    mc->brickTemplate = GameTemplates::BrickTemplate;
    controller->AddComponent<GameSnapshot>();
    controller->AddComponent<HoldDimmer>()->mc = mc;
    // Plays a recorded game instead of a new one when a replay was asked for.
    auto* player = controller->AddComponent<ReplayPlayer>();
    // The pieces answer the arrows and Space in every state of the game (a paused piece still
    // turns), so on this screen Tab and Enter drive the menus.
    controller->AddComponent<KeyboardClaim>()->scope = KeyboardClaim::Scope::ArrowsAndSpace;

    // One picture per difficulty value, for the result panel.
    GameObject* pictures = GameObject::Create("SceneUtils");
    auto* sceneUtils = pictures->AddComponent<SceneUtils>();
    for (int d = 0; d < GameArt::NUM_DIFFICULTY_BADGES; ++d) sceneUtils->difficultySprites.push_back(GameArt::DifficultyBadge(d));

    GameObject* canvasObject = GameObject::Create("GameCanvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->referenceResolution = {720, 1280};
    BuildBackground(canvasObject);

    // The playing screen hangs from the top of the canvas; the fitting camera scales it.
    GameObject* screen = Node("PlayScreen", canvasObject, {0.5f, 1}, {0, -10}, {SCREEN_W, SCREEN_H});
    BuildWell(*mc, screen);
    BuildSide(*mc, screen);
    GameObject* bottom = BuildBottom(*mc, canvasObject);
    ReplayBar::Build(*player, bottom);
    BuildEndGamePanel(*mc, canvasObject);

    auto* fit = canvasObject->AddComponent<UICamera>();
    fit->screenTransform = screen;
    fit->botPanel = bottom;
    // Taller screens than the design get their own arrangement, with the well grown into the height.
    auto layout = std::make_shared<GameLayout>(canvasObject, ReplayPlayer::Queued());
    fit->arrange = [layout, fit](bool tall) { return layout->Arrange(tall, fit->virtualWidth, fit->virtualHeight); };

    // Over a paused game the settings dialog's RESUME carries the game on, and HOME asks first.
    DialogController* dialogs = DialogTemplates::Install();
    dialogs->baseDialogs[size_t(DialogType::Pause)] = DialogTemplates::PauseOverGame(
        [mc] {
            if (mc->IsPaused()) mc->OnResumeClick();
        },
        AskToLeave);
}
