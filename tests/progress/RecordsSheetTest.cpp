/*
 * Plays real games in the scenes, opens the records sheet by tapping buttons by name, and compares
 * what is drawn with the scores and files those games left. Each test points PrefStore at a
 * temporary folder and resets GameRecords, so the records on show come from its own games. The
 * usual path is PlayGame, then TapNamed to open the sheet, then Texts to read the screen or
 * ReplayPlayer to follow a replay. Other tests rewrite the replay files in between, or set
 * Platform::saveFile to receive the file handed over.
 */
#include "progress/RecordsDialog.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bot/Autoplay.h"
#include "engine/DrawList.h"
#include "engine/Platform.h"
#include "engine/SceneRenderer.h"
#include "engine/Text.h"
#include "engine/ScreenTexts.h"
#include "game/GameFixture.h"
#include "progress/GameRecords.h"
#include "progress/LevelController.h"
#include "progress/ReplayPlayer.h"
#include "ui/DialogController.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// The records sheet in the real scenes, reached by taps as a finger would, read as a player reads
// the screen.
class RecordsSheetTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The process id keeps test runs at the same time out of each other's folder. Removing the
        // folder first clears what an earlier run with the same id may have left.
        folder = fs::temp_directory_path() / ("brickwell_sheet_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        PrefStore::Open(folder.string());
        // Comes after Open, so that the records are read from the new folder and not kept from the
        // previous one.
        GameRecords::Reset();
        ReplayPlayer::ClearQueue();
    }
    void TearDown() override {
        // The save test stores a callback that refers to its local variables. These are gone once
        // the test body ends, so the callback must not stay behind for a later test.
        Platform::saveFile = nullptr;
        GameFixture::TearDown();
        GameRecords::Reset();
        fs::remove_all(folder);
    }
    // A classic game: the bot plays for a while, then every piece is dropped until the end.
    void PlayGame(int botFrames) {
        StartGame(4);
        {
            // Lives in a block of its own, so the bot is destroyed before the loop below takes
            // over the keys.
            Autoplay demo;
            for (int i = 0; i < botFrames; ++i) {
                // The bot acts before the engine's frame, so that this frame sees its input. The
                // fixture's clock moves by the same FRAME, which keeps it in step with the engine.
                demo.BeforeFrame();
                clock += FRAME;
                Engine::Frame(FRAME);
                Input::BeginFrame();
            }
        }
        // Space is tapped on every 20th turn, at most 200 times in 4000 turns. The limit keeps a
        // game that does not end from hanging the run; the assertion below then reports it.
        for (int i = 0; i < 4000 && mc().gameState != MainController::GAMESTATE::ENDGAME; ++i) {
            if (i % 20 == 0) Tap(KeyCode::Space);
            else Frames(1);
        }
        ASSERT_EQ(mc().gameState, MainController::GAMESTATE::ENDGAME);
        Frames(30);
    }
    // Fails when the button cannot be tapped, then runs 30 frames so that the effect of the tap is
    // there for the next step. The ASSERT macros need a void function, and a failure leaves this
    // helper, not the calling test.
    void TapNamed(const std::string& name) {
        ASSERT_TRUE(Autoplay::Tap(name)) << name << " cannot be tapped";
        Frames(30);
    }
    // Builds the draw list from the scene as it stands now, so a test must call this again after a
    // tap to see the new page.
    std::vector<std::string> Texts() {
        DrawList list;
        SceneRenderer::Build(list);
        return ScreenTexts::Read(list, Engine::ScreenSize());
    }
    static bool SheetShowing() {
        // The instance is checked first because there may be no dialog controller at the moment.
        return DialogController::instance && DialogController::instance->IsDialogShowing(DialogType::Records);
    }

    // Compares whole texts: "3 / 10" would not match a longer line that contains it.
    static bool Shows(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    fs::path folder;
};

TEST_F(RecordsSheetTest, AfterThreeClassicGamesTheTrophyShowsThemInScoreOrderWithTheChart) {
    std::vector<int> scores;
    // Different bot times are meant to give different scores; the assertion below makes sure that
    // at least the best and the worst differ, as equal scores would prove nothing about the order.
    for (int frames : {900, 3000, 1800}) {
        PlayGame(frames);
        scores.push_back(mc().totalScore);
    }
    // Empties the list of sounds, so that the count below covers just the tap on the trophy.
    Sounds();
    TapNamed("leaderboardBtn");
    EXPECT_TRUE(SheetShowing());
    EXPECT_EQ(Count(Sounds(), "Click"), 1) << "the trophy clicks like every button";

    std::vector<std::string> texts = Texts();
    // The scores are searched from this heading onwards, so the same number drawn earlier on the
    // screen does not count. The iterator is valid until texts is assigned again for the next
    // page.
    auto at = std::find(texts.begin(), texts.end(), "BEST GAMES");
    ASSERT_NE(at, texts.end());
    std::vector<int> sorted = scores;
    std::sort(sorted.rbegin(), sorted.rend());
    ASSERT_NE(sorted[0], sorted[2]) << "games of different scores show the order";
    // The rows, best first, as the screen shows them.
    auto* sheet = dynamic_cast<RecordsDialog*>(DialogController::instance->current.Get());
    // The cast gives null when another dialog is the current one, and the rows are read right
    // after.
    ASSERT_NE(sheet, nullptr);
    for (size_t row = 0; row < 3; ++row) {
        const RecordsDialog::BestRow& r = sheet->bestRows[row];
        EXPECT_TRUE(r.root->ActiveInHierarchy());
        EXPECT_EQ(r.score->text, std::to_string(sorted[row])) << "row " << row + 1;
        EXPECT_NE(std::find(at, texts.end(), r.score->text), texts.end());
    }
    EXPECT_FALSE(sheet->bestRows[3].root->ActiveSelf()) << "no fourth game";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "LAST 30 GAMES"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BEST " + std::to_string(sorted[0])), texts.end())
        << "the chart marks the best game";

    // The other pages, by their tabs.
    TapNamed("tabChallenge");
    texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1 BEGINNER"), texts.end());
    TapNamed("tabAchievements");
    texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Play 10 classic games"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "3 / 10"), texts.end()) << "the real games were counted";
    TapNamed("recordsCloseBtn");
    EXPECT_FALSE(SheetShowing());
}

TEST_F(RecordsSheetTest, TheStarOfAFailedLevelOpensTheSheet) {
    // Mode, world and level are stored before the scene loads, so that the scene starts as this
    // challenge level. ShowEndGame is then called directly, which saves playing the level to its
    // end.
    PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
    LevelController::SetCurrentWorld(1);
    LevelController::SetCurrentLevel(1, 1);
    SceneManager::LoadSceneNow(2);
    Frames(1);
    mc().ShowEndGame(false, false);
    Frames(30);
    Sounds();
    TapNamed("fbBtn");
    EXPECT_TRUE(SheetShowing());
    EXPECT_EQ(Count(Sounds(), "Click"), 1);
}

TEST_F(RecordsSheetTest, WatchOnARowPlaysThatGameBackAndLeavingGoesHome) {
    PlayGame(1500);
    // Taken before the replay starts, because the replay runs in the game scene as well and the
    // controller's score is then no longer that of the finished game.
    const int score = mc().totalScore;
    TapNamed("leaderboardBtn");
    TapNamed("watchBtn1");
    ASSERT_TRUE(ReplayPlayer::instance && ReplayPlayer::instance->Active()) << "the game scene plays the replay";
    EXPECT_FALSE(Autoplay::FindTappable("leftBtn")) << "the controls give way to the replay's bar";
    TapNamed("speed4Btn");
    EXPECT_EQ(ReplayPlayer::instance->Speed(), 4);
    TapNamed("replayPauseBtn");
    // Read after the pause has taken effect, since TapNamed has already run 30 frames. Ten more
    // frames must not move it.
    size_t frame = ReplayPlayer::instance->FrameIndex();
    Frames(10);
    EXPECT_EQ(ReplayPlayer::instance->FrameIndex(), frame) << "a paused replay holds still";
    TapNamed("replayLeaveBtn");
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_EQ(GameRecords::History().size(), 1u) << "watching records nothing";
    EXPECT_EQ(GameRecords::Best()[0].score, score);
}

// A replay file spoilt while the game was closed shows as unavailable as soon as the sheet opens,
// with a line on stderr; its game stays among the best games.
TEST_F(RecordsSheetTest, AReplayThatCannotBePlayedShowsAsUnavailableWhenTheSheetOpens) {
    PlayGame(900);
    const std::string score = std::to_string(mc().totalScore);
    const fs::path file = folder / "replay-1.json";
    // Both files are kept as the finished game wrote them. Opening the sheet on a spoilt replay
    // changes best.json, so each round has to start from this copy.
    const std::string good = ReadFile(file), best = ReadFile(folder / "best.json");
    const std::string rules = "\"rules\":" + std::to_string(Replay::RULES);
    // Both searches must succeed, because std::string::replace throws when it is given npos as its
    // position.
    ASSERT_NE(good.find(rules), std::string::npos);
    ASSERT_NE(good.find("\"score\":" + score), std::string::npos);
    // The edited score replaces 8 + score.size() characters: 8 for "score": with its quotes and
    // colon, and the rest for the digits. A score of 1200 thus takes out 12 characters.
    struct Damage {
        const char* what;
        std::string text;
        const char* said;
    } damages[] = {
        {"cut short", good.substr(0, good.size() / 2), "cannot be played"},
        {"of other rules", std::string(good).replace(good.find(rules), rules.size(), "\"rules\":99"), "other rules"},
        {"its score edited", std::string(good).replace(good.find("\"score\":" + score), 8 + score.size(), "\"score\":99999"),
         "another game"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the records are read again.
        std::ofstream(file, std::ios::trunc) << d.text;
        std::ofstream(folder / "best.json", std::ios::trunc) << best;
        // Removes the file set aside in the round before, so that finding it below speaks for this
        // round. A missing file is no error here.
        fs::remove(folder / "replay-1.json.bad");
        GameRecords::Reset();  // read the folder again, as the next start does
        testing::internal::CaptureStderr();
        TapNamed("leaderboardBtn");
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(SheetShowing());
        EXPECT_NE(said.find(d.said), std::string::npos) << said;
        EXPECT_NE(said.find("stays among the best games"), std::string::npos) << said;
        EXPECT_FALSE(Autoplay::FindTappable("watchBtn1")) << "no Watch for a replay that cannot play";
        std::vector<std::string> texts = Texts();
        EXPECT_TRUE(Shows(texts, score)) << "the game is still a best game";
        EXPECT_TRUE(Shows(texts, "N/A"));
        EXPECT_TRUE(fs::exists(folder / "replay-1.json.bad")) << "the spoilt file is kept for the player";
        Json list = Json::parse(ReadFile(folder / "best.json"));
        ASSERT_EQ(list["games"].size(), 1u);
        // The entry stays in the list and just loses its replay, so the next start offers no Watch
        // either.
        EXPECT_EQ(list["games"][0]["hasReplay"], false);
        TapNamed("recordsCloseBtn");
    }
    // Today's replay files, written before replays named their rules, still play.
    std::string old = good;
    // Cuts one character more than the member itself, the comma after it; otherwise the rest would
    // not parse as JSON.
    old.replace(old.find(rules), rules.size() + 1, "");
    std::ofstream(file, std::ios::trunc) << old;
    std::ofstream(folder / "best.json", std::ios::trunc) << best;
    GameRecords::Reset();
    TapNamed("leaderboardBtn");
    EXPECT_TRUE(Autoplay::FindTappable("watchBtn1"));
}

// Where the platform can hand a file over (a browser's download), each row with a replay has a
// save button that hands over that replay; elsewhere there is none.
TEST_F(RecordsSheetTest, SaveOnARowHandsOverItsReplayAsAFile) {
    PlayGame(900);
    const int score = mc().totalScore;
    TapNamed("leaderboardBtn");
    // TearDown leaves saveFile empty, which stands for a platform that cannot take a file.
    EXPECT_FALSE(Autoplay::FindTappable("saveBtn1")) << "no save button where nothing can take the file";
    TapNamed("recordsCloseBtn");

    std::vector<std::pair<std::string, std::string>> handed;
    Platform::saveFile = [&](const std::string& name, const std::string& text) { handed.push_back({name, text}); };
    // The sheet is opened anew after saveFile is set, so that its rows are shown with the save
    // button.
    TapNamed("leaderboardBtn");
    Sounds();
    TapNamed("saveBtn1");
    EXPECT_EQ(Count(Sounds(), "Click"), 1);
    ASSERT_EQ(handed.size(), 1u);
    // Asking rfind to start at position 0 tests whether the name begins with this text; whatever
    // follows the score is left open.
    EXPECT_EQ(handed[0].first.rfind("brickwell-replay-" + std::to_string(score) + "-points-", 0), 0u) << handed[0].first;
    std::string problem;
    std::optional<Replay> replay = Replay::FromText(handed[0].second, problem);
    ASSERT_TRUE(replay) << problem;
    EXPECT_EQ(replay->outcome.score, score);
    // Compares the number of steps in the parsed replays, not the texts byte by byte.
    EXPECT_EQ(replay->steps.size(), Replay::FromText(ReadFile(folder / "replay-1.json"), problem)->steps.size());
    EXPECT_TRUE(Autoplay::FindTappable("watchBtn1")) << "Watch stays beside it";
}

// A replay's bar takes the controls' place on every shape of phone, clear of the well.
TEST_F(RecordsSheetTest, AReplaysBarStaysClearOfTheWellOnATallPhone) {
    // One screen is 16:9, the other much taller at 21:9, about 2.33 times as high as wide.
    for (Vector2 size : {Vector2{540, 960}, Vector2{1080, 2520}}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        // Set before the game starts, so that the scenes are laid out for this shape.
        Engine::SetScreenSize(size);
        PlayGame(600);
        TapNamed("leaderboardBtn");
        TapNamed("watchBtn1");
        ASSERT_TRUE(ReplayPlayer::instance && ReplayPlayer::instance->Active());
        const Rect well = SceneRenderer::ScreenRect(SceneManager::Find("Well"));
        for (const char* part : {"replayBar/Strip", "replayPauseBtn", "replayLeaveBtn"}) {
            const Rect r = SceneRenderer::ScreenRect(SceneManager::Find(part));
            // Screen y grows downwards: y + h is the lower edge of the well, and a part of the bar
            // may begin there at the earliest.
            EXPECT_GE(r.y, well.y + well.h) << part << " is below the well";
            EXPECT_LE(r.y + r.h, size.y) << part << " is on the screen";
        }
        TapNamed("replayLeaveBtn");
    }
    // The size belongs to the engine and not to the fixture, so it is put back for the tests that
    // follow.
    Engine::SetScreenSize({540, 960});
}

}  // namespace
