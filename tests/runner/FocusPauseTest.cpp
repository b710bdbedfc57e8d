// Leaving the window in the middle of a game: the game pauses itself, the store is written, and
// the game stays paused after the player comes back until they resume it. Run through both ways
// the pause reaches the game: the headless runner's appPause event and the window's focus events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <streambuf>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/PrefStore.h"
#include "engine/SceneManager.h"
#include "game/MainController.h"
#include "platform/SdlBackend.h"
#include "runner/CommandLine.h"
#include "runner/HeadlessRunner.h"
#include "scenes/GameSetup.h"
#include "ui/Guide.h"

namespace fs = std::filesystem;

namespace {

// Starts the game on a store in a folder of its own, gets it playing, takes it away from the
// player and checks the pause, the written store and the return. One path feeds JSON lines to the
// headless runner through a stream buffer whose probes run between requests; the other queues SDL
// window events and runs frames by hand. Both compare PrefStore::SaveCount() and the store file
// around the pause. Both reach the game through the global MainController::instance, so the game
// scene has to be loaded before they look at it.
constexpr int GAME_SCENE = 2;

// Standard input for the interactive runner that hands out one line at a time and runs a probe
// before each line, so a test can look at the running game between requests.
class ProbedLines : public std::streambuf {
public:
    struct Line {
        std::string text;
        std::function<void()> before;
    };
    explicit ProbedLines(std::vector<Line> lines_) : lines(std::move(lines_)) {}

protected:
    // The stream calls this when the last line is used up, so a probe sees the effect of the lines
    // before its own and nothing of its own line. Reaching the end of the list reports end of
    // input.
    int_type underflow() override {
        if (next >= lines.size()) return traits_type::eof();
        if (lines[next].before) lines[next].before();
        // The get area set below points into this string, so it has to be a member that outlives
        // the call. The added newline lets a line reader stop there without asking for more, which
        // would run the next probe too early.
        current = lines[next++].text + "\n";
        setg(current.data(), current.data(), current.data() + current.size());
        return traits_type::to_int_type(current[0]);
    }

private:
    std::vector<Line> lines;
    size_t next = 0;
    std::string current;
};

class FocusPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test runs side by side out of each other's folders.
        folder =
            fs::temp_directory_path() / ("brickwell-focus-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The engine and the store are shared by the whole process, so the next test would
        // otherwise start on this one's state.
        Engine::Reset();
        PrefStore::Reset();
        fs::remove_all(folder);
    }
    fs::path StoreFile() const { return folder / "prefs.json"; }
    static MainController& Game() { return *MainController::instance; }

    fs::path folder;
};

TEST_F(FocusPauseTest, TheRunnersAppPauseEventPausesTheGameAndSavesTheStore) {
    std::string script = (folder / "game.json").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the runner opens it. Dumping the folder through Json quotes and escapes the path.
    std::ofstream(script) << R"({"seed": 4, "scene": 2, "prefs": {"is_guide_FirstGameControls_done": true}, "prefsDir": )"
                         << Json(folder.string()).dump() << "}";
    int savesBefore = 0;
    float playedAtPause = 0;
    std::vector<std::string> checked;
    ProbedLines input({
        {R"({"step": 30})", nullptr},
        {R"({"appPause": true})",
         [&] {
             // A failed ASSERT leaves only this probe, not the test, and the run goes on to the
             // next line.
             ASSERT_TRUE(Game().IsPlaying());
             // With the old file gone, finding one at the next probe proves a write after this
             // point.
             fs::remove(StoreFile());
             savesBefore = PrefStore::SaveCount();
         }},
        {R"({"step": 1})", nullptr},
        {R"({"appPause": false})",
         [&] {
             EXPECT_TRUE(Game().IsPaused());
             EXPECT_GT(PrefStore::SaveCount(), savesBefore);
             EXPECT_TRUE(fs::exists(StoreFile())) << "the pause wrote the store";
             playedAtPause = Game().passTime;
             checked.push_back("paused");
         }},
        {R"({"step": 60})", nullptr},
        {R"({"key": "Escape", "down": true})",
         [&] {
             EXPECT_TRUE(Game().IsPaused()) << "coming back does not resume the game";
             // Exact equality is meant: sixty frames have run since the time was noted, and a
             // paused game must not add to it at all.
             EXPECT_EQ(Game().passTime, playedAtPause);
             checked.push_back("back");
         }},
        {R"({"step": 1})", nullptr},
        {R"({"key": "Escape", "down": false})",
         [&] {
             // The step with Escape down has run and the key's release has not been read yet, so
             // the press alone resumed the game.
             EXPECT_TRUE(Game().IsPlaying());
             checked.push_back("resumed");
         }},
    });
    std::istream in(&input);
    std::ostringstream out, err;
    const char* argv[] = {"brickwell", "--headless", "--interactive", "--script", script.c_str()};
    CommandLine options = CommandLine::Parse(5, argv);
    ASSERT_EQ(options.error, "");
    EXPECT_EQ(HeadlessRunner(in, out, err).Run(options, GameSetup), 0) << err.str();
    // The expectations sit in the probes, so a run that ended early would skip them silently; this
    // list shows that they ran, in order.
    EXPECT_EQ(checked, (std::vector<std::string>{"paused", "back", "resumed"}));
}

// The window backend on SDL's dummy driver, running the whole game on a store in a folder.
class WindowFocusTest : public FocusPauseTest {
protected:
    void SetUp() override {
        // The store is opened on the test's folder before the guide is marked done, and both come
        // before the scene loads, so the game starts with them in place. A failed ASSERT here
        // makes gtest skip the test body, which uses the instance unchecked.
        FocusPauseTest::SetUp();
        Engine::Reset();
        std::string problem;
        ASSERT_EQ(backend.Start(540, 960, problem), SdlBackend::StartResult::Started) << problem;
        GameSetup();
        PrefStore::Open(folder.string());
        Guide::SetDone(Guide::Type::FirstGameControls, true);
        SceneManager::LoadSceneNow(GAME_SCENE);
        backend.RunFrames(10);
        ASSERT_NE(MainController::instance, nullptr);
        ASSERT_TRUE(Game().IsPlaying());
    }
    // Only queues the event; the game hears of it when the backend next runs frames.
    static void Push(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    SdlBackend backend;
};

TEST_F(WindowFocusTest, LosingFocusOrMinimisingPausesAndSavesUntilThePlayerResumes) {
    struct Case {
        const char* name;
        Uint8 leave, back;
    };
    const Case cases[] = {
        {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done anew for each case, or the file left by the first would satisfy the check in the
        // second.
        fs::remove(StoreFile());
        int saves = PrefStore::SaveCount();
        Push(c.leave);
        backend.RunFrames(1);
        EXPECT_TRUE(Game().IsPaused());
        EXPECT_TRUE(fs::exists(StoreFile()));
        EXPECT_GT(PrefStore::SaveCount(), saves);

        Push(c.back);
        backend.RunFrames(20);
        EXPECT_TRUE(Game().IsPaused()) << "still paused after coming back";

        // Both cases share one running game, so it has to be playing again before the next one can
        // show a pause.
        Game().OnResumeClick();
        backend.RunFrames(2);
        EXPECT_TRUE(Game().IsPlaying());
    }
}

}  // namespace
