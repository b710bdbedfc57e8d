// Nothing a player does is lost or surprising: the whole game driven through the headless runner
// by taps and keys, as a player would, read back from its snapshots.
#include "runner/ScriptedGame.h"

namespace {

constexpr const char* SEEN_CONTROLS = R"("is_guide_FirstGameControls_done": true)";
constexpr const char* CLASSIC = R"("game_mode": 0, "difficulty_index": 3)";

class FlowTest : public ScriptedGame {
protected:
    FlowTest() : ScriptedGame("brickwell-flow-") {}
};

}  // namespace

// The spot under PAUSE holds RESUME while paused: a second tap there carries on, never leaves.
TEST_F(FlowTest, ADoubleTapOnPauseStaysInTheGame) {
    auto s = Run(std::string(CLASSIC) + ", " + SEEN_CONTROLS, 2,
                 R"({"frame": 60, "tap": "pauseBtn"}, {"frame": 66, "tap": "sideResumeBtn"})", "65, 90");
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0]["state"], "PAUSED");
    EXPECT_EQ(s[1]["scene"], 2);
    EXPECT_EQ(s[1]["state"], "PLAYING");
}

// Leaving a paused game asks first; NO keeps the game as it was.
TEST_F(FlowTest, LeavingARunningGameAsksFirst) {
    auto s = Run(std::string(CLASSIC) + ", " + SEEN_CONTROLS, 2,
                 R"({"frame": 60, "tap": "pauseBtn"}, {"frame": 70, "tap": "menuBtn"},
                    {"frame": 100, "tap": "NoButton"}, {"frame": 130, "tap": "menuBtn"},
                    {"frame": 160, "tap": "YesButton"})",
                 "90, 125, 200");
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0]["scene"], 2);
    EXPECT_EQ(s[0]["dialogs"], Json::array({"YesNo"}));
    EXPECT_TRUE(Shows(s[0], "LEAVE GAME?"));
    EXPECT_EQ(s[1]["scene"], 2);
    EXPECT_EQ(s[1]["state"], "PAUSED");
    EXPECT_EQ(s[1]["dialogs"], Json::array());
    EXPECT_EQ(s[2]["scene"], 0) << "YES leaves";
}

// Over a paused game the settings dialog's RESUME resumes; on the level screen the same dialog is
// the settings and closes.
TEST_F(FlowTest, TheSettingsDialogsResumeResumesTheGame) {
    auto s = Run(std::string(CLASSIC) + ", " + SEEN_CONTROLS, 2,
                 R"({"frame": 60, "tap": "pauseBtn"}, {"frame": 70, "tap": "settingsBtn"},
                    {"frame": 100, "tap": "PauseResumeButton"})",
                 "95, 140");
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0]["dialogs"], Json::array({"Pause"}));
    EXPECT_TRUE(Shows(s[0], "PAUSED"));
    EXPECT_EQ(s[1]["state"], "PLAYING");
    EXPECT_EQ(s[1]["dialogs"], Json::array());

    s = Run(SEEN_CONTROLS, 1, R"({"frame": 30, "tap": "settingsBtn"}, {"frame": 60, "tap": "PauseResumeButton"})",
            "55, 90");
    ASSERT_GE(s.size(), 2u);
    EXPECT_TRUE(Shows(s[0], "SETTINGS"));
    EXPECT_TRUE(Shows(s[0], "CLOSE"));
    EXPECT_FALSE(Shows(s[0], "PAUSED"));
    EXPECT_FALSE(Shows(s[0], "RESUME"));
    EXPECT_EQ(s[1]["scene"], 1);
    EXPECT_EQ(s[1]["dialogs"], Json::array());
}

// The first game waits under its controls card, however long it is left; the first key starts it.
TEST_F(FlowTest, TheFirstGameWaitsUnderItsControlsCard) {
    auto s = Run(CLASSIC, 2, R"({"frame": 601, "key": "Down", "down": true}, {"frame": 602, "key": "Down", "down": false})",
                 "10, 600, 700");
    ASSERT_GE(s.size(), 3u);
    EXPECT_TRUE(Shows(s[0], "CONTROLS"));
    EXPECT_TRUE(Shows(s[1], "CONTROLS"));
    EXPECT_EQ(s[1]["current"], s[0]["current"]) << "nothing fell under the card";
    EXPECT_EQ(s[1]["passTime"], 0.0);
    EXPECT_FALSE(Shows(s[2], "CONTROLS"));
    EXPECT_EQ(s[2]["state"], "PLAYING");
    EXPECT_GT(s[2]["passTime"].get<double>(), 1.0);
    EXPECT_NE(s[2]["current"], s[0]["current"]);
}

// A player who starts with the keyboard presses Enter for the main answer at once: the privacy
// notice's OK, then PLAY at home, each with one press (the first key used to show the ring only).
TEST_F(FlowTest, TheFirstEnterPressesTheScreensMainAnswer) {
    auto s = Run(CLASSIC, 0,
                 R"({"frame": 30, "key": "Return", "down": true}, {"frame": 31, "key": "Return", "down": false},
                    {"frame": 60, "key": "Return", "down": true}, {"frame": 61, "key": "Return", "down": false})",
                 "20, 45, 120");
    ASSERT_GE(s.size(), 3u);
    EXPECT_TRUE(Shows(s[0], "YOUR PRIVACY"));
    EXPECT_FALSE(Shows(s[1], "YOUR PRIVACY"));
    EXPECT_EQ(s[1]["scene"], 0);
    EXPECT_EQ(s[2]["scene"], 2) << "Enter at home plays";
}

// Escape closes what lies on top first: the privacy notice, then the difficulty panel, and only on
// the bare home screen does it ask to quit. In the game it closes the controls card (starting the
// game, not pausing it), and on the result it goes back.
TEST_F(FlowTest, EscapeClosesTheTopmostPanelFirst) {
    auto s = Run("", 0,
                 R"({"frame": 30, "key": "Escape", "down": true}, {"frame": 31, "key": "Escape", "down": false},
                    {"frame": 60, "tap": "classicBtn"},
                    {"frame": 90, "key": "Escape", "down": true}, {"frame": 91, "key": "Escape", "down": false},
                    {"frame": 120, "key": "Escape", "down": true}, {"frame": 121, "key": "Escape", "down": false})",
                 "20, 40, 80, 100, 140");
    ASSERT_GE(s.size(), 5u);
    EXPECT_TRUE(Shows(s[0], "YOUR PRIVACY"));
    EXPECT_FALSE(Shows(s[1], "YOUR PRIVACY"));
    EXPECT_EQ(s[1]["dialogs"], Json::array()) << "no quit question over the notice";
    EXPECT_EQ(s[2]["home"]["difficultyPanel"], true);
    EXPECT_EQ(s[3]["home"]["difficultyPanel"], false);
    EXPECT_EQ(s[3]["dialogs"], Json::array());
    EXPECT_EQ(s[4]["dialogs"], Json::array({"QuitGame"}));

    s = Run(CLASSIC, 2, R"({"frame": 30, "key": "Escape", "down": true}, {"frame": 31, "key": "Escape", "down": false})",
            "20, 60");
    ASSERT_GE(s.size(), 2u);
    EXPECT_TRUE(Shows(s[0], "CONTROLS"));
    EXPECT_FALSE(Shows(s[1], "CONTROLS"));
    EXPECT_EQ(s[1]["state"], "PLAYING");
}

// The last seconds of a challenge level and the time-up read as such: the clock counts down in
// red, and the result names the clock, not a top-out.
TEST_F(FlowTest, ATimeUpSaysSo) {
    auto s = Run(R"("game_mode": 1, "current_world": 1, "current_level_world_1": 1, )" + std::string(SEEN_CONTROLS), 2,
                 "", "2500, 3150");
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0]["state"], "PLAYING");
    EXPECT_TRUE(Shows(s[0], s[0]["timer"].get<std::string>()));
    EXPECT_EQ(s[1]["state"], "ENDGAME");
    EXPECT_TRUE(Shows(s[1], "TIME'S UP"));
    EXPECT_TRUE(Shows(s[1], "THE CLOCK RAN OUT"));
    EXPECT_FALSE(Shows(s[1], "GAME OVER"));
}

// A classic level-up shows over the well, and the goal bar carries its numbers.
TEST_F(FlowTest, ALevelUpSaysSo) {
    std::string snapshots;
    for (int f = 60; f <= 2400; f += 20) snapshots += (snapshots.empty() ? "" : ", ") + std::to_string(f);
    auto s = Run(R"("game_mode": 0, "difficulty_index": 0, )" + std::string(SEEN_CONTROLS), 2,
                 "", snapshots, R"(, "autoplay": true)");
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(Shows(s[0], "0/8"));
    auto up = std::find_if(s.begin(), s.end(), [](const Json& j) { return j.value("diff", 0) == 1; });
    ASSERT_NE(up, s.end()) << "the bot reached level 1";
    EXPECT_TRUE(Shows(*up, "SPEED UP!"));
    EXPECT_TRUE(Shows(*up, "SPEED 1"));
    EXPECT_TRUE(Shows(*up, "0/10") || Shows(*up, "1/10") || Shows(*up, "2/10"));
    EXPECT_FALSE(Shows(s.back(), "SPEED UP!")) << "the banner goes";
}

// The hold by touch: the HOLD button in the bar and the hold box both put the piece aside, once
// per piece; a second tap on the spent hold changes nothing and says so.
TEST_F(FlowTest, TheHoldButtonHoldsOncePerPiece) {
    for (const char* name : {"holdBtn", "holdBox"}) {
        SCOPED_TRACE(name);
        const std::string tap = std::string(R"("tap": ")") + name + R"("})";
        auto s = Run(std::string(CLASSIC) + ", " + SEEN_CONTROLS, 2,
                     R"({"frame": 40, )" + tap + R"(, {"frame": 50, )" + tap, "35, 45, 55");
        ASSERT_GE(s.size(), 3u);
        const Json &before = s[0], &held = s[1], &again = s[2];
        EXPECT_EQ(before["hold"], -1);
        EXPECT_EQ(held["hold"], before["current"]["type"]) << "the piece went into the box";
        EXPECT_EQ(held["current"]["type"], before["next"][0]) << "the next piece came in";
        EXPECT_EQ(held["sounds"], Json::array({"Hold"}));
        EXPECT_EQ(again["hold"], held["hold"]);
        EXPECT_EQ(again["current"]["type"], held["current"]["type"]);
        EXPECT_EQ(again["next"], held["next"]);
        EXPECT_EQ(again["sounds"], Json::array({"CantHold"}));
    }
}
