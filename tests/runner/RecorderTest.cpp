/*
 * Checks that a recorded game, played back, ends in the state the recording ended in: once inside
 * the test process and once with the real program, windowed and then headless. The in-process test
 * drives the engine by hand, so its two loops must make matching calls: launch, start the recorder
 * or playback, load the scene, then run each frame and clear its input with Input::BeginFrame.
 * Finish leaves two files, the script and an end state beside it, and the replay is held against
 * the second. The other tests cover quitting on a still screen, scripts that are refused and the
 * command line options.
 */
#include "runner/Recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bot/Autoplay.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/MainController.h"
#include "runner/PlayOptions.h"
#include "runner/ScriptPlayback.h"
#include "scenes/GameSetup.h"

namespace fs = std::filesystem;

namespace {

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("brickwell-recorder-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // Engine, scenes, store and clock are reached through static calls and outlive a test, so
        // each is put back here.
        SceneManager::Clear();
        Engine::Reset();
        PrefStore::Reset();
        Time::SetWallClock(nullptr);
        fs::remove_all(folder);
    }
    // The game as main starts it: scenes, a store in its own folder holding `records`, the seed.
    void Launch(const std::string& storeName, uint64_t seed) {
        // One test launches twice in one process, so the first game's state has to go before the
        // second starts. A different store name gives the second launch an empty store.
        SceneManager::Clear();
        Engine::Reset();
        PrefStore::Reset();
        GameSetup();
        PrefStore::Open((folder / storeName).string());
        Random::Seed(seed);
        Engine::SetScreenSize({540, 960});
    }
    static Json Read(const fs::path& path) {
        std::ifstream file(path);
        return Json::parse(file);
    }

    fs::path folder;
};

// A game in a window, as far as the recording can tell: frames of uneven length, a clock that
// also moves while a frame runs, the bot at the keys from the home screen, a pause of the
// application, and then a person who takes over and plays a few keys of their own.
TEST_F(RecorderTest, ARecordedGameReplaysToTheSameEnd) {
    const fs::path script = folder / "game.json";
    // Microseconds, moved only by this test: by each reading and by each frame's length.
    int64_t now = 0;
    Launch("window", 4242);
    // Set in the "window" store only. The replay opens another store, so this value can reach its
    // final prefs only through the recording.
    PrefStore::SetInt("difficulty_index", 4);  // a record from an earlier session
    Recorder recorder;
    // Every reading moves the clock by 3, so two readings within one frame differ, the first
    // giving 3 and the next 6.
    recorder.Start(4242, [&now] { return now += 3; });
    // Loaded after Start, as the replay loads after Begin, so what the scene does while loading
    // falls inside both.
    SceneManager::LoadSceneNow(0);
    Autoplay autoplay;
    const int FRAMES = 60 * 40;
    for (int f = 1; f <= FRAMES; ++f) {
        if (f == 900) Engine::ApplicationPause(true);
        if (f == 960) Engine::ApplicationPause(false);
        if (f == 2000) Input::KeyEvent(KeyCode::Left, true);  // the person takes over
        if (f == 2010) Input::KeyEvent(KeyCode::Left, false);
        if (f == 2030) {
            // Both events come before the frame runs, so looking only at which keys are held would
            // show nothing.
            Input::KeyEvent(KeyCode::Up, true);
            Input::KeyEvent(KeyCode::Up, false);  // down and up within one frame
        }
        // Never released: the recording ends with this key still held.
        if (f == 2040) Input::KeyEvent(KeyCode::Space, true);
        // The bot goes before the recorder, so its keys for this frame are already in when the
        // recorder's turn comes.
        autoplay.BeforeFrame();
        recorder.BeforeFrame();
        // The test for 7 comes first: frame 21 divides by both and lasts 2.5/60 s, frame 9 lasts
        // 0.6/60 s, frame 10 1/60 s.
        float seconds = (f % 7 == 0 ? 2.5f : f % 3 == 0 ? 0.6f : 1.0f) / 60.f;
        now += int64_t(seconds * 1e6f);
        Engine::Frame(seconds);
        recorder.AfterFrame();
        Input::BeginFrame();
    }
    // Both runs call the quit handler before their end state is taken, so whatever it saves counts
    // in the comparison.
    Engine::RunQuitHandler();
    std::string problem;
    ASSERT_TRUE(recorder.Finish(script.string(), problem)) << problem;
    EXPECT_FALSE(autoplay.Active());
    ASSERT_TRUE(MainController::instance) << "the bot should have started a classic game";
    // Without a cleared line the comparison below would prove little.
    EXPECT_GT(MainController::instance->clearedLine, 0);
    Json expected = Read(script.string() + ".end.json");

    Json json = Read(script);
    ScriptPlayback playback;
    // Take also removes the keys it handles from the json, which the size check below relies on.
    ASSERT_TRUE(ScriptPlayback::Take(json, playback, problem)) << problem;
    EXPECT_TRUE(playback.Replaying());
    EXPECT_EQ(json.size(), 3u) << "only seed, scene and frames are left for the script reader: " << json.dump();
    ASSERT_EQ(json["frames"], FRAMES);

    Launch("replay", json["seed"].get<uint64_t>());
    playback.Begin();
    SceneManager::LoadSceneNow(json["scene"].get<int>());
    // Counted from 1 like the recorded loop, with no Autoplay: the bot's keys have to come from
    // the recording.
    for (long f = 1; f <= FRAMES; ++f) {
        playback.BeforeFrame(f);
        Engine::Frame(playback.FrameSeconds(f));
        Input::BeginFrame();
    }
    playback.End();
    Engine::RunQuitHandler();
    Json actual = Recorder::EndState();
    for (const char* field : {"frame", "scene", "state", "score", "lines", "diff", "current", "board", "hold", "next"})
        EXPECT_EQ(actual[field], expected[field]) << field;
    EXPECT_EQ(actual["prefs"], expected["prefs"]);
}

// Gives the command's standard output only. The exit status is dropped, so a caller that needs it
// has the command echo it, and a pipe that cannot be opened gives an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A still home screen draws no frame after the first few: --quit-after-frames still quits once
// that many frames have run.
TEST_F(RecorderTest, QuitAfterFramesQuitsOnAStillScreen) {
    const std::string game = std::string(BRICKWELL_BINARY_DIR) + "/brickwell";
    if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
    const std::string dir = folder.string();
    const auto started = std::chrono::steady_clock::now();
    // A game that hangs is killed after 30 seconds and then prints "exit 137", so the search for
    // "exit 0" fails.
    std::string said = Shell("cd " + dir + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 30 " + game +
                             " --data-dir " + dir + "/data --quit-after-frames 14 2>&1; echo \"exit $?\"");
    EXPECT_NE(said.find("first frame presented"), std::string::npos) << said;
    EXPECT_NE(said.find("exit 0"), std::string::npos) << said;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
}

// The real program: a game played by the bot in a window (SDL's dummy video driver) and recorded,
// then the recording run by the headless runner. Both must end in the same state.
TEST_F(RecorderTest, AGameRecordedInTheWindowReplaysHeadlessToTheSameEnd) {
    const std::string game = std::string(BRICKWELL_BINARY_DIR) + "/brickwell";
    if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
    if (Shell(game + " --help").find("--record") == std::string::npos) GTEST_SKIP() << "this build cannot record";
    const std::string dir = folder.string(), script = dir + "/window.json";
    // Eight seconds of play: the privacy notice of a first launch, the home screen, then the game.
    std::string window = "cd " + dir + " && HOME=" + dir + " XDG_DATA_HOME=" + dir +
                         "/data SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s INT 8 " + game +
                         " --autoplay --seed 9 --record " + script + " >/dev/null 2>" + dir + "/window.err";
    // After 8 seconds timeout sends the interrupt signal, as Ctrl+C does, and the game writes its
    // recording as it quits. HOME and XDG_DATA_HOME point into the test's folder, away from a
    // player's own data.
    Shell(window);
    ASSERT_TRUE(fs::exists(script)) << "nothing recorded; stderr: " << Shell("cat " + dir + "/window.err");
    Json expected = Read(script + ".end.json");
    EXPECT_EQ(expected["scene"], 2) << "the bot should be in a game by now";
    EXPECT_FALSE(expected["board"].empty());

    std::string out = Shell(game + " --headless --script " + script + " 2>" + dir + "/replay.err");
    // Starts before the final newline to find the one ahead of the last line: in "a\nb\n" it finds
    // index 1, and "b" is parsed. With empty output the subtraction wraps round, nothing is found
    // and the next line reports it.
    size_t last = out.rfind('\n', out.size() - 2);
    ASSERT_FALSE(out.empty()) << Shell("cat " + dir + "/replay.err");
    Json actual = Json::parse(out.substr(last == std::string::npos ? 0 : last + 1));
    // Goes by the expected fields, so others that only the headless run prints are ignored.
    for (auto& [field, value] : expected.items()) EXPECT_EQ(actual[field], value) << field;
    EXPECT_EQ(Shell("cat " + dir + "/replay.err").find("went another way"), std::string::npos);
}

TEST(ScriptPlayback, RefusesReplaysItCannotPlay) {
    // The later faults are easy to overlook: a negative frame length, a fractional clock entry, an
    // unknown key name, frame 3 listed before frame 2, and an unknown field.
    const char* broken[] = {
        R"({"autoplay": 1})",
        R"({"replay": []})",
        R"({"replay": {"frameSeconds": [], "clock": []}})",
        R"({"replay": {"clockStart": 1, "clock": []}})",
        R"({"replay": {"clockStart": 1, "frameSeconds": [-1], "clock": []}})",
        R"({"replay": {"clockStart": 1, "frameSeconds": [], "clock": [[1.5]]}})",
        R"({"replay": {"clockStart": 1, "frameSeconds": [], "clock": [], "input": [{"frame": 2, "key": "Nope", "down": true}]}})",
        R"({"replay": {"clockStart": 1, "frameSeconds": [], "clock": [], "input": [{"frame": 3, "appPause": true}, {"frame": 2, "appPause": false}]}})",
        R"({"replay": {"clockStart": 1, "frameSeconds": [], "clock": [], "extra": 0}})",
    };
    for (const char* text : broken) {
        Json json = Json::parse(text);
        ScriptPlayback playback;
        std::string problem;
        EXPECT_FALSE(ScriptPlayback::Take(json, playback, problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    Json plain = Json::parse(R"({"seed": 3, "autoplay": true})");
    ScriptPlayback playback;
    std::string problem;
    ASSERT_TRUE(ScriptPlayback::Take(plain, playback, problem)) << problem;
    EXPECT_TRUE(playback.Autoplaying());
    EXPECT_FALSE(playback.Replaying());
    EXPECT_EQ(plain, Json::parse(R"({"seed": 3})"));
}

TEST(PlayOptions, TakesItsOwnOptionsAndLeavesTheRest) {
    const char* argv[] = {"brickwell", "--autoplay", "--window", "400x800", "--record", "game.json"};
    PlayOptions o = PlayOptions::Take(6, argv);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.record, "game.json");
    EXPECT_TRUE(o.error.empty());
    // The program's name stays in front, so the three left are "brickwell", "--window" and
    // "400x800", still shaped like an argv.
    ASSERT_EQ(o.rest.size(), 3u);
    EXPECT_STREQ(o.rest[1], "--window");

    const char* quit[] = {"brickwell", "--quit-after-frames", "3"};
    EXPECT_EQ(PlayOptions::Take(3, quit).quitAfterFrames, 3);
    // "2x" guards against a number parser that stops at the first letter and would take it as 2.
    for (const char* bad : {"0", "x", "2x"}) {
        const char* argvBad[] = {"brickwell", "--quit-after-frames", bad};
        EXPECT_FALSE(PlayOptions::Take(3, argvBad).error.empty()) << bad;
    }
    const char* missing[] = {"brickwell", "--record"};
    EXPECT_FALSE(PlayOptions::Take(2, missing).error.empty());
    const char* empty[] = {"brickwell", "--record="};
    EXPECT_FALSE(PlayOptions::Take(2, empty).error.empty());
}

}  // namespace
