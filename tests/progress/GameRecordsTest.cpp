/*
 * Plays finished games into the records and checks the history, the best list, the replay files
 * and the chart numbers that come out. The files live in the folder opened through PrefStore, so
 * that store has to be opened before the records are used. Resetting both and opening the folder
 * again stands for a new launch, which shows what really reached the disk. Damaged files are made
 * by overwriting them between two such launches.
 */
#include "progress/GameRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/PrefStore.h"
#include "TestFiles.h"
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The records files in a data folder of their own, written and read back as a new start would.
class GameRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running side by side apart, and clearing
        // the folder first removes what an earlier run with the same id may have left.
        folder = fs::temp_directory_path() / ("brickwell_records_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        PrefStore::Reset();
        PrefStore::Open(folder.string());
        GameRecords::Reset();
    }
    // Both stores let go of their state before the folder is deleted.
    void TearDown() override {
        PrefStore::Reset();
        GameRecords::Reset();
        fs::remove_all(folder);
    }
    // Reads everything again, as the next launch does.
    void Restart() {
        PrefStore::Reset();
        PrefStore::Open(folder.string());
        GameRecords::Reset();
    }
    // Score and lines decide the ranking here; the other fields are fixed so that games differ in
    // nothing else a test sets.
    static GameSummary Game(int score, int lines) {
        GameSummary g;
        g.score = score;
        g.lines = lines;
        g.difficulty = 1;
        g.reached = 2;
        g.seconds = 60;
        g.date = "2026-12-24 21:00";
        return g;
    }
    // A small replay that stands for the recording of a game.
    static Replay Tape() {
        Replay r;
        r.difficulty = 1;
        r.random = "1 2 3";
        std::mt19937_64 g(5);
        std::ostringstream s;
        // Streaming a standard generator writes its whole state as text, which gives the replay a
        // random state that can be read back.
        s << g;
        r.random = s.str();
        r.clockStart = 1000;
        // Two frames of a sixtieth of a second, with one clock value per frame, and a single drop
        // on frame 1: the lists have to agree with each other.
        r.frameSeconds = {1 / 60.f, 1 / 60.f};
        r.clock = {1000, 1000 + 1 / 60.0};
        r.steps = {{1, Replay::Command::Drop}};
        return r;
    }
    static std::vector<std::pair<int, int>> Scores(const std::vector<GameSummary>& games) {
        std::vector<std::pair<int, int>> out;
        for (const GameSummary& g : games) out.push_back({g.score, g.lines});
        return out;
    }
    // Replaces the file with JSON that breaks off inside a string, as a write cut short would
    // leave it.
    void Damage(const std::string& name) {
        std::ofstream(folder / name, std::ios::trunc) << "{\"format\": \"brickwell-hist";
    }

    fs::path folder;
};

TEST_F(GameRecordsTest, BestGamesGoByScoreThenLinesAndAnEqualLaterGameComesAfter) {
    for (auto [score, lines] : std::vector<std::pair<int, int>>{{50, 5}, {80, 9}, {50, 7}, {80, 9}, {10, 1}, {50, 5}})
        GameRecords::AddClassicGame(Game(score, lines), Tape());
    std::vector<std::pair<int, int>> expected = {{80, 9}, {80, 9}, {50, 7}, {50, 5}, {50, 5}, {10, 1}};
    EXPECT_EQ(Scores(GameRecords::Best()), expected);
    // Of the equal games, the one played first stands first.
    EXPECT_LT(GameRecords::Best()[0].id, GameRecords::Best()[1].id);
    EXPECT_LT(GameRecords::Best()[3].id, GameRecords::Best()[4].id);
    Restart();
    EXPECT_EQ(Scores(GameRecords::Best()), expected) << "the order survives a restart";
    EXPECT_EQ(GameRecords::History().size(), 6u);
}

TEST_F(GameRecordsTest, TheHistoryKeepsTheLast200GamesAndTheBestTenKeepTheirReplaysOnly) {
    // Scores repeat from 0 to 36. Among 205 games 36 and 35 turn up five times each, which exactly
    // fills the best ten, and late ones such as game 184 push out earlier entries, so replay
    // deletion really happens.
    for (int i = 1; i <= 205; ++i) GameRecords::AddClassicGame(Game(i % 37, i), Tape());
    ASSERT_EQ(GameRecords::History().size(), GameRecords::MAX_HISTORY);
    // Numbers start at 1, so with 205 games and room for 200, games 1 to 5 fall out and 6 comes
    // first.
    EXPECT_EQ(GameRecords::History().front().id, 6) << "the five oldest games left the history";
    EXPECT_EQ(GameRecords::History().back().id, 205);
    ASSERT_EQ(GameRecords::Best().size(), GameRecords::MAX_BEST);
    int replayFiles = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("replay-", 0) == 0) ++replayFiles;
    EXPECT_EQ(replayFiles, int(GameRecords::MAX_BEST)) << "a game pushed out of the best ten takes its replay along";
    for (const GameSummary& g : GameRecords::Best()) {
        EXPECT_TRUE(g.hasReplay);
        EXPECT_TRUE(fs::exists(folder / GameRecords::ReplayFileName(g.id)));
    }
    Restart();
    EXPECT_EQ(GameRecords::History().size(), GameRecords::MAX_HISTORY);
    // Game numbers go on after a restart.
    EXPECT_EQ(GameRecords::AddClassicGame(Game(1, 1), std::nullopt).id, 206);
    EXPECT_LE(fs::file_size(folder / "history.json"), 64u * 1024);
}

TEST_F(GameRecordsTest, ADamagedFileLosesOnlyWhatItHeld) {
    PrefStore::SetInt("high_score", 80);
    PrefStore::Save();
    GameRecords::AddClassicGame(Game(80, 9), Tape());
    GameRecords::AddClassicGame(Game(30, 2), Tape());
    const int64_t second = GameRecords::Best()[1].id;

    // A history cut short: the best games and the store are still there.
    Damage("history.json");
    Restart();
    // The capture can start after the restart because the history file is read when History is
    // first asked for, and the complaint comes then.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GameRecords::History().empty());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("history.json"), std::string::npos) << said;
    // The unreadable file is kept under another name, which leaves the normal name free for new
    // games.
    EXPECT_TRUE(fs::exists(folder / "history.json.bad"));
    EXPECT_EQ(Scores(GameRecords::Best()), (std::vector<std::pair<int, int>>{{80, 9}, {30, 2}}));
    EXPECT_EQ(PrefStore::GetInt("high_score"), 80);

    // A replay edited by hand: that game stays a best game, without a replay to watch.
    {
        std::string text = ReadFile(folder / GameRecords::ReplayFileName(second));
        // The text "score":30 is ten characters long and so is its replacement, so the file stays
        // well-formed and just the score disagrees.
        text.replace(text.find("\"score\":30"), 10, "\"score\":99");
        WriteFile(folder / GameRecords::ReplayFileName(second), text);
    }
    std::string problem;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GameRecords::LoadReplay(second, problem));
    testing::internal::GetCapturedStderr();
    // The failed load also clears the flag on the best list, so the game is no longer offered for
    // watching.
    EXPECT_FALSE(GameRecords::Best()[1].hasReplay);
    EXPECT_TRUE(GameRecords::LoadReplay(GameRecords::Best()[0].id, problem)) << problem;

    // A damaged best list: the history of new games goes on.
    Damage("best.json");
    Restart();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GameRecords::Best().empty());
    testing::internal::GetCapturedStderr();
    GameRecords::AddClassicGame(Game(5, 1), Tape());
    // The old history was lost to the earlier damage, so the game just added stands alone in it.
    EXPECT_EQ(GameRecords::History().size(), 1u);
    EXPECT_EQ(GameRecords::Best().size(), 1u);
}

TEST_F(GameRecordsTest, TheChartHasAScaleForNoGameOneGameAndThirtyGames) {
    EXPECT_EQ(GameRecords::ChartTop({}), 10) << "an empty chart still has a scale";
    EXPECT_EQ(GameRecords::ChartTop({0}), 10);
    EXPECT_EQ(GameRecords::ChartTop({7}), 10);
    // The top is a round number at or above the highest score and never under 10: 37 goes to 50
    // and 1234 to 2000.
    EXPECT_EQ(GameRecords::ChartTop({37}), 50);
    EXPECT_EQ(GameRecords::ChartTop({1234}), 2000);
    EXPECT_TRUE(GameRecords::ChartScores().empty());
    GameRecords::AddClassicGame(Game(42, 3), std::nullopt);
    EXPECT_EQ(GameRecords::ChartScores(), std::vector<int>{42});
    // With the 42 from before there are 41 games. The last thirty are those with i from 10 to 39,
    // so scores run from 100 to 390 and the chart top becomes 500.
    for (int i = 0; i < 40; ++i) GameRecords::AddClassicGame(Game(i * 10, 3), std::nullopt);
    std::vector<int> last = GameRecords::ChartScores();
    ASSERT_EQ(last.size(), GameRecords::CHART_GAMES);
    EXPECT_EQ(last.front(), 100) << "the oldest of the last thirty games";
    EXPECT_EQ(last.back(), 390);
    EXPECT_EQ(GameRecords::ChartTop(last), 500);
}

}  // namespace
