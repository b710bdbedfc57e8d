#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Json.h"
#include "progress/Replay.h"
#include "runner/CommandLine.h"
#include "runner/HeadlessRunner.h"
#include "scenes/GameSetup.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Replays from outside, as a player shares one: a classic game played by a script keeps its
// replay in the data folder, and `--headless --replay FILE` plays that file to its end.
class ReplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brickwell-replay-run-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Result {
        int code = 0;
        Json last;
        // Every line printed but the last one.
        std::vector<Json> snapshots;
        std::string errors;
    };
    Result Run(std::vector<std::string> args) {
        std::vector<std::string> all = {"brickwell", "--headless"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<const char*> argv;
        for (auto& a : all) argv.push_back(a.c_str());
        CommandLine options = CommandLine::Parse(int(argv.size()), argv.data());
        EXPECT_EQ(options.error, "");
        std::istringstream in;
        std::ostringstream out, err;
        Result r;
        r.code = HeadlessRunner(in, out, err).Run(options, GameSetup);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            if (!r.last.is_null()) r.snapshots.push_back(r.last);
            r.last = Json::parse(line);
        }
        r.errors = err.str();
        return r;
    }
    // A classic game: the game's own player plays it for `botFrames`, then the first key takes over
    // and every piece is dropped until the well is full; `after` are events once it has ended
    // (the result panel is up by the game's last frame).
    Result PlayWithBot(int seed, int botFrames, Json after = Json::array(), Json snapshots = Json::array()) {
        Json events = Json::array();
        for (int f = botFrames; f < botFrames + 2400; f += 12) {
            events.push_back({{"frame", f}, {"key", "Space"}, {"down", true}});
            events.push_back({{"frame", f + 2}, {"key", "Space"}, {"down", false}});
        }
        for (const Json& e : after) events.push_back(e);
        Json script = {{"seed", seed},  {"prefs", {{"game_mode", 0}, {"difficulty_index", 3}, {"is_guide_FirstGameControls_done", true}}},
                       {"scene", 2},    {"frames", botFrames + 2600},
                       {"events", events}, {"prefsDir", (folder / "data").string()}, {"snapshots", snapshots},
                       {"autoplay", true}};
        std::ofstream(folder / "bot.json") << script.dump();
        return Run({"--script", (folder / "bot.json").string()});
    }
    // A classic game: pieces moved now and then and dropped until the well is full.
    Result PlayClassic() {
        Json events = Json::array();
        for (int f = 10; f < 2400; f += 16) {
            if (f % 48 == 10) events.push_back({{"frame", f}, {"key", "Left"}, {"down", true}});
            if (f % 48 == 26) events.push_back({{"frame", f}, {"key", "Left"}, {"down", false}});
            if (f % 80 == 42) events.push_back({{"frame", f}, {"key", "Up"}, {"down", true}});
            events.push_back({{"frame", f + 8}, {"key", "Space"}, {"down", true}});
            events.push_back({{"frame", f + 9}, {"key", "Space"}, {"down", false}});
        }
        Json script = {{"seed", 9},     {"prefs", {{"game_mode", 0}, {"difficulty_index", 3}}},
                       {"scene", 2},    {"frames", 2500},
                       {"events", events}, {"prefsDir", (folder / "data").string()}};
        std::ofstream(folder / "game.json") << script.dump();
        return Run({"--script", (folder / "game.json").string()});
    }

    // The texts of a snapshot from `from` up to (not with) `to`.
    static std::vector<std::string> Between(const Json& snapshot, const std::string& from, const std::string& to) {
        std::vector<std::string> out;
        bool in = false;
        for (const Json& t : snapshot["texts"]) {
            const std::string text = t.get<std::string>();
            if (text == to && in) break;
            if (in) out.push_back(text);
            in = in || text == from;
        }
        return out;
    }

    fs::path folder;
};

// Three classic games played by scripts: the trophy on the last one's result panel and the
// button beside BEST at home open the records sheet with a click, and the sheet's texts list the
// games best first with the chart of them.
TEST_F(ReplayRunTest, ThreeGamesShowOnTheSheetBestFirstWithTheirChart) {
    std::vector<int> scores;
    for (int frames : {1200, 3600}) {
        Result game = PlayWithBot(1, frames);
        ASSERT_EQ(game.code, 0) << game.errors;
        ASSERT_EQ(game.last["state"], "ENDGAME");
        scores.push_back(game.last["score"].get<int>());
    }
    Result third = PlayWithBot(2, 2400, Json::array({{{"frame", 2400 + 2450}, {"tap", "leaderboardBtn"}}}), Json::array({2400 + 2500}));
    ASSERT_EQ(third.code, 0) << third.errors;
    scores.push_back(third.last["score"].get<int>());
    std::vector<int> sorted = scores;
    std::sort(sorted.rbegin(), sorted.rend());
    ASSERT_NE(sorted.front(), sorted.back()) << "games of different scores show the order";

    // Home, past the first launch's notice (a snapshot takes its click), and the button beside BEST.
    Json home = {{"seed", 1}, {"scene", 0}, {"frames", 100}, {"prefsDir", (folder / "data").string()},
                 {"events", Json::array({{{"frame", 20}, {"tap", "privacyOkBtn"}}, {{"frame", 40}, {"tap", "recordsBtn"}}})},
                 {"snapshots", Json::array({30, 90})}};
    std::ofstream(folder / "home.json") << home.dump();
    Result sheet = Run({"--script", (folder / "home.json").string()});
    ASSERT_EQ(sheet.code, 0) << sheet.errors;
    ASSERT_EQ(sheet.snapshots.size(), 2u);
    for (const Json& shown : {third.snapshots.at(0), sheet.snapshots.at(1)}) {
        const std::vector<std::string> rows = Between(shown, "BEST GAMES", "LAST 30 GAMES");
        // Each row: rank, score, lines, level, time, date.
        ASSERT_GE(rows.size(), 6u + 3 * 6) << shown["texts"].dump();
        for (size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(rows[6 + row * 6], std::to_string(row + 1));
            EXPECT_EQ(rows[6 + row * 6 + 1], std::to_string(sorted[row])) << "row " << row + 1;
        }
        EXPECT_EQ(rows.size(), 6u + 3 * 6) << "three games, three rows";
        const std::vector<std::string> chart = Between(shown, "LAST 30 GAMES", "CLOSE");
        EXPECT_NE(std::find(chart.begin(), chart.end(), "BEST " + std::to_string(sorted[0])), chart.end()) << shown["texts"].dump();
        const Json& sounds = shown["sounds"];
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), "Click"), sounds.end()) << "the button clicks";
    }
}

TEST_F(ReplayRunTest, AReplayPlayedHeadlessReachesTheRecordedScoreAndATamperedOneSaysItDoesNot) {
    Result game = PlayClassic();
    ASSERT_EQ(game.code, 0) << game.errors;
    ASSERT_EQ(game.last["state"], "ENDGAME");
    const fs::path replay = folder / "data" / "replay-1.json";
    ASSERT_TRUE(fs::exists(replay));

    Result watched = Run({"--replay", replay.string()});
    EXPECT_EQ(watched.code, 0) << watched.errors;
    EXPECT_EQ(watched.last["state"], "ENDGAME");
    EXPECT_EQ(watched.last["score"], game.last["score"]);
    EXPECT_EQ(watched.last["lines"], game.last["lines"]);
    EXPECT_EQ(watched.last["board"], game.last["board"]);
    EXPECT_EQ(watched.last["replay"]["reproduced"], true);

    // The same file with the second half of its commands lost.
    Json j = Json::parse(ReadFile(replay));
    Json& commands = j["commands"];
    commands.erase(commands.begin() + std::ptrdiff_t(commands.size() / 2), commands.end());
    std::ofstream(folder / "cut.json") << j.dump();
    testing::internal::CaptureStderr();
    Result cut = Run({"--replay", (folder / "cut.json").string()});
    cut.errors += testing::internal::GetCapturedStderr();
    EXPECT_EQ(cut.code, 3);
    EXPECT_EQ(cut.last["replay"]["reproduced"], false);
    EXPECT_NE(cut.errors.find("no longer plays as it was recorded"), std::string::npos) << cut.errors;

    // A file that is no replay, or one recorded under other rules, is refused with a reason.
    Json otherRules = Json::parse(ReadFile(replay));
    ASSERT_EQ(otherRules["rules"], Replay::RULES);
    otherRules["rules"] = Replay::RULES + 1;
    const std::pair<std::string, std::string> refused[] = {
        {"{\"format\": \"brickwell-replay\", \"version\": 1}", "\"game\""},
        {otherRules.dump(), "other rules of the game"},
    };
    for (const auto& [text, said] : refused) {
        std::ofstream(folder / "bad.json", std::ios::trunc) << text;
        Result bad = Run({"--replay", (folder / "bad.json").string()});
        EXPECT_EQ(bad.code, 2);
        EXPECT_NE(bad.errors.find("cannot be played"), std::string::npos) << bad.errors;
        EXPECT_NE(bad.errors.find(said), std::string::npos) << bad.errors;
    }
    // A replay written before replays named their rules plays as it always did.
    Json before = Json::parse(ReadFile(replay));
    before.erase("rules");
    std::ofstream(folder / "before.json") << before.dump();
    Result old = Run({"--replay", (folder / "before.json").string()});
    EXPECT_EQ(old.code, 0) << old.errors;
    EXPECT_EQ(old.last["replay"]["reproduced"], true);
}

// A second copy of the game on the same data folder (the first holds the folder's lock) keeps its
// games to itself: it writes, moves and removes no records file there, not even a damaged one.
TEST_F(ReplayRunTest, ASecondCopyOnTheSameFolderWritesNoRecordsFile) {
    const fs::path data = folder / "data";
    const std::string damaged = "{\"format\": \"brickwell-be";
    std::ofstream(data / "best.json") << damaged;
    int first = ::open((data / "prefs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0) << "this test stands for the first copy";
    testing::internal::CaptureStderr();
    Result second = PlayClassic();
    second.errors += testing::internal::GetCapturedStderr();
    ::close(first);
    ASSERT_EQ(second.code, 0) << second.errors;
    ASSERT_EQ(second.last["state"], "ENDGAME");
    EXPECT_NE(second.errors.find("another copy of the game is using"), std::string::npos) << second.errors;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(data)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"best.json", "prefs.lock"})) << "only what was there";
    EXPECT_EQ(ReadFile(data / "best.json"), damaged) << "the other copy's file is left as it is";

    // Once the folder is free, the next start keeps its games there.
    testing::internal::CaptureStderr();
    Result alone = PlayClassic();
    alone.errors += testing::internal::GetCapturedStderr();
    ASSERT_EQ(alone.code, 0) << alone.errors;
    EXPECT_TRUE(fs::exists(data / "best.json.bad"));
    EXPECT_TRUE(fs::exists(data / "history.json"));
    EXPECT_TRUE(fs::exists(data / "replay-1.json"));
}

TEST_F(ReplayRunTest, ADamagedHistoryLeavesTheStoreAndTheOtherRecordsIntact) {
    ASSERT_EQ(PlayClassic().code, 0);
    const std::string best = ReadFile(folder / "data" / "best.json");
    std::ofstream(folder / "data" / "history.json", std::ios::trunc) << "{\"format\": \"brickwell-his";
    testing::internal::CaptureStderr();
    Result again = PlayClassic();
    again.errors += testing::internal::GetCapturedStderr();
    ASSERT_EQ(again.code, 0) << again.errors;
    EXPECT_NE(again.errors.find("history.json"), std::string::npos) << again.errors;
    EXPECT_TRUE(fs::exists(folder / "data" / "history.json.bad"));
    // The store's records and the best games are as they were, with the new game added.
    EXPECT_EQ(again.last["prefs"]["numof_enter_scene_Game"], 2) << "the store was read as it was";
    Json list = Json::parse(ReadFile(folder / "data" / "best.json"));
    ASSERT_EQ(list["games"].size(), 2u);
    Json history = Json::parse(ReadFile(folder / "data" / "history.json"));
    EXPECT_EQ(history["games"].size(), 1u) << "the history starts again from the new game";
    EXPECT_EQ(Json::parse(best)["games"][0]["id"], 1);
}

}  // namespace
