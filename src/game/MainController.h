#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/BaseController.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"
#include "engine/Routine.h"
#include "game/GridPos.h"
#include "progress/Replay.h"
#include "progress/ReplayRecorder.h"

class Brick;
class EndGamePanel;
class Text;

// The controller of the game scene: sets up one game in either mode, creates the falling pieces
// and the preview queue, turns keys and on-screen buttons into piece commands, resolves every
// landing (clearing, scoring, settling, the lift of a tall layout), runs the challenge clock and
// ends the game into the result panel. It owns every piece on the board.
class MainController : public BaseController {
public:
    enum class GAMESTATE { PLAYING = 0, PAUSED = 1, ENDGAME = 2 };

    // Board width in cells.
    static constexpr int NUM_COL = 10;
    // Rows of a challenge layout on the board at the start; the lift brings its top to row 11.
    static constexpr int LIFT_ROW = 12;
    // Kept with the other constants of the game; nothing reads it.
    static constexpr int CONTINUE_COST = 2;

    // Rows that can be counted and cleared: 0 to 20.
    static constexpr int CLEAR_ROWS = 21;
    // A landing that clears nothing ends the game when the piece's top is at this row or higher.
    static constexpr int TOP_OUT_ROW = 20;
    // Start row of new pieces while the stack is low; later two rows above the highest top.
    static constexpr int SPAWN_ROW = 19;
    static constexpr int SPAWN_COL = 5;
    // Points for 1, 2, 3, and 4 or more rows cleared at once.
    static constexpr int ROW_POINTS[4] = {1, 3, 5, 8};
    // Seconds between removing the cleared cells and shifting the rest down.
    static constexpr float CLEAR_PAUSE = 0.4f;
    // Delay before the next piece appears after a landing is resolved, and before a lift.
    static constexpr float NEXT_BRICK_DELAY = 0.2f;
    static constexpr float LIFT_DELAY = 0.2f;
    // The goal bar's full width and its height, in screen units.
    static constexpr float GOAL_BAR_WIDTH = 95;
    static constexpr float GOAL_BAR_HEIGHT = 38;
    // The difficulty a game keeps to, whatever a record or a level file holds: past 16 pieces
    // fall no faster, and the goal of the next step stays a small number.
    static constexpr int MAX_DIFF = 999;
    // Classic: the points that take a game from `difficulty` to the next step.
    static constexpr int ClassicGoal(int difficulty) { return difficulty * 2 + 8; }
    // Seconds per row at difficulty 0 to 16: each step takes 0.005 s less off the interval than
    // the one before (never less than 0.01 s) and the interval never drops below 0.02 s, which
    // difficulty 16 reaches. Summed in single precision, step by step, as the table was made.
    static constexpr std::array<float, 17> SPEED_TABLE = [] {
        std::array<float, 17> table{};
        float sum = 0;
        for (int d = 0; d < 17; ++d) {
            table[size_t(d)] = std::max(0.02f, 1.0f - sum);
            sum += std::max(0.01f, 0.1f - 0.005f * float(d));
        }
        return table;
    }();
    // At or below this many seconds left the warning sounds, once per game.
    static constexpr float WARNING_TIME = 5;
    // The time-up routine looks again after this wait while a landing is resolved or paused.
    static constexpr float END_WAIT_STEP = 0.1f;

    // Template of a falling piece; also the template of the layout piece.
    Template brickTemplate;
    // Parent of every piece on the board; its origin is the bottom-left corner of cell (0, 0).
    GameObject* brickRegion = nullptr;
    // Every piece on the board, in the order they were added: the layout piece, the landed
    // pieces and the current piece.
    std::vector<Brick*> bricks;
    // The piece the player controls; after it lands it stays referenced until the next piece.
    ObjRef<Brick> currentBrick;
    // The grey layout piece of a challenge level; none in classic mode.
    ObjRef<Brick> staticBrick;
    Text* scoreText = nullptr;
    // Classic: the difficulty; challenge: world "-" level.
    Text* levelText = nullptr;
    // The challenge clock.
    Text* timerTxt = nullptr;
    // The two preview boxes: the next piece and the one after it.
    Brick* nextBrick = nullptr;
    Brick* next2Brick = nullptr;
    // The ghost piece; never in `bricks`.
    Brick* shadowBrick = nullptr;
    // The hold box; empty until the first hold.
    Brick* holdBrick = nullptr;
    // The classic goal bar.
    GameObject* progressBar = nullptr;
    GameObject* pausePanel = nullptr;
    GameObject* pauseBotPanel = nullptr;
    GameObject* playBotPanel = nullptr;
    GameObject* endGameBotPanel = nullptr;
    // The hint on the hold box, hidden at the first hold.
    GameObject* touchHereTxt = nullptr;
    // The classic goal region and the challenge clock region.
    GameObject* goalRegion = nullptr;
    GameObject* timerRegion = nullptr;
    EndGamePanel* endGamePanel = nullptr;
    GameObject* pauseBtn = nullptr;
    GameObject* menuBtn = nullptr;
    // Our addition beside the score: the rows cleared so far (may be left unset).
    Text* lineText = nullptr;
    GAMESTATE gameState = GAMESTATE::PLAYING;
    // The live controller.
    static inline MainController* instance = nullptr;

    int totalScore = 0;
    int clearedLine = 0;
    // Sets the falling speed of new pieces.
    int currDiff = 0;
    int currLevel = 0;
    int currWorld = 0;
    // Classic: points toward the next difficulty step, and the points that step needs.
    int goal = 0;
    int levelGoal = 0;
    // Highest top row any landed piece has reached; only ever raised.
    int topRow = 0;
    // Pieces settling after a clear.
    int numFalling = 0;
    // Rows cleared since the last lift test: the most the next lift may raise the board, so the
    // stack never ends higher than before the clear.
    int rowsClearedForLift = 0;
    // Continues used in this game; nothing raises it.
    int continueCount = 0;
    // Challenge time limit, playing time, and time left, in seconds.
    float totalTime = 0;
    float passTime = 0;
    float remainTime = 0;
    int gameMode = 0;
    // A landed piece is being resolved (clearing and settling).
    bool checking = false;
    // The low-time warning has sounded.
    bool warningTime = false;
    // The challenge time has run out.
    bool timeUp = false;
    // The current piece may still be put into the hold box.
    bool holdable = false;
    // The first game waits under its controls card until the player's first tap or key: no piece
    // falls and no clock runs while the card says the game has not started.
    bool waitForStart = false;
    // The clears of this game so far, and the last one's board rows (0 at the bottom) and points,
    // for the screen's answer to a clear.
    int clearCount = 0;
    std::vector<int> lastClearRows;
    int lastClearPoints = 0;

    void OnCreate() override;
    void OnActivate() override;
    void OnPhysics() override;
    void OnFrame() override;
    void OnDestroy() override;
    // Leaving the application (focus lost, minimised) pauses a running game, which stays paused
    // when the player comes back until they resume it; the store is saved either way.
    void OnAppPause(bool paused) override;

    // Creates a new current piece of a shape at the top of the board.
    void SpawnABrick(int type, bool allowHold);
    // Advances the preview queue by one and draws a new shape for the second preview.
    void RandomNextBrick();
    // After `time` seconds creates the next piece from the preview queue.
    void SpawnNextBrick(float time);
    // Playing, not held still by a replay the viewer paused, and not waiting for the first tap
    // or key.
    // Seconds until the next change the game makes on its own while in play, besides the pieces'
    // moves (which they tell themselves): the challenge clock's next second shown or its
    // warning; infinity when nothing is due (a classic game, or the time is up).
    double SecondsUntilDue() const;
    bool IsPlaying() const { return gameState == GAMESTATE::PLAYING && !frozen && !waitForStart; }
    // True when this game is a recorded one played back.
    bool Replaying() const { return replaying; }
    bool IsPaused() const { return gameState == GAMESTATE::PAUSED; }
    // Shows the panels of the current state.
    void UpdatePanels();
    void OnPauseClick();
    void OnResumeClick();
    // On-screen controls.
    void OnLeftPressDown();
    void OnLeftPressUp();
    void OnRightPressDown();
    void OnRightPressUp();
    void OnDownPressDown();
    void OnDownPressUp();
    void OnRotatePress();
    void OnMoveFlashPress();
    // The trophy of a classic result and the star of a failed level: both open the records sheet.
    void OnLeaderboardClick();
    void OnFacebookClick();
    // Carries out a player's command, from a key, a button or a replay.
    void Do(Replay::Command command);

    // Seconds per gravity step at a difficulty.
    static float CalculateSpeed(int diff);
    // Collision: whether a piece other than `exceptBrick` has a cell at `pos`; whether every cell
    // of `brick` shifted by `delta` is free; whether its quarter turn stays above the floor and free.
    bool FindPart(GridPos pos, const Brick* exceptBrick) const;
    bool CanMove(const Brick* brick, GridPos delta) const;
    bool CanRotate(const Brick* brick) const;

    // Landing, clearing, settling and scoring.
    void OnBrickStopped();
    bool CheckAndClear();
    std::vector<int> GetClearRows() const;
    Routine ClearRows(std::vector<int> rows);
    int CheckAndFallBricks();
    void OnBrickStoppedFall();
    void AddScoreClassic(int newScore);
    void AddScoreChallenge(int newScore);
    void RemoveBrick(Brick* brick);

    // The layout of a challenge level and its lift.
    void SpawnStaticBrick(const std::vector<std::string>& rows);
    void CheckLiftUp();
    Routine LiftUp(int row);

    // The ghost piece and the hold box.
    void UpdateShadow();
    void OnHoldClick();
    // Swaps the current piece with the hold box, when the rules allow.
    void HoldPiece();

    // The clock and the end of the game.
    void UpdateTime();
    Routine OnTimeUp();
    void ShowEndGame(bool isClassic, bool complete);
    void OnMenuClick();
    void OnReplayClick();
    void OnNextClick();

    // The clock format: whole minutes within the hour, a colon, two-digit seconds.
    static std::string FormatClock(double seconds);

private:
    // The player's keys of this frame, as commands.
    void ReadKeys();
    // A command from the player's own keys or buttons: recorded, and ignored while a replay plays.
    void FromPlayer(Replay::Command command);
    // Records the finished classic game with its replay.
    void RecordClassicGame();
    void OpenRecords();
    void PauseGame(bool clickSound);

    // The recording of a classic game as it is played.
    ReplayRecorder recorder;
    bool replaying = false;
    // Set for a frame in which a paused replay holds the game still.
    bool frozen = false;
    // The game waited for its first tap or key, and the start is still to be recorded.
    bool waitedForStart = false;
    // The difficulty the game started at, and the most rows one landing cleared.
    int startDiff = 0;
    int mostRowsAtOnce = 0;

    // Shows the result panel's object and then its failure section, around ShowEndGame.
    void ShowFailedEnd(bool isClassic);
    void PlayButtonSound();
    void UpdateLineText();
};
