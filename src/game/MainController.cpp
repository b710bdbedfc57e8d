#include "game/MainController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "app/BackPanel.h"
#include "app/CUtils.h"
#include "app/DialogHooks.h"
#include "app/Scenes.h"
#include "app/Sound.h"
#include "app/Timer.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "progress/Const.h"
#include "progress/EndGamePanel.h"
#include "progress/GameAchievements.h"
#include "progress/GameMode.h"
#include "progress/GameRecords.h"
#include "progress/LevelController.h"
#include "progress/ReplayPlayer.h"
#include "progress/Utils.h"
#include "ui/DialogController.h"

using Corvale::Utils;

// The goal bar's width is the points so far over the goal.
static_assert(MainController::ClassicGoal(0) > 0, "every difficulty has a goal to reach");

namespace {

void PlaySound(Sound::Others effect) {
    if (Sound::instance) Sound::instance->Play(effect, 1);
}

void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}

int RandomShape() { return Random::Range(0, int(Brick::BRICK_POS.size())); }

// Puts a preview or hold piece so that its bounding box is centred in its box; the boxes draw
// their pieces at half size, which the factor 0.5 accounts for.
void CentreInBox(Brick* brick) {
    GridPos c = brick->GetCenter();
    brick->transform().SetLocalPosition({-0.5f * Brick::BRICK_SIZE * c.x, -0.5f * Brick::BRICK_SIZE * c.y});
}

int TopOf(const Brick* b) { return CellIndex(b->brickPos.y + b->topRight.y); }
int BottomOf(const Brick* b) { return CellIndex(b->brickPos.y + b->botLeft.y); }

// A level value read as a whole number, 0 when it is absent or not one.
int LevelInt(const Json& level, const char* key) {
    if (!level.is_object()) return 0;
    auto it = level.find(key);
    if (it == level.end() || !it->is_number_integer()) return 0;
    return it->get<int>();
}

std::string LevelText(const Json& level, const char* key) {
    if (!level.is_object()) return "";
    auto it = level.find(key);
    if (it == level.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

}  // namespace

// ---- Engine steps ----------------------------------------------------------------------------

void MainController::OnCreate() {
    instance = this;
    BaseController::OnCreate();
}

void MainController::OnDestroy() {
    if (instance == this) instance = nullptr;
    // A game left before its end keeps no record; the clock goes back to what it was.
    recorder.Stop();
}

void MainController::OnActivate() {
    BaseController::OnActivate();

    ReplayPlayer* player = ReplayPlayer::instance;
    replaying = player && player->Active();
    // A replay is a classic game at the difficulty it was recorded at, whatever the records say.
    gameMode = replaying ? GameMode::CLASSIC_MODE : Utils::GetGameMode();
    Show(goalRegion, gameMode == GameMode::CLASSIC_MODE);
    Show(timerRegion, gameMode == GameMode::CHALLENGE_MODE);
    if (gameMode == GameMode::CLASSIC_MODE) {
        currDiff = std::clamp(replaying ? player->Tape()->difficulty : Utils::GetDifficulty(), 0, MAX_DIFF);
        levelGoal = ClassicGoal(currDiff);
        SetText(levelText, std::to_string(currDiff));
    } else {
        currWorld = LevelController::GetCurrentWorld();
        currLevel = LevelController::GetCurrentLevel(currWorld);
        Json level = Utils::LoadLevelJson(currWorld, currLevel);
        std::vector<std::string> rows = Utils::SplitRows(LevelText(level, "bricks"));
        totalTime = remainTime = float(LevelInt(level, "time"));
        // The whole time shows from the first frame, before the first tick of the clock.
        SetText(timerTxt, remainTime > 0 ? FormatClock(remainTime) : "0:00");
        currDiff = std::clamp(LevelInt(level, "difficulty"), 0, MAX_DIFF);
        SpawnStaticBrick(rows);
        SetText(levelText, std::to_string(currWorld) + "-" + std::to_string(currLevel));
    }
    passTime = 0;
    totalScore = 0;
    clearedLine = 0;
    goal = 0;
    startDiff = currDiff;
    if (replaying) {
        player->RestoreRandom();
        // The replay waits for its recorded first tap as the recorded game did, whatever this
        // scene's own first-game card would have asked.
        waitForStart = player->Tape()->waitsForStart;
    } else if (gameMode == GameMode::CLASSIC_MODE) {
        recorder.Start(currDiff, waitForStart);
    }
    waitedForStart = waitForStart;
    UpdatePanels();
    SpawnABrick(RandomShape(), true);
    if (next2Brick) next2Brick->brickType = RandomShape();
    RandomNextBrick();
    gameState = GAMESTATE::PLAYING;
}

void MainController::OnPhysics() {
    if (!IsPlaying()) return;
    passTime += Time::fixedDeltaTime;
    if (gameMode == GameMode::CHALLENGE_MODE) UpdateTime();
}

void MainController::OnFrame() {
    using C = Replay::Command;
    if (replaying) {
        // The recorded commands of this frame, where the player's keys are read in a game played
        // live; the viewer's keys drive only the replay (Escape leaves it).
        ReplayPlayer* player = ReplayPlayer::instance;
        frozen = !player || player->StillFrame();
        // The recorded frames come at the usual rate through the recorded pauses and waits too.
        if (!frozen) Engine::StayAwake();
        if (player)
            for (C command : player->TakeCommands()) Do(command);
        if (player && Input::GetKeyDown(KeyCode::Escape)) player->Leave();
        return;
    }
    recorder.NoteFrame();
    // The first key starts a game that waits for the player, and still counts as a move (the
    // card over the well closes itself on the same key; Escape goes to it alone). A tap on the
    // card started it earlier in this frame.
    if (waitForStart && Input::AnyDown() && !Input::PointerWentDown() && !Input::GetKeyDown(KeyCode::Escape))
        waitForStart = false;
    if (waitedForStart && !waitForStart) {
        waitedForStart = false;
        recorder.Note(C::Start);
    }
    if (currentBrick.Get()) ReadKeys();
    // Pieces fall and the clock runs by the time of each frame: the pieces tell the loop when
    // they next move, and the game when its clock next changes (or that nothing else is due).
    if (IsPlaying()) Engine::WakeIn(SecondsUntilDue());
}

void MainController::ReadKeys() {
    using C = Replay::Command;
    // Each test stands on its own and they run in this order: presses, the turn, releases, then
    // the drop, the hold and the pause.
    if (Input::GetKeyDown(KeyCode::Left) || Input::GetKeyDown(KeyCode::A)) FromPlayer(C::LeftDown);
    if (Input::GetKeyDown(KeyCode::Right) || Input::GetKeyDown(KeyCode::D)) FromPlayer(C::RightDown);
    if (Input::GetKeyDown(KeyCode::Down) || Input::GetKeyDown(KeyCode::S)) FromPlayer(C::FastKeyDown);
    if (Input::GetKeyDown(KeyCode::Up) || Input::GetKeyDown(KeyCode::W)) FromPlayer(C::Rotate);
    if (Input::GetKeyUp(KeyCode::Left) || Input::GetKeyUp(KeyCode::A)) FromPlayer(C::LeftUp);
    if (Input::GetKeyUp(KeyCode::Right) || Input::GetKeyUp(KeyCode::D)) FromPlayer(C::RightUp);
    if (Input::GetKeyUp(KeyCode::Down) || Input::GetKeyUp(KeyCode::S)) FromPlayer(C::FastKeyUp);
    if (Input::GetKeyDown(KeyCode::Space)) FromPlayer(C::Drop);
    if (Input::GetKeyDown(KeyCode::F)) FromPlayer(C::Hold);
    // An open dialog (the settings over the pause card) answers Escape itself; the game under it
    // stays as it is. The dialogs come after the controller in every frame, so the dialog is
    // still showing here when it takes the key. A panel over the game (the first-game card, the
    // result) takes it next.
    if (Input::GetKeyDown(KeyCode::Escape) && !DialogHooks::IsDialogShowing() && !BackPanel::TakeEscape()) {
        if (gameState == GAMESTATE::PAUSED)
            FromPlayer(C::Resume);
        else if (gameState == GAMESTATE::PLAYING)
            FromPlayer(C::Pause);
    }
}

double MainController::SecondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    if (gameMode == GameMode::CHALLENGE_MODE && !timeUp) {
        // The time left as UpdateTime counts it. The clock shows its whole seconds once rounded to
        // the millisecond: the next second down shows when the time left goes half a millisecond
        // under the one shown (and the time is up at none); the warning sounds at WARNING_TIME.
        const float left = totalTime - passTime;
        const double shown = double(std::llround(double(left) * 1000.0) / 1000);
        due = std::min(due, std::max(0.0, double(left) - (shown - 0.0005)));
        if (!warningTime) due = std::min(due, std::max(0.0, double(left - WARNING_TIME)));
    }
    return due;
}

void MainController::FromPlayer(Replay::Command command) {
    if (replaying) return;
    recorder.Note(command);
    Do(command);
}

void MainController::Do(Replay::Command command) {
    using C = Replay::Command;
    Brick* c = currentBrick.Get();
    switch (command) {
        case C::LeftDown: if (c) c->StartMoveLeft(); break;
        case C::LeftUp: if (c) c->StopMoveLeft(); break;
        case C::RightDown: if (c) c->StartMoveRight(); break;
        case C::RightUp: if (c) c->StopMoveRight(); break;
        case C::FastKeyDown: if (c) c->StartMoveFast(); break;
        case C::FastKeyUp: if (c) c->StopMoveFast(); break;
        case C::FastButtonDown: if (c) c->speed = c->normalSpeed * Brick::FAST_FACTOR; break;
        case C::FastButtonUp: if (c) c->StopMoveFast(); break;
        case C::Rotate: if (c) c->Rotate(); break;
        case C::Drop: if (c) c->MoveFlash(); break;
        case C::Hold: HoldPiece(); break;
        case C::Pause: PauseGame(true); break;
        case C::AppPause: if (gameState == GAMESTATE::PLAYING) PauseGame(false); break;
        case C::Start: waitForStart = false; break;
        case C::Resume:
            gameState = GAMESTATE::PLAYING;
            PlayButtonSound();
            CUtils::CloseBannerAd();
            UpdatePanels();
            break;
        case C::Count: break;
    }
    // A command given after the piece's frame tick moves it in the next frame.
    if (c) c->TellNextMove();
}

// ---- Pieces and the preview queue ------------------------------------------------------------

void MainController::SpawnABrick(int type, bool allowHold) {
    if (!brickTemplate || !brickRegion) {
        Log::Warn("MainController", "no piece template or board region; no piece is made");
        return;
    }
    Brick* brick = Instantiate<Brick>(brickTemplate, brickRegion);
    if (!brick) {
        Log::Warn("MainController", "the piece template has no Brick; no piece is made");
        return;
    }
    brick->brickPos = {float(SPAWN_COL), float(std::max(topRow + 2, SPAWN_ROW))};
    brick->SpawnBrick(type, false);
    brick->UpdateAnchoredPos();
    brick->onStopped.Add([this] { OnBrickStopped(); });
    brick->normalSpeed = CalculateSpeed(currDiff);
    holdable = allowHold;
    currentBrick = brick;
    bricks.push_back(brick);
    if (shadowBrick) {
        shadowBrick->SpawnBrick(type, true);
        UpdateShadow();
    }
}

void MainController::RandomNextBrick() {
    if (!nextBrick || !next2Brick) return;
    nextBrick->DestroyAllPart();
    nextBrick->SpawnBrick(next2Brick->brickType, false);
    CentreInBox(nextBrick);
    next2Brick->DestroyAllPart();
    next2Brick->SpawnBrick(RandomShape(), false);
    CentreInBox(next2Brick);
}

void MainController::SpawnNextBrick(float time) {
    Timer::Schedule(this, time, [this] {
        if (gameState == GAMESTATE::ENDGAME) return;
        SpawnABrick(nextBrick ? nextBrick->brickType : RandomShape(), true);
        RandomNextBrick();
    });
}

// ---- Pause and panels ------------------------------------------------------------------------

void MainController::PlayButtonSound() {
    if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
}

void MainController::UpdatePanels() {
    if (replaying) {
        // A replay shows the game and its pause card; the controls give way to the replay's bar.
        for (GameObject* o : {pauseBtn, menuBtn, playBotPanel, pauseBotPanel, endGameBotPanel}) Show(o, false);
        Show(pausePanel, gameState == GAMESTATE::PAUSED);
        if (endGamePanel) Show(endGamePanel->gameObject, false);
        return;
    }
    Show(pauseBtn, gameState == GAMESTATE::PLAYING);
    Show(menuBtn, gameState == GAMESTATE::PAUSED || gameState == GAMESTATE::ENDGAME);
    Show(pausePanel, gameState == GAMESTATE::PAUSED);
    if (endGamePanel) Show(endGamePanel->gameObject, gameState == GAMESTATE::ENDGAME);
    Show(playBotPanel, gameState == GAMESTATE::PLAYING);
    Show(pauseBotPanel, gameState == GAMESTATE::PAUSED);
    Show(endGameBotPanel, gameState == GAMESTATE::ENDGAME);
}

void MainController::PauseGame(bool clickSound) {
    gameState = GAMESTATE::PAUSED;
    if (clickSound) PlayButtonSound();
    CUtils::ShowBannerAd();
    UpdatePanels();
}

void MainController::OnPauseClick() { FromPlayer(Replay::Command::Pause); }

void MainController::OnAppPause(bool paused) {
    if (replaying) {
        // Leaving the window pauses the replay being watched, not the recorded game.
        if (paused && ReplayPlayer::instance) ReplayPlayer::instance->SetPaused(true);
    } else if (paused && IsPlaying()) {
        // No click sound: nobody pressed anything. It happens between frames: the recording
        // gives it to the next one.
        recorder.NoteBeforeNextFrame(Replay::Command::AppPause);
        PauseGame(false);
    }
    BaseController::OnAppPause(paused);
}

void MainController::OnResumeClick() { FromPlayer(Replay::Command::Resume); }

void MainController::OnLeftPressDown() { FromPlayer(Replay::Command::LeftDown); }
void MainController::OnLeftPressUp() { FromPlayer(Replay::Command::LeftUp); }
void MainController::OnRightPressDown() { FromPlayer(Replay::Command::RightDown); }
void MainController::OnRightPressUp() { FromPlayer(Replay::Command::RightUp); }
void MainController::OnDownPressDown() { FromPlayer(Replay::Command::FastButtonDown); }
void MainController::OnDownPressUp() { FromPlayer(Replay::Command::FastButtonUp); }
void MainController::OnRotatePress() { FromPlayer(Replay::Command::Rotate); }
void MainController::OnMoveFlashPress() { FromPlayer(Replay::Command::Drop); }

void MainController::OpenRecords() {
    PlayButtonSound();
    if (DialogController::instance) DialogController::instance->ShowDialog(DialogType::Records, DialogShow::STACK);
}

void MainController::OnLeaderboardClick() { OpenRecords(); }
void MainController::OnFacebookClick() { OpenRecords(); }

// ---- Speed and collision ---------------------------------------------------------------------

float MainController::CalculateSpeed(int diff) {
    // A look-up whatever the difficulty: a huge one from a file costs no more than difficulty 1.
    return SPEED_TABLE[size_t(std::clamp(diff, 0, int(SPEED_TABLE.size()) - 1))];
}

bool MainController::FindPart(GridPos pos, const Brick* exceptBrick) const {
    for (const Brick* b : bricks) {
        if (b == exceptBrick) continue;
        for (const BrickPart* p : b->parts)
            if (SameCell(b->brickPos + p->pos, pos)) return true;
    }
    return false;
}

bool MainController::CanMove(const Brick* brick, GridPos delta) const {
    for (const BrickPart* c : brick->parts)
        if (FindPart(brick->brickPos + c->pos + delta, brick)) return false;
    return true;
}

bool MainController::CanRotate(const Brick* brick) const {
    if (brick->brickType < 0 || brick->brickType >= int(Brick::ROTATE_POINTS.size())) return false;
    GridPos r = Brick::ROTATE_POINTS[size_t(brick->brickType)];
    for (const BrickPart* c : brick->parts) {
        GridPos v = c->pos - r;
        GridPos target = brick->brickPos + r + GridPos{v.y, -v.x};
        if (target.y < 0) return false;
        if (FindPart(target, brick)) return false;
    }
    return true;
}

// ---- Landing, clearing, settling and scoring ---------------------------------------------------

void MainController::OnBrickStopped() {
    // A piece whose landing highlight outlasted the end of the game (the clock ran out) lands
    // into a finished game: its landing changes nothing.
    if (gameState == GAMESTATE::ENDGAME) return;
    checking = true;
    if (Brick* c = currentBrick.Get()) topRow = std::max(topRow, TopOf(c));
    PlaySound(Sound::Others::BrickStop);
    if (shadowBrick) shadowBrick->DestroyAllPart();
    CheckAndClear();
}

void MainController::ShowFailedEnd(bool isClassic) {
    if (gameState == GAMESTATE::ENDGAME) return;
    if (endGamePanel) Show(endGamePanel->gameObject, true);
    ShowEndGame(isClassic, false);
    if (endGamePanel) Show(endGamePanel->_pnlFailed, true);
}

bool MainController::CheckAndClear() {
    std::vector<int> rows = GetClearRows();
    if (!rows.empty()) {
        StartRoutine(ClearRows(rows));
        return true;
    }
    // The top-out test looks at the piece whose landing is being resolved. When a clear has taken
    // every cell of that piece off the board, nothing of it stands high in the well any more.
    Brick* c = currentBrick.Get();
    if (c && TopOf(c) >= TOP_OUT_ROW)
        ShowFailedEnd(gameMode == GameMode::CLASSIC_MODE);
    else
        SpawnNextBrick(NEXT_BRICK_DELAY);
    checking = false;
    return false;
}

std::vector<int> MainController::GetClearRows() const {
    int counts[CLEAR_ROWS] = {};
    std::vector<int> rows;
    for (const Brick* b : bricks)
        for (const BrickPart* p : b->parts) {
            int r = CellIndex(b->brickPos.y + p->pos.y);
            if (r < 0 || r >= CLEAR_ROWS) continue;
            if (++counts[r] == NUM_COL) rows.push_back(r);
        }
    return rows;
}

Routine MainController::ClearRows(std::vector<int> rows) {
    PlaySound(Sound::Others::ClearRow);
    lastClearRows = rows;
    lastClearPoints = ROW_POINTS[std::min(int(rows.size()), 4) - 1];
    ++clearCount;
    // RemovePart may take an emptied piece out of the list, so walk it from the end.
    for (int r : rows)
        for (size_t i = bricks.size(); i-- > 0;) bricks[i]->RemovePart(r);
    for (Brick* b : bricks) b->UpdateBorder();

    co_await Wait(CLEAR_PAUSE);
    if (gameState == GAMESTATE::ENDGAME) co_return;

    for (Brick* b : bricks) {
        for (BrickPart* p : b->parts) {
            int a = CellIndex(b->brickPos.y + p->pos.y);
            int below = int(std::count_if(rows.begin(), rows.end(), [a](int r) { return r < a; }));
            p->pos.y -= float(below);
            p->gameObject->transform.SetLocalPosition(p->pos * float(Brick::BRICK_SIZE));
        }
        b->UpdateCorner();
    }

    int n = int(rows.size());
    mostRowsAtOnce = std::max(mostRowsAtOnce, n);
    int points = ROW_POINTS[std::min(n, 4) - 1];
    clearedLine += n;
    rowsClearedForLift += n;
    UpdateLineText();

    if (gameMode == GameMode::CLASSIC_MODE) {
        AddScoreClassic(points);
        SpawnNextBrick(NEXT_BRICK_DELAY);
        checking = false;
        co_return;
    }
    AddScoreChallenge(points);
    if (!staticBrick) {
        checking = false;
        ShowEndGame(false, true);
    } else if (CheckAndFallBricks() > 0) {
        // The settling pieces carry the resolution on from OnBrickStoppedFall.
    } else {
        CheckLiftUp();
        checking = false;
        SpawnNextBrick(NEXT_BRICK_DELAY);
    }
}

int MainController::CheckAndFallBricks() {
    for (Brick* b : bricks)
        if (b->CheckAndFall()) numFalling += 1;
    return numFalling;
}

void MainController::OnBrickStoppedFall() {
    numFalling -= 1;
    if (gameState == GAMESTATE::ENDGAME) return;
    if (numFalling != 0) return;
    // A new wave first; when nothing can fall, look for rows; when there are none, the next piece
    // is already scheduled (or the game is over) and the lift is tested last.
    if (CheckAndFallBricks() == 0 && !CheckAndClear()) CheckLiftUp();
}

void MainController::AddScoreClassic(int newScore) {
    totalScore += newScore;
    SetText(scoreText, CUtils::ScoreText(totalScore));
    goal += newScore;
    if (goal >= levelGoal) {
        currDiff = std::min(currDiff + 1, MAX_DIFF);
        SetText(levelText, std::to_string(currDiff));
        goal -= levelGoal;
        levelGoal = ClassicGoal(currDiff);
    }
    if (progressBar)
        progressBar->transform.SetSize({float(goal) / float(levelGoal) * GOAL_BAR_WIDTH, GOAL_BAR_HEIGHT});
}

void MainController::AddScoreChallenge(int newScore) {
    totalScore += newScore;
    SetText(scoreText, CUtils::ScoreText(totalScore));
}

void MainController::RemoveBrick(Brick* brick) {
    std::erase(bricks, brick);
    if (brick) Destroy(brick->gameObject);
}

void MainController::UpdateLineText() { SetText(lineText, std::to_string(clearedLine)); }

// ---- Layout and lift ------------------------------------------------------------------------

void MainController::SpawnStaticBrick(const std::vector<std::string>& rows) {
    std::vector<GridPos> positions = Utils::GetPositions(rows);
    if (positions.empty()) {
        // The level reader never hands over a layout without cells; a piece without cells has no
        // box and could never be cleared, so there is no layout at all then.
        Log::Warn("MainController", "the level layout has no cell; the level has no layout");
        return;
    }
    if (!brickTemplate || !brickRegion) return;
    Brick* brick = Instantiate<Brick>(brickTemplate, brickRegion);
    if (!brick) return;
    staticBrick = brick;
    brick->brickPos = {0, float(std::min(0, LIFT_ROW - int(rows.size())))};
    brick->SpawnStaticBrick(positions);
    brick->UpdateAnchoredPos();
    brick->movable = false;
    bricks.push_back(brick);
}

void MainController::CheckLiftUp() {
    Brick* s = staticBrick.Get();
    if (!s || s->parts.empty()) return;
    s->UpdateCorner();
    int top = TopOf(s);
    int bottom = BottomOf(s);
    int cleared = std::exchange(rowsClearedForLift, 0);
    if (top >= LIFT_ROW - 1 || bottom >= 0) return;
    // The hidden rows that hold cells, rather than the depth of the lowest one: a row without a
    // cell brings nothing up. And never more than the rows just cleared, so that a layout whose
    // top falls past an empty row cannot raise the board into the next piece.
    std::vector<bool> hiddenRow(size_t(-bottom), false);
    for (const BrickPart* p : s->parts) {
        int row = CellIndex(s->brickPos.y + p->pos.y);
        if (row < 0) hiddenRow[size_t(-row - 1)] = true;
    }
    int hidden = int(std::count(hiddenRow.begin(), hiddenRow.end(), true));
    int row = std::min({LIFT_ROW - 1 - top, hidden, cleared});
    if (row > 0) StartRoutine(LiftUp(row));
}

Routine MainController::LiftUp(int row) {
    co_await Wait(LIFT_DELAY);
    for (Brick* b : bricks) {
        b->brickPos.y += float(row);
        b->UpdateAnchoredPos();
    }
    // A piece made before the lift went up with the board; its ghost goes with it.
    UpdateShadow();
}

// ---- Ghost and hold ---------------------------------------------------------------------------

void MainController::UpdateShadow() {
    Brick* c = currentBrick.Get();
    Brick* g = shadowBrick;
    if (!c || !g || g->parts.empty()) return;
    for (size_t i = 0; i < c->parts.size() && i < g->parts.size(); ++i) {
        g->parts[i]->pos = c->parts[i]->pos;
        g->parts[i]->gameObject->transform.SetLocalPosition(g->parts[i]->pos * float(Brick::BRICK_SIZE));
    }
    g->UpdateCorner();

    int drop = BottomOf(c);
    for (const BrickPart* p : c->parts) {
        int col = CellIndex(p->pos.x + c->brickPos.x);
        int rowP = CellIndex(c->brickPos.y + p->pos.y);
        for (const Brick* b : bricks) {
            if (b == c) continue;
            if (CellIndex(b->brickPos.x + b->botLeft.x) > col || CellIndex(b->brickPos.x + b->topRight.x) < col)
                continue;
            for (const BrickPart* q : b->parts) {
                if (CellIndex(b->brickPos.x + q->pos.x) != col) continue;
                int rowQ = CellIndex(b->brickPos.y + q->pos.y);
                if (rowP > rowQ) drop = std::min(drop, rowP - rowQ - 1);
            }
        }
    }
    g->brickPos = {c->brickPos.x, c->brickPos.y - float(drop)};
    g->UpdateAnchoredPos();
}

void MainController::OnHoldClick() { FromPlayer(Replay::Command::Hold); }

void MainController::HoldPiece() {
    Brick* c = currentBrick.Get();
    if (!holdBrick || !c) return;
    size_t n = holdBrick->parts.size();
    if (gameState != GAMESTATE::PLAYING || !holdable || (n > 0 && holdBrick->brickType == c->brickType)) {
        PlaySound(Sound::Others::CantHold);
        return;
    }
    PlaySound(Sound::Others::Hold);
    holdable = false;
    Show(touchHereTxt, false);
    if (shadowBrick) shadowBrick->DestroyAllPart();
    int shape = n > 0 ? holdBrick->brickType : (nextBrick ? nextBrick->brickType : RandomShape());
    holdBrick->DestroyAllPart();
    holdBrick->SpawnBrick(c->brickType, false);
    CentreInBox(holdBrick);
    RemoveBrick(c);
    SpawnABrick(shape, false);
    if (n == 0) RandomNextBrick();
}

// ---- Clock and the end of the game -------------------------------------------------------------

std::string MainController::FormatClock(double seconds) {
    // Rounded to the millisecond first, then cut into whole minutes within the hour and seconds.
    long long ms = std::llround(seconds * 1000.0);
    long long whole = ms / 1000;
    if (ms < 0 && ms % 1000 != 0) whole -= 1;
    int minutes = int(((whole / 60) % 60 + 60) % 60);
    int secs = int((whole % 60 + 60) % 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", minutes, secs);
    return buf;
}

void MainController::UpdateTime() {
    if (timeUp) return;
    remainTime = totalTime - passTime;
    if (!warningTime && remainTime <= WARNING_TIME) {
        warningTime = true;
        PlaySound(Sound::Others::WarningTime);
    }
    if (remainTime > 0) {
        SetText(timerTxt, FormatClock(remainTime));
        return;
    }
    remainTime = 0;
    SetText(timerTxt, "0:00");
    timeUp = true;
    StartRoutine(OnTimeUp());
}

Routine MainController::OnTimeUp() {
    while (checking || gameState == GAMESTATE::PAUSED) co_await Wait(END_WAIT_STEP);
    if (gameState != GAMESTATE::PLAYING) co_return;
    ShowFailedEnd(gameMode == GameMode::CLASSIC_MODE);
    if (endGamePanel) endGamePanel->FncShowAdAfter();
}

void MainController::RecordClassicGame() {
    GameSummary game;
    game.score = totalScore;
    game.lines = clearedLine;
    game.difficulty = startDiff;
    game.reached = currDiff;
    game.seconds = int(passTime);
    std::optional<Replay> replay = recorder.Finish(game);
    game.date = GameSummary::DateText(CUtils::GetCurrentTime());
    if (replay) replay->outcome.date = game.date;
    GameRecords::AddClassicGame(game, std::move(replay));
}

void MainController::ShowEndGame(bool isClassic, bool complete) {
    // A game ends once: its result, its sound and its records are those of the first end.
    if (gameState == GAMESTATE::ENDGAME) return;
    gameState = GAMESTATE::ENDGAME;
    PlaySound(Sound::Others::EndGame);
    UpdatePanels();
    if (replaying) {
        // A replay records nothing: it only says whether it reached the recorded score.
        if (ReplayPlayer::instance) ReplayPlayer::instance->GameEnded(totalScore, clearedLine);
        return;
    }
    if (isClassic) RecordClassicGame();
    int time = int(isClassic ? passTime : remainTime);
    if (endGamePanel) endGamePanel->UpdateInfo(currDiff, totalScore, clearedLine, time, isClassic, complete, continueCount);
    // Counted after the panel wrote the stars, so a world's last three stars count at once.
    if (isClassic)
        GameAchievements::ClassicGameEnded(totalScore, clearedLine, mostRowsAtOnce, currDiff);
    else
        GameAchievements::LevelEnded(currWorld, complete, clearedLine, mostRowsAtOnce);
}

void MainController::OnMenuClick() {
    CUtils::CloseBannerAd();
    PlayButtonSound();
    CUtils::LoadScene(gameMode == GameMode::CLASSIC_MODE ? Scenes::HOME : Scenes::SELECT_LEVEL, false);
}

void MainController::OnReplayClick() {
    CUtils::CloseBannerAd();
    PlayButtonSound();
    CUtils::LoadScene(Scenes::GAME, false);
}

void MainController::OnNextClick() {
    CUtils::CloseBannerAd();
    PlayButtonSound();
    if (currLevel < Utils::GetNumLevels(currWorld)) {
        LevelController::SetCurrentLevel(currWorld, currLevel + 1);
        CUtils::LoadScene(Scenes::GAME, false);
        return;
    }
    if (currWorld < Const::NUM_WORLD && LevelController::GetUnlockWorld() >= currWorld + 1) {
        LevelController::SetCurrentWorld(currWorld + 1);
        LevelController::SetCurrentLevel(currWorld + 1, 1);
        CUtils::LoadScene(Scenes::GAME, false);
        return;
    }
    CUtils::LoadScene(Scenes::SELECT_LEVEL, false);
}
