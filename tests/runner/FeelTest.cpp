// The game answers what the player does, in words a player reads: the whole game driven through
// the headless runner by taps and keys, read back from the texts of its snapshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/PrefStore.h"
#include "runner/CommandLine.h"
#include "runner/HeadlessRunner.h"
#include "scenes/GameSetup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SEEN_CONTROLS = R"("Privacy": 1, "is_guide_FirstGameControls_done": true)";
// The narrow no-break space between digit groups, in UTF-8.
constexpr const char* NNBSP = "\u202F";

class FeelTest : public ::testing::Test {
protected:
    void TearDown() override {
        Engine::Reset();
        PrefStore::Reset();
        fs::remove_all(folder);
    }

    // Runs a script on the real game and returns its snapshots by frame (the end line last).
    std::vector<Json> Run(const std::string& prefs, int scene, const std::string& events, const std::string& snapshots,
                          const std::string& extra = "", const std::string& window = "") {
        folder = fs::temp_directory_path() /
                 ("brickwell-feel-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(++runs));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string script = (folder / "run.json").string();
        std::ofstream(script) << R"({"seed": 3, "scene": )" << scene << R"(, "prefs": {)" << SEEN_CONTROLS
                              << (prefs.empty() ? "" : ", ") << prefs << R"(}, "prefsDir": )"
                              << Json((folder / "store").string()).dump() << R"(, "events": [)" << events
                              << R"(], "snapshots": [)" << snapshots << "]" << extra << "}";
        std::vector<const char*> argv = {"brickwell", "--headless", "--script", script.c_str()};
        if (!window.empty()) argv.insert(argv.end(), {"--window", window.c_str()});
        CommandLine options = CommandLine::Parse(int(argv.size()), argv.data());
        EXPECT_EQ(options.error, "");
        std::istringstream in;
        std::ostringstream out, err;
        int code = HeadlessRunner(in, out, err).Run(options, GameSetup);
        EXPECT_EQ(code, 0) << err.str();
        std::vector<Json> lines;
        std::istringstream read(out.str());
        for (std::string line; std::getline(read, line);) lines.push_back(Json::parse(line));
        Engine::Reset();
        PrefStore::Reset();
        return lines;
    }

    static bool Shows(const Json& snapshot, const std::string& text) {
        const auto& texts = snapshot["texts"];
        return std::find(texts.begin(), texts.end(), Json(text)) != texts.end();
    }

    // The texts of a snapshot that begin with `prefix`.
    static std::vector<std::string> Starting(const Json& snapshot, const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& t : snapshot["texts"])
            if (t.get<std::string>().rfind(prefix, 0) == 0) found.push_back(t.get<std::string>());
        return found;
    }

    static std::string Every(int from, int to, int step) {
        std::string s;
        for (int f = from; f <= to; f += step) s += (s.empty() ? "" : ", ") + std::to_string(f);
        return s;
    }

    fs::path folder;
    int runs = 0;
};

// Drops pieces straight down, one every few frames, until the well tops out.
std::string DropUntilTopOut() {
    std::string events;
    for (int f = 30; f < 900; f += 12)
        events += std::string(events.empty() ? "" : ", ") + R"({"frame": )" + std::to_string(f) +
                  R"(, "key": "Space", "down": true}, {"frame": )" + std::to_string(f + 1) +
                  R"(, "key": "Space", "down": false})";
    return events;
}

}  // namespace

// Long scores part their digits in threes wherever a score shows: the home screen's best, and the
// result's score and best; five digits stay as they are.
TEST_F(FeelTest, LongScoresReadInGroupsOfThree) {
    auto s = Run(R"("high_score": 987654)", 0, "", "10");
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Shows(s[0], std::string("987") + NNBSP + "654"));

    s = Run(R"("high_score": 98765)", 0, "", "10");
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Shows(s[0], "98765"));

    s = Run(R"("game_mode": 0, "high_score": 1234567)", 2, DropUntilTopOut(), "1000");
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s[0]["state"], "ENDGAME");
    EXPECT_TRUE(Shows(s[0], std::string("1") + NNBSP + "234" + NNBSP + "567"));
}

// Each clear floats its points up from its rows for a moment; a game that cleared nothing says so
// on its result instead of praising it.
TEST_F(FeelTest, AClearShowsItsPointsAndAnEmptyGameIsNotPraised) {
    auto s = Run(R"("game_mode": 0, "difficulty_index": 0)", 2, "", Every(10, 1000, 5), R"(, "autoplay": true)");
    auto cleared = std::find_if(s.begin(), s.end(), [](const Json& j) { return j.value("lines", 0) > 0; });
    ASSERT_NE(cleared, s.end()) << "the bot cleared a row";
    auto before = cleared - 1;
    EXPECT_EQ(Starting(*before, "+"), std::vector<std::string>{"+1"}) << "the points show as the row goes";
    auto gone = std::find_if(cleared, s.end(), [](const Json& j) { return Starting(j, "+").empty(); });
    ASSERT_NE(gone, s.end()) << "the points go";
    EXPECT_LE((*gone)["frame"].get<int>() - (*before)["frame"].get<int>(), 70);

    s = Run(R"("game_mode": 0)", 2, DropUntilTopOut(), "1000");
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s[0]["state"], "ENDGAME");
    ASSERT_EQ(s[0]["score"], 0);
    EXPECT_TRUE(Shows(s[0], "NO ROWS THIS TIME"));
    EXPECT_FALSE(Shows(s[0], "WELL PLAYED"));
}

// Both confirmations of a paused game have a title over their question.
TEST_F(FeelTest, ConfirmationsHaveATitle) {
    struct Case {
        const char* button;
        const char* title;
        const char* question;
    };
    for (Case c : {Case{"pauseReplayBtn", "REPLAY?", "Do you want to replay the game ?"},
                   Case{"menuBtn", "LEAVE GAME?", "This game will be lost."}}) {
        auto s = Run(R"("game_mode": 0)", 2,
                     R"({"frame": 40, "tap": "pauseBtn"}, {"frame": 60, "tap": ")" + std::string(c.button) + R"("})",
                     "100");
        ASSERT_FALSE(s.empty()) << c.button;
        EXPECT_EQ(s[0]["dialogs"], Json::array({"YesNo"})) << c.button;
        EXPECT_TRUE(Shows(s[0], c.title)) << c.button;
        EXPECT_TRUE(Shows(s[0], c.question)) << c.button;
    }
}
