// The game answers what the player does, in words a player reads: the whole game driven through
// the headless runner by taps and keys, read back from the texts of its snapshots.
#include <string>
#include <vector>

#include "runner/ScriptedGame.h"

namespace {

constexpr const char* SEEN_CONTROLS = R"("Privacy": 1, "is_guide_FirstGameControls_done": true)";
// The narrow no-break space between digit groups, in UTF-8.
constexpr const char* NNBSP = "\u202F";

class FeelTest : public ScriptedGame {
protected:
    FeelTest() : ScriptedGame("brickwell-feel-") {}

    // Every run starts past the privacy notice and the first game's controls card.
    std::vector<Json> Run(const std::string& prefs, int scene, const std::string& events, const std::string& snapshots,
                          const std::string& extra = "", std::vector<const char*> args = {}) {
        return ScriptedGame::Run(std::string(SEEN_CONTROLS) + (prefs.empty() ? "" : ", ") + prefs, scene, events,
                                 snapshots, extra, std::move(args));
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

// Texts that name what to press say it for the input in use: keys (and the mouse) name keys, and
// after a tap the same texts name the buttons to tap.
TEST_F(FeelTest, KeyWordsTurnToTapWordsAfterATap) {
    auto s = Run(R"("game_mode": 0)", 2,
                 R"({"frame": 40, "key": "Escape", "down": true}, {"frame": 41, "key": "Escape", "down": false},
                    {"frame": 70, "tap": "sideResumeBtn"}, {"frame": 90, "tap": "pauseBtn"},
                    {"frame": 120, "key": "Escape", "down": true}, {"frame": 121, "key": "Escape", "down": false},
                    {"frame": 130, "key": "Escape", "down": true}, {"frame": 131, "key": "Escape", "down": false})",
                 "60, 110, 140");
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0]["state"], "PAUSED");
    EXPECT_TRUE(Shows(s[0], "Press Esc or Resume"));
    EXPECT_TRUE(Shows(s[0], "F OR CLICK TO HOLD"));
    EXPECT_EQ(s[1]["state"], "PAUSED");
    EXPECT_TRUE(Shows(s[1], "Tap Resume to play on"));
    EXPECT_TRUE(Shows(s[1], "TAP TO HOLD"));
    EXPECT_FALSE(Shows(s[1], "Press Esc or Resume"));
    EXPECT_EQ(s[2]["state"], "PAUSED");
    EXPECT_TRUE(Shows(s[2], "Press Esc or Resume")) << "a key brings the key words back";

    // The first game's card, opened after a tap, names the buttons and no keys.
    s = Run(R"("game_mode": 0, "is_guide_FirstGameControls_done": false)", 0, R"({"frame": 20, "tap": "playBtn"})",
            "60");
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Shows(s[0], "CONTROLS"));
    EXPECT_TRUE(Shows(s[0], "Tap to play"));
    EXPECT_FALSE(Shows(s[0], "Space")) << "no key names on a card read by touch";

    // Opened with Enter on PLAY, the card names the keys: a press the keyboard makes is no tap.
    s = Run(R"("game_mode": 0, "is_guide_FirstGameControls_done": false)", 0,
            R"({"frame": 20, "key": "Return", "down": true}, {"frame": 21, "key": "Return", "down": false})", "60");
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Shows(s[0], "CONTROLS"));
    EXPECT_TRUE(Shows(s[0], "Click or press a key to play"));
    EXPECT_FALSE(Shows(s[0], "Tap to play"));
}

// A step arrow at the end of its range is off: it can no longer be tapped, and the other way can.
TEST_F(FeelTest, ArrowsAtTheEndOfTheirRangeAreOff) {
    struct Case {
        const char* prefs;
        int scene;
        const char* off;
        const char* on;
    };
    const Case cases[] = {
        {R"("difficulty_index": 1)", 0, "prevBtn", "nextBtn"},
        {R"("difficulty_index": 15)", 0, "nextBtn", "prevBtn"},
        {R"("unlocked_world": 1)", 1, "prevWorldBtn", "nextWorldBtn"},
        {R"("unlocked_world": 4)", 1, "nextWorldBtn", "prevWorldBtn"},
    };
    for (const Case& c : cases) {
        auto s = Run(c.prefs, c.scene, "", "", "", {"--list", "20"});
        ASSERT_FALSE(s.empty()) << c.prefs;
        const auto& tappable = s[0]["tappable"];
        EXPECT_EQ(std::count(tappable.begin(), tappable.end(), Json(c.off)), 0) << c.prefs;
        EXPECT_EQ(std::count(tappable.begin(), tappable.end(), Json(c.on)), 1) << c.prefs;
    }
}

// The classic game's rising value has one name on every screen that shows it: its speed.
TEST_F(FeelTest, TheClassicSpeedHasOneName) {
    struct Case {
        const char* where;
        int scene;
        std::string events;
        const char* name;
    };
    const Case cases[] = {
        {"home", 0, "", "CLASSIC SPEED"},
        {"the panel", 0, R"({"frame": 10, "tap": "classicBtn"})", "CHOOSE SPEED"},
        {"the game", 2, "", "SPEED"},
        {"the result", 2, DropUntilTopOut(), "SPEED"},
    };
    for (const Case& c : cases) {
        auto s = Run(R"("game_mode": 0)", c.scene, c.events, "1000");
        ASSERT_FALSE(s.empty()) << c.where;
        EXPECT_TRUE(Shows(s[0], c.name)) << c.where;
        for (const auto& t : s[0]["texts"]) {
            const std::string text = t.get<std::string>();
            EXPECT_EQ(text.find("DIFFICULTY"), std::string::npos) << c.where << ": " << text;
            EXPECT_EQ(text.find("LEVEL"), std::string::npos) << c.where << ": " << text;
        }
    }
}
