// Faults a player met, played again through the headless runner: the real game, driven by a
// script's keys and taps, read back from the snapshots it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Json.h"
#include "engine/PrefStore.h"
#include "runner/CommandLine.h"
#include "runner/HeadlessRunner.h"
#include "scenes/GameSetup.h"

namespace fs = std::filesystem;

namespace {

class PlayScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brickwell-play-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        PrefStore::Reset();
        fs::remove_all(folder);
    }

    // Runs a script on the whole game and gives its snapshots by frame (the closing line too).
    std::map<int, Json> Play(Json script) {
        script["prefsDir"] = (folder / "store").string();
        // The controls card of the very first game is not what these stories are about.
        script["prefs"]["is_guide_FirstGameControls_done"] = 1;
        std::string path = (folder / "script.json").string();
        std::ofstream(path) << script.dump();
        const char* argv[] = {"brickwell", "--headless", "--script", path.c_str()};
        CommandLine options = CommandLine::Parse(4, argv);
        EXPECT_EQ(options.error, "");
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(HeadlessRunner(in, out, err).Run(options, GameSetup), 0) << err.str();
        std::map<int, Json> byFrame;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            Json snapshot = Json::parse(line);
            byFrame[snapshot["frame"].get<int>()] = snapshot;
        }
        return byFrame;
    }
    static int Column(const Json& snapshot) { return snapshot["current"]["pos"][0].get<int>(); }

    fs::path folder;
};

// A tap on an on-screen arrow, or a key pressed and released within one frame, moves the piece
// one column, at once, like a held press does.
TEST_F(PlayScriptTest, ATapShorterThanAFrameMovesThePieceOnce) {
    auto shots = Play(Json::parse(R"({
        "seed": 5, "scene": 2, "frames": 60,
        "events": [
            {"frame": 10, "tap": "leftBtn"},
            {"frame": 20, "key": "Left", "down": true}, {"frame": 20, "key": "Left", "down": false},
            {"frame": 30, "tap": "rightBtn"},
            {"frame": 40, "key": "D", "down": true}, {"frame": 40, "key": "D", "down": false}
        ],
        "snapshots": [9, 10, 20, 30, 40]
    })"));
    const int start = Column(shots[9]);
    EXPECT_EQ(Column(shots[10]), start - 1) << "the tap on the left button";
    EXPECT_EQ(Column(shots[20]), start - 2) << "the quick Left key";
    EXPECT_EQ(Column(shots[30]), start - 1) << "the tap on the right button";
    EXPECT_EQ(Column(shots[40]), start) << "the quick D key";
}

// Escape over the settings dialog answers the dialog: the game stays paused behind it, and what
// was switched in the dialog is kept.
TEST_F(PlayScriptTest, EscapeInTheSettingsDialogOverThePauseCardKeepsTheGamePaused) {
    auto shots = Play(Json::parse(R"({
        "seed": 3, "scene": 2, "frames": 120,
        "events": [
            {"frame": 10, "key": "Escape", "down": true}, {"frame": 11, "key": "Escape", "down": false},
            {"frame": 20, "tap": "settingsBtn"},
            {"frame": 60, "tap": "PauseSoundToggle"},
            {"frame": 70, "key": "Escape", "down": true}, {"frame": 71, "key": "Escape", "down": false}
        ],
        "snapshots": [65, 119]
    })"));
    EXPECT_EQ(shots[65]["dialogs"], Json::array({"Pause"}));
    EXPECT_EQ(shots[119]["state"], "PAUSED");
    EXPECT_EQ(shots[119]["dialogs"], Json::array());
    EXPECT_EQ(shots[119]["prefs"]["sound_enabled"], 0);
}

// The challenge clock shows the level's whole time from the first frame.
TEST_F(PlayScriptTest, TheChallengeClockStartsAtTheLevelsWholeTime) {
    auto shots = Play(Json::parse(R"({
        "seed": 2, "scene": 2, "frames": 70, "prefs": {"game_mode": 1},
        "snapshots": [1, 2, 61]
    })"));
    const int time = int(shots[1]["remainTime"].get<double>());
    ASSERT_GT(time, 1);
    auto clock = [](int seconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60 % 60, seconds % 60);
        return std::string(text);
    };
    EXPECT_EQ(shots[1]["timer"], clock(time));
    EXPECT_EQ(shots[61]["timer"], clock(time - 1)) << "a second later";
}

}  // namespace
