#include "progress/ReplayPlayer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bot/Autoplay.h"
#include "engine/FrameSource.h"
#include "game/GameFixture.h"
#include "progress/EndGamePanel.h"
#include "progress/GameRecords.h"

namespace fs = std::filesystem;

namespace {

// Classic games played by the bot in the real game scene, kept in a data folder of their own,
// and played back the way the window and the runner play them: the replay paces the frames.
class ReplayTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        folder = fs::temp_directory_path() / ("brickwell_replay_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        PrefStore::Open(folder.string());
        GameRecords::Reset();
        ReplayPlayer::ClearQueue();
    }
    void TearDown() override {
        ReplayPlayer::ClearQueue();
        GameFixture::TearDown();
        GameRecords::Reset();
        fs::remove_all(folder);
    }

    // The bot plays a classic game for a while, then every piece is dropped at once in the
    // middle until the well is full, with a pause on the way.
    void PlayGame(int difficulty) {
        StartGame(difficulty);
        {
            Autoplay demo;
            for (int i = 0; i < 2400; ++i) {
                demo.BeforeFrame();
                clock += FRAME;
                Engine::Frame(FRAME);
                Input::BeginFrame();
            }
        }
        Tap(KeyCode::Escape);
        Frames(30);
        Tap(KeyCode::Escape);
        for (int i = 0; i < 4000 && mc().gameState != MainController::GAMESTATE::ENDGAME; ++i) {
            if (i % 20 == 0) Tap(KeyCode::Space);
            else Frames(1);
        }
        ASSERT_EQ(mc().gameState, MainController::GAMESTATE::ENDGAME) << "the game did not end, score " << mc().totalScore;
    }

    // Plays a queued replay in a fresh game scene until it is over.
    ReplayPlayer::Outcome Watch(int speed = 1) {
        SceneManager::LoadSceneNow(2);
        if (ReplayPlayer::instance) ReplayPlayer::instance->SetSpeed(speed);
        for (int i = 0; i < 200000 && ReplayPlayer::instance &&
                        ReplayPlayer::instance->GetOutcome() == ReplayPlayer::Outcome::Playing;
             ++i) {
            FrameSource* source = FrameSource::Current();
            int n = source ? source->FramesPerShown() : 1;
            for (int k = 0; k < n; ++k) {
                source = FrameSource::Current();
                Engine::Frame(source ? source->NextFrameSeconds() : FRAME);
                Input::BeginFrame();
            }
        }
        return ReplayPlayer::instance ? ReplayPlayer::instance->GetOutcome() : ReplayPlayer::Outcome::Playing;
    }

    std::vector<std::vector<int>> BoardCells() {
        std::vector<std::vector<int>> cells;
        for (Brick* b : mc().bricks)
            for (BrickPart* p : b->parts)
                cells.push_back({CellIndex(b->brickPos.x + p->pos.x), CellIndex(b->brickPos.y + p->pos.y), b->brickType});
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    fs::path folder;
};

TEST_F(ReplayTest, AGamePlayedBackReachesItsScoreAndBoardAtEverySpeed) {
    PlayGame(8);
    const int score = mc().totalScore, lines = mc().clearedLine;
    const auto board = BoardCells();
    EXPECT_GT(lines, 0) << "a game worth replaying clears rows";
    ASSERT_EQ(GameRecords::Best().size(), 1u);
    const GameSummary kept = GameRecords::Best()[0];
    EXPECT_EQ(kept.score, score);
    EXPECT_TRUE(kept.hasReplay);
    EXPECT_TRUE(fs::exists(folder / GameRecords::ReplayFileName(kept.id)));

    for (int speed : {1, 4}) {
        std::string problem;
        std::optional<Replay> replay = GameRecords::LoadReplay(kept.id, problem);
        ASSERT_TRUE(replay) << problem;
        ReplayPlayer::Queue(*replay, kept.id);
        EXPECT_EQ(Watch(speed), ReplayPlayer::Outcome::Reproduced) << "speed " << speed;
        EXPECT_EQ(mc().totalScore, score);
        EXPECT_EQ(mc().clearedLine, lines);
        EXPECT_EQ(BoardCells(), board) << "speed " << speed;
    }
    // Watching records nothing: still one game in the history, and the high score as it was.
    EXPECT_EQ(GameRecords::History().size(), 1u);
    EXPECT_FALSE(mc().endGamePanel->gameObject->ActiveSelf());
}

TEST_F(ReplayTest, AReplayWhoseInputsNoLongerGiveItsScoreIsMarkedAndNotARecord) {
    PlayGame(8);
    const GameSummary kept = GameRecords::Best()[0];
    std::string problem;
    std::optional<Replay> replay = GameRecords::LoadReplay(kept.id, problem);
    ASSERT_TRUE(replay) << problem;
    // Every other command lost: the pieces go elsewhere and the game ends another way.
    std::vector<Replay::Step> kept_steps;
    for (size_t i = 0; i < replay->steps.size(); i += 2) kept_steps.push_back(replay->steps[i]);
    ASSERT_LT(kept_steps.size(), replay->steps.size());
    replay->steps = kept_steps;
    ReplayPlayer::Queue(*replay, kept.id);
    EXPECT_EQ(Watch(2), ReplayPlayer::Outcome::Differs);
    EXPECT_FALSE(GameRecords::Best()[0].reproduces);
    EXPECT_TRUE(GameRecords::Records().empty()) << "a replay that does not give its score is no record";
    // The mark is kept in the file.
    GameRecords::Reset();
    EXPECT_FALSE(GameRecords::Best()[0].reproduces);
}

// On a phone taller than the design the replay's bar, which reaches higher than the controls,
// sits low in the screen with the well above it, clear of it.
TEST_F(ReplayTest, OnATallPhoneTheReplayBarSitsUnderTheWell) {
    PlayGame(8);
    std::string problem;
    std::optional<Replay> replay = GameRecords::LoadReplay(GameRecords::Best()[0].id, problem);
    ASSERT_TRUE(replay) << problem;
    ReplayPlayer::Queue(*replay, GameRecords::Best()[0].id);
    Engine::SetScreenSize({1080, 2520});
    SceneManager::LoadSceneNow(2);
    Frames(5);
    const Rect well = SceneRenderer::ScreenRect(SceneManager::Find("Well"));
    const Rect strip = SceneRenderer::ScreenRect(SceneManager::Find("replayBar/Strip"));
    const Rect button = SceneRenderer::ScreenRect(SceneManager::Find("replayLeaveBtn"));
    Engine::SetScreenSize({540, 960});
    EXPECT_TRUE(SceneManager::Find("replayBar")->ActiveInHierarchy());
    EXPECT_GE(strip.y, well.y + well.h) << "the bar's strip under the well";
    EXPECT_LT(strip.y - (well.y + well.h), 60) << "close under it";
    EXPECT_LE(button.y + button.h, 2520) << "its buttons on the screen";
}

}  // namespace
