#include "runner/WindowRun.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "app/Music.h"
#include "app/Scenes.h"
#include "app/Sound.h"
#include "app/SoundSynth.h"
#include "bot/Autoplay.h"
#include "engine/AudioMixer.h"
#include "engine/DurableFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PictureCache.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Warmup.h"
#include "platform/SdlAudio.h"
#include "platform/SdlBackend.h"
#include "platform/SystemFolders.h"
#include "runner/BuildKey.h"
#include "runner/CommandLine.h"
#include "runner/PlayOptions.h"
#include "runner/Recorder.h"
#include "runner/WindowState.h"
#include "progress/ReplayPlayer.h"
#include "scenes/GameArt.h"
#include "scenes/GameSetup.h"

namespace {

namespace fs = std::filesystem;

// The folder of the saved records: --data-dir, or the per-user one SDL names ("" when none).
std::string DataFolder(const CommandLine& options) {
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        return options.dataDir;
    }
    std::string problem;
    std::string folder = SystemFolders::UserDataFolder(problem);
    if (folder.empty()) Log::Warn("brickwell", "no folder for saved records (", problem, ")");
    return folder;
}

// While SDL starts its video, Xlib is told to load no compose table: the game reads keys, never
// typed text (text input stays off), and the table (thousands of lines parsed when SDL opens the
// input method) is most of an X window's start-up. A table the player chose is used as always, and
// the setting is taken back afterwards so that nothing the game starts (a browser) inherits it.
class SkipComposeTable {
public:
    SkipComposeTable() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        if (std::getenv(VARIABLE) == nullptr) set = ::setenv(VARIABLE, "/dev/null", 0) == 0;
#endif
    }
    ~SkipComposeTable() { Restore(); }
    SkipComposeTable(const SkipComposeTable&) = delete;
    SkipComposeTable& operator=(const SkipComposeTable&) = delete;

    void Restore() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
        if (set) ::unsetenv(VARIABLE);
        set = false;
#endif
    }

private:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    static constexpr const char* VARIABLE = "XCOMPOSEFILE";
    bool set = false;
#endif
};

// What the frames of a window run reach while the game runs. In a page the browser runs the loop
// and SdlBackend::Run never returns: the stack it was called from is taken back for the page's
// later passes, so everything the frames use lives here, on the heap, and the page never frees it.
struct Session {
    explicit Session(const PlayOptions& options) : play(options) {}
    PlayOptions play;
    SdlBackend backend;
    SdlAudio audio;
    Recorder recorder;
    Autoplay autoplay;
    bool firstShown = false;
};

#ifndef __EMSCRIPTEN__
// With music and sound both off and no voice heard, the sound device may rest closed.
bool NothingHeard() {
    return Music::IsMuted() && Sound::IsMuted() && AudioMixer::Silent();
}
#endif

}  // namespace

int WindowRun::Run(const CommandLine& options, const PlayOptions& play) {
    std::string dataFolder = DataFolder(options);
    std::string problem;
    std::optional<WindowState> last = WindowState::Load(dataFolder, problem);
    if (!problem.empty()) Log::Warn("brickwell", problem, "; the window opens as new");
    bool reopen = last && !options.windowGiven;
    const int width = reopen ? last->width : options.windowWidth;
    const int height = reopen ? last->height : options.windowHeight;
    auto owned = std::make_unique<Session>(play);
    Session& run = *owned;
#ifdef __EMSCRIPTEN__
    owned.release();  // the page's passes go on using it after this call has given up its stack
#endif
    SdlBackend& backend = run.backend;

    // The game's own start: the fonts, the pictures of the last start's first frame (read back
    // instead of painted again), the settings, the store and the first scene. It needs no display,
    // so it runs on a thread of its own while SDL connects to the display and opens the window,
    // which is mostly waiting for the display server; the scene is laid out for the size the window
    // is asked for, and the window's own size replaces it before the first frame. A start that
    // goes full screen, or records (the recording notes the store and the screen before the scene),
    // does it all in turn.
    const uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    enum class Prepared { Ready, NoFonts, NoScenes, BadReplay };
    Prepared prepared = Prepared::Ready;
    std::string fontProblem, replayProblem;
    // Run beside the window's opening only (the web build opens none of its own).
    [[maybe_unused]] const auto prepareFonts = [&] {
        if (!backend.OpenFonts(fontProblem)) prepared = Prepared::NoFonts;
    };
    const auto prepareGame = [&] {
        const std::string buildKey = BuildKey::OfThisProgram();
        PictureCache::Open(buildKey.empty() ? "" : dataFolder, buildKey);
        GameSetup();
        PrefStore::Open(dataFolder);
        // A second copy on the folder reads the texts kept there and writes none.
        backend.KeepTextsIn(buildKey.empty() ? "" : dataFolder, buildKey, !PrefStore::ReadOnly());
#ifndef __EMSCRIPTEN__
        // The music's loop is kept beside the store; a second copy on the folder reads it only.
        SoundSynth::KeepMusicIn(dataFolder, !PrefStore::ReadOnly(), buildKey);
        // So are the effects, for this build of the game (none when the build cannot be named).
        SoundSynth::KeepEffectsIn(buildKey.empty() ? "" : dataFolder, !PrefStore::ReadOnly(), buildKey);
#endif
        Random::Seed(seed);
        if (SceneManager::SceneCount() == 0) {
            prepared = Prepared::NoScenes;
            return;
        }
        // A replay given on the command line opens in the game scene, played back from its start.
        if (!options.replay.empty()) {
            std::string text, why;
            std::optional<Replay> replay;
            if (DurableFile::Read(options.replay, 8 << 20, text, why) != DurableFile::ReadStatus::Ok)
                why = "it " + why;
            else
                replay = Replay::FromText(text, why);
            if (!replay) {
                replayProblem = options.replay + " cannot be played: " + why;
                prepared = Prepared::BadReplay;
                return;
            }
            ReplayPlayer::Queue(std::move(*replay), 0);
        }
    };
    const auto loadScene = [&] {
        if (prepared == Prepared::Ready) SceneManager::LoadSceneNow(options.replay.empty() ? Scenes::HOME : Scenes::GAME);
    };
    // The bot's keys and the recorder's notes come in just before each frame runs (the first one
    // may run on the engine's start thread).
    backend.beforeFrame = [&run] {
        if (run.play.autoplay) run.autoplay.BeforeFrame();
        run.recorder.BeforeFrame();
    };
    // Set before the engine's thread starts and taken back after it ends: the environment is
    // changed only while no other thread reads it.
    SkipComposeTable skipCompose;
    bool beside = !options.fullscreen && play.record.empty();
    // Joined at the latest when it goes, whichever way the start leaves.
    struct Joined {
        std::thread thread;
        ~Joined() {
            if (thread.joinable()) thread.join();
        }
    } engineStart;
#ifdef __EMSCRIPTEN__
    beside = false;
#else
    if (beside) {
        Engine::SetScreenSize({float(width), float(height)});
        SdlBackend::SetHints();
        try {
            engineStart.thread = std::thread([&] {
                prepareFonts();
                if (prepared == Prepared::Ready) prepareGame();
                loadScene();
                // The first frame too, ready to be shown once the window is open.
                if (prepared == Prepared::Ready) backend.PrepareFirstFrame(width, height);
            });
        } catch (const std::system_error&) {
            beside = false;  // no thread to spare: one thing after the other
        }
    }
#endif
    if (last) backend.PlaceAt(last->x, last->y);
    const auto started = backend.Start(width, height, problem, !beside);
    if (engineStart.thread.joinable()) engineStart.thread.join();
    skipCompose.Restore();
    switch (started) {
        case SdlBackend::StartResult::Started:
            break;
        case SdlBackend::StartResult::NoDisplay:
            Log::Warn("brickwell", "no display to open a window on (", problem,
                      "); run it under a virtual one with 'xvfb-run -s \"-screen 0 1080x1920x24\" brickwell', or "
                      "without a window with 'brickwell --headless --script FILE.json'");
            return 1;
        case SdlBackend::StartResult::Failed:
            Log::Warn("brickwell", "cannot start: ", problem);
            return 1;
    }
    if (beside && prepared != Prepared::NoFonts) backend.JoinEngine();
    if (prepared == Prepared::NoFonts) {
        Log::Warn("brickwell", "cannot start: ", fontProblem);
        return 1;
    }
    if (options.fullscreen) backend.SetFullscreen(true);
    Recorder& recorder = run.recorder;
    if (!beside) {
        prepareGame();
        if (prepared == Prepared::Ready && !play.record.empty()) recorder.Start(seed);
        loadScene();
    }
    switch (prepared) {
        case Prepared::Ready:
        case Prepared::NoFonts:
            break;
        case Prepared::NoScenes:
            Log::Warn("brickwell", "the game has no scenes");
            return 1;
        case Prepared::BadReplay:
            Log::Warn("brickwell", replayProblem);
            return 2;
    }
    backend.afterFrame = [&run] {
        run.recorder.AfterFrame();
        if (!run.firstShown && run.backend.FramesDrawn() > 0) {
            run.firstShown = true;
            if (run.play.quitAfterFrames > 0) Log::Line(PlayOptions::FirstFrameLine());
            // The first frame made the pictures it shows (kept for the next start); the rest, and
            // the sound effects, are made from now on beside the game instead of before the window
            // showed anything.
            PictureCache::FirstFrameShown(GameArt::Painted());
            // The icon is painted once the window shows something, so it never delays the first frame.
            run.backend.SetIcon(*GameArt::WindowIcon()->texture);
            Warmup::Start();
            // The sound device opens beside the game from now on (the music waits for it).
            run.audio.OpenInBackground();
        }
#ifndef __EMSCRIPTEN__
        // With music and sound both off the device rests closed. (A page keeps its device: some
        // browsers start a sound context opened again later only from a player's touch.)
        if (run.firstShown) run.audio.FollowSilence(NothingHeard(), run.backend.ClockSeconds());
#endif
        // Frames run, not frames drawn: a still screen draws no frame at all, and would never quit.
        if (run.play.quitAfterFrames > 0 && run.backend.FramesDrawn() > 0 &&
            run.backend.FramesRun() >= run.play.quitAfterFrames)
            Engine::RequestQuit();
    };
#ifndef __EMSCRIPTEN__
    // A still screen rests until the device's close after a silence, when nothing else is due first.
    backend.secondsUntilDue = [&run] {
        return run.firstShown ? run.audio.SecondsUntilDue(NothingHeard(), run.backend.ClockSeconds())
                              : std::numeric_limits<double>::infinity();
    };
#endif
    // Frames are counted by a still screen too: its rests are kept short.
    if (play.quitAfterFrames > 0) backend.SetLongestRest(1.0);
    backend.Run();
    if (recorder.Recording()) {
        std::string recordProblem;
        if (recorder.Finish(play.record, recordProblem))
            Log::Info("brickwell", "recorded the game in ", play.record);
        else
            Log::Warn("brickwell", recordProblem);
    }
    WindowState now;
    backend.WindowedGeometry(now.x, now.y, now.width, now.height);
    // A second copy of the game on the folder (the store says so) leaves the first one's files alone.
    if (now.width > 0 && !PrefStore::ReadOnly() && !now.Save(dataFolder, problem))
        Log::Warn("brickwell", "the window's place is not kept: ", problem);
    Warmup::Stop();
    SceneManager::Clear();
    run.audio.Close();
    return 0;
}
