#include "platform/SdlBackend.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/AudioMixer.h"
#include "engine/Engine.h"
#include "engine/FrameSource.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Texture.h"
#include "engine/Time.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/WebPage.h"
#endif

namespace {

// The mouse is the input's mouse pointer; fingers get their own ids from 1.
constexpr int MOUSE_POINTER = Input::MOUSE_POINTER;
// A frame never covers more than this much time, so a stall does not fling the game forward.
constexpr double MAX_FRAME_SECONDS = 0.25;
// A screen that has not changed for this many frames, with nothing moving on its own, lets the
// loop rest: it waits for input, or for the next thing due (a timed task, the font library's
// let-go, the sound device's close after a silence), up to LONGEST_REST_SECONDS. The frame that
// ends a rest covers the whole time it waited (the longest frame does not cut it short), so the
// game clock keeps up with the wall clock through rests of any length.
constexpr int STILL_FRAMES_BEFORE_REST = 6;
// SDL keeps the screen saver off while the game runs by telling the display every 30 seconds,
// as it reads its queue: a rest ends before that.
constexpr double LONGEST_REST_SECONDS = 20.0;
// SDL's own wait (another window system, the web page's timer) hears no controller plugged in
// while it sleeps: it rests no longer than this, as the loop always did.
constexpr double HEARS_NO_DEVICES_REST_SECONDS = 1.0;
// After input devices came or went, SDL's queue is looked at this often for a while: SDL finds
// a device once the system has set it up, a little after its node shows.
constexpr double DEVICES_SETTLE_SECONDS = 2.0;
constexpr double DEVICES_SETTLE_REST_SECONDS = 0.1;
// When the game has said when it next has work (a piece in play: its next row, its lock, a held
// key's repeat), the loop rests from the first still frame, until the first frame of the usual
// pace after that time: the game moves in the very frames it would at the full frame rate.
constexpr int STILL_FRAMES_BEFORE_TOLD_REST = 1;
// A replay's frame that took longer than this many of the loop's frames when it was recorded (the
// recorded game rested, or hitched) is shown as late as it came: the replay keeps the game's pace.
// Shorter ones come at the loop's own pace, as every frame of a game played at the full rate did.
constexpr double RECORDED_REST_FRAMES = 1.75;

double FramePeriod() {
    int rate = Time::targetFrameRate > 0 ? std::clamp(Time::targetFrameRate, 1, 240) : 60;
    return 1.0 / rate;
}

#ifndef __EMSCRIPTEN__
// Set while the window's loop runs.
std::atomic<bool> loopRunning{false};

// Xlib ends the program with exit() when the display goes away under a running game (Ctrl+C on
// xvfb-run stops its display server along with the game, and the server may go first): the quit
// handler still runs on the way out, so the store is saved as at a normal quit.
void QuitOnExit() {
    if (loopRunning.exchange(false)) Engine::RunQuitHandler();
}
#endif

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Drivers that draw nowhere a person can see; used only when asked for by name (tests).
bool Invisible(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

SdlBackend::AheadFrame::~AheadFrame() {
    player.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
}

SdlBackend::~SdlBackend() {
    ahead.reset();
    player.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void SdlBackend::SetHints() {
    // Measured on machines without a GPU: the software renderer presenting straight through the
    // window system's shared memory is the cheapest way to put a frame on screen.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Where the system scales windows for high-DPI screens, ask for the screen's own pixels instead:
    // the game draws at the output size, so nothing is scaled up and blurred afterwards.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Touch and mouse stay apart: each reaches the game once, as what it is.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void SdlBackend::SayWindow(SDL_Surface* drawInto) {
    {
        std::lock_guard lock(windowMutex);
        if (windowWordSaid) return;
        windowWordSaid = true;
        windowToDrawInto = drawInto;
    }
    windowSaid.notify_all();
}

SdlBackend::StartResult SdlBackend::Start(int width, int height, std::string& problem, bool withEngine) {
    // Whichever way the start ends, a first frame being made ahead hears whether there is a window.
    struct Said {
        SdlBackend& backend;
        ~Said() { backend.SayWindow(nullptr); }
    } said{*this};
    SetHints();
    bool driverChosen = Set("SDL_VIDEODRIVER");
#ifndef __EMSCRIPTEN__
    if (!driverChosen && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        problem = "DISPLAY and WAYLAND_DISPLAY are not set";
        return StartResult::NoDisplay;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        problem = SDL_GetError();
        return std::strstr(problem.c_str(), "video device") ? StartResult::NoDisplay : StartResult::Failed;
    }
    videoStarted = true;
    // SDL falls back on an invisible driver when no display answers: a window nobody sees.
    if (!driverChosen && Invisible(SDL_GetCurrentVideoDriver())) {
        problem = std::string("no display answered; SDL fell back on its ") + SDL_GetCurrentVideoDriver() +
                  " driver";
        return StartResult::NoDisplay;
    }
    // Opened where it was last time (no move after it shows), when some of the title bar's width
    // lies on a display there: else the player could not reach the window.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (placeAt) {
        SDL_Rect grip{placeAt->first, placeAt->second, std::max(1, std::min(width, 64)), 16};
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds, overlap;
            if (SDL_GetDisplayUsableBounds(d, &bounds) == 0 && SDL_IntersectRect(&grip, &bounds, &overlap)) {
                x = placeAt->first;
                y = placeAt->second;
                break;
            }
        }
    }
    window = SDL_CreateWindow("Brickwell", x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        problem = std::string("cannot open the window: ") + SDL_GetError();
        return StartResult::Failed;
    }
    if (!MakeRenderer(problem)) return StartResult::Failed;
    // A first frame made ahead is drawn into the surface from now on, until JoinEngine().
    if (!withEngine) SayWindow(surface);
    SDL_StopTextInput();
    NoteWindowedGeometry();
    if (withEngine) {
        if (!OpenFonts(problem)) return StartResult::Failed;
        JoinEngine();
    }
    nextFrameAt = lastFrameAt = SDL_GetPerformanceCounter();
    return StartResult::Started;
}

bool SdlBackend::OpenFonts(std::string& problem) {
    if (!fonts.Open(problem)) return false;
    fonts.InstallMeasure();
    return true;
}

void SdlBackend::JoinEngine() {
    UpdateScreenSize();
    firstMadeAhead = TakeFirstFrame();
    Platform::backend = "sdl";
    Platform::openUrl = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) Log::Warn("brickwell", "cannot open ", url, ": ", SDL_GetError());
    };
#ifdef __EMSCRIPTEN__
    Platform::saveFile = WebPage::OfferFile;
#endif
}

bool SdlBackend::MakeRenderer(std::string& problem) {
    displaySpoken = true;
    player.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    surface = nullptr;
    drawnAhead = false;
    auto target = DrawListPlayer::Target::Forgets;
#ifdef __EMSCRIPTEN__
    // In a page SDL's software path fills the canvas at one pixel per CSS pixel, a third of a
    // phone's screen; WebGL draws at the screen's own density.
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
#else
    // The window's surface keeps what was drawn into it, so a frame draws and sends to the
    // screen only what changed (measured: a piece dropping over a crowded board costs a tenth of
    // drawing the whole window).
    if (SDL_Surface* own = SDL_GetWindowSurface(window)) {
        renderer = SDL_CreateSoftwareRenderer(own);
        if (renderer) {
            surface = own;
            target = DrawListPlayer::Target::KeepsPixels;
        }
    }
#endif
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        problem = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    player = std::make_unique<DrawListPlayer>(renderer, &fonts, target, surface);
    needRedraw = true;
    return true;
}

void SdlBackend::RefreshSurface() {
    if (!surface) return;
    int w = 0, h = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window, &w, &h);
#else
    SDL_GetWindowSize(window, &w, &h);
#endif
    if (w == surface->w && h == surface->h) return;
    std::string problem;
    if (!MakeRenderer(problem)) Log::Warn("brickwell", "cannot draw into the resized window: ", problem);
}

void SdlBackend::Run() {
#ifdef __EMSCRIPTEN__
    // In a page the browser runs the loop and this call never returns (see WebPage). A pass runs
    // a frame when one is due, up to a quarter period early for the refresh's jitter; the passes
    // in between only handle events.
    static SdlBackend* running = nullptr;
    running = this;
    WebPage::RunLoop([] {
        const double frequency = double(SDL_GetPerformanceFrequency());
        uint64_t now = SDL_GetPerformanceCounter();
        auto period = uint64_t(FramePeriod() * frequency);
        // While the game rests, the page calls the next pass by a timer when the next frame is due.
        auto restUntilDue = [period, frequency] {
            uint64_t at = SDL_GetPerformanceCounter(), due = running->nextFrameAt - period / 4;
            WebPage::RestFor(running->resting && due > at ? double(due - at) / frequency : 0);
        };
        if (now + period / 4 < running->nextFrameAt) {
            SDL_Event event;
            bool heard = false;
            while (SDL_PollEvent(&event)) heard = running->HandleEvent(event) || heard;
            // A resting page answers input at once, in a frame of its own; so does one waiting
            // for a replay's next recorded frame, in a still frame.
            if (!heard || !(running->resting || running->recordedDueAt) || running->closing) {
                restUntilDue();
                return !running->closing;
            }
            running->resting = false;
        }
        running->nextFrameAt = std::min(running->nextFrameAt, now);
        bool going = running->Tick(true);
        if (running->framesDrawn > 0) WebPage::FrameShown();
        restUntilDue();
        return going;
    });
#else
    loopRunning = true;
    static bool exitHooked = false;
    while (Tick(true)) {
        // Hooked once the first frame is drawn: what that frame made (the first save among it)
        // was made before the hook, so it is still there when the hook runs at an exit.
        if (!exitHooked && framesDrawn > 0) exitHooked = std::atexit(QuitOnExit) == 0;
    }
    if (loopRunning.exchange(false)) Engine::RunQuitHandler();
#endif
}

void SdlBackend::RunFrames(long frames) {
    // A first frame whose logic ran ahead is one of them.
    long until = framesRun + frames - (logicAhead ? 1 : 0);
    while ((framesRun < until || logicAhead) && Tick(false)) {
    }
}

void SdlBackend::RunFor(double seconds) {
    const uint64_t end = Now() + uint64_t(seconds * double(SDL_GetPerformanceFrequency()));
    while (Now() < end && Tick(true)) {
    }
}

void SdlBackend::UseManualClock() {
    manualNow = SDL_GetPerformanceCounter();
    fonts.UseClock([this] { return uint64_t(ClockSeconds() * 1000.0); });
}

uint64_t SdlBackend::Now() const {
    return manualNow ? *manualNow : SDL_GetPerformanceCounter();
}

double SdlBackend::ClockSeconds() const { return double(Now()) / double(SDL_GetPerformanceFrequency()); }

void SdlBackend::PushAt(double seconds, const SDL_Event& event) {
    eventsDue.emplace(uint64_t(seconds * double(SDL_GetPerformanceFrequency())), event);
}

void SdlBackend::Sleep(int ms) {
    if (!manualNow) {
        SDL_Delay(Uint32(ms));
        return;
    }
    *manualNow += uint64_t(ms) * SDL_GetPerformanceFrequency() / 1000;
}

bool SdlBackend::WaitEvent(SDL_Event& event, int ms) {
    if (!manualNow) {
        if (!std::exchange(displayWaitTried, true)) {
            displayWait.Attach(window);
            displayWait.WatchDevices();
        }
        // Controllers plugged in are heard only by SDL's own wait, which reads them every millisecond.
        if (!displayWait.Usable() || (gamepadsTried && SDL_NumJoysticks() > 0))
            return SDL_WaitEventTimeout(&event, ms) != 0;
        // What came meanwhile (some of it read from the display while the frame was shown) is
        // taken first, and looking at the queue sends the display what the frame asked of it;
        // a queue found empty since, with nothing said to the display, has nothing of either.
        if (std::exchange(displaySpoken, false) && SDL_PollEvent(&event)) return true;
        const bool woken = displayWait.Wait(ms);
        if (displayWait.DevicesChanged())
            devicesSettleUntil = Now() + uint64_t(DEVICES_SETTLE_SECONDS * double(SDL_GetPerformanceFrequency()));
        return woken && SDL_PollEvent(&event);
    }
    if (SDL_PollEvent(&event)) return true;
    const uint64_t until = *manualNow + uint64_t(ms) * SDL_GetPerformanceFrequency() / 1000;
    if (!eventsDue.empty() && eventsDue.begin()->first <= until) {
        // The wait ends when the event comes.
        *manualNow = std::max(*manualNow, eventsDue.begin()->first);
        SDL_Event due = eventsDue.begin()->second;
        eventsDue.erase(eventsDue.begin());
        SDL_PushEvent(&due);
        return SDL_PollEvent(&event);
    }
    *manualNow = until;
    return false;
}

bool SdlBackend::Tick(bool mayRest) {
    uint64_t now = Now();
    SDL_Event event;
    // On the manual clock, the events due by now have arrived.
    while (!eventsDue.empty() && eventsDue.begin()->first <= now) {
        SDL_PushEvent(&eventsDue.begin()->second);
        eventsDue.erase(eventsDue.begin());
        queueJustRead = false;
    }
    if (now < nextFrameAt) {
        double ms = double(nextFrameAt - now) * 1000.0 / double(SDL_GetPerformanceFrequency());
        const int wait = std::max(1, int(std::ceil(ms)));
        ++sleeps;
        // Input that comes before a frame of the usual pace is taken in that frame, whenever it
        // is read: the sleep until then need not wake for it.
        if (!resting && !recordedDueAt) {
            Sleep(wait);
            return !closing;
        }
        // Sleep in the event queue until the next frame is due or something happens.
        if (WaitEvent(event, wait)) {
            bool heard = HandleEvent(event);
            while (SDL_PollEvent(&event)) heard = HandleEvent(event) || heard;
            // A resting loop answers input at once, in a frame of its own; so does one waiting
            // for a replay's next recorded frame, in a still frame. What nothing reads (a mouse
            // moving over the window, a held key's repeats) lets it rest on.
            if (heard) {
                if (resting || recordedDueAt) {
                    nextFrameAt = Now();
                    queueJustRead = true;
                }
                resting = false;
            }
        }
        return !closing;
    }
    // A frame that answers input at once takes what the wake read, with nothing come since.
    if (!std::exchange(queueJustRead, false)) {
        displaySpoken = false;
        while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    if (closing) return false;
    // Input before a replay's next recorded frame is due: a frame that runs none of them.
    const bool holding = recordedDueAt && now < *recordedDueAt && FrameSource::Current();
    if (holding) FrameSource::Current()->HoldNextShown();
    RunFrame(now);
    if (!holding) lastShownAt = now;
    const double frequency = double(SDL_GetPerformanceFrequency());
    auto period = uint64_t(FramePeriod() * frequency);
    nextFrameAt += period;
    // Behind by more than a frame: start afresh rather than run a burst to catch up.
    if (nextFrameAt <= now) nextFrameAt = now + period;
    // A replay's recorded frames come as late as they came in the game recorded.
    recordedDueAt.reset();
    if (FrameSource* source = FrameSource::Current()) {
        const double seconds = source->SecondsUntilNextShown();
        const uint64_t due = lastShownAt + uint64_t(seconds * frequency);
        if (seconds > RECORDED_REST_FRAMES * FramePeriod() && due > nextFrameAt) recordedDueAt = due;
    }
    // A still screen with nothing due soon: no frame until input comes or a timed task is due.
    resting = false;
    longestFrame = MAX_FRAME_SECONDS;
    if (mayRest) Rest(now);
    if (recordedDueAt) {
        nextFrameAt = *recordedDueAt;
        resting = false;
    }
    return !Engine::QuitRequested();
}

double SdlBackend::SecondsUntilOwnersDue(uint64_t now) const {
    double longest = LONGEST_REST_SECONDS;
    if (longestRestAsked) {
        longest = *longestRestAsked;
    } else if (!manualNow) {
#ifdef __EMSCRIPTEN__
        longest = HEARS_NO_DEVICES_REST_SECONDS;
#else
        // The display's own wait hears the devices; SDL's, used where the display's is not, does not.
        const bool sdlsWait = !displayWaitTried || !displayWait.Usable() || (gamepadsTried && SDL_NumJoysticks() > 0);
        if (gamepadsTried && (sdlsWait || displayWait.DevicesUnheard())) longest = HEARS_NO_DEVICES_REST_SECONDS;
#endif
    }
    if (now < devicesSettleUntil) longest = std::min(longest, DEVICES_SETTLE_REST_SECONDS);
    double due = longest;
    // The font library works in the frames drawn.
    if (player && !minimized) due = std::min(due, fonts.SecondsUntilDue());
    if (secondsUntilDue) due = std::min(due, secondsUntilDue());
    return due;
}

void SdlBackend::Rest(uint64_t now) {
    const double frequency = double(SDL_GetPerformanceFrequency());
    const auto period = uint64_t(FramePeriod() * frequency);
    Engine::Due due = Engine::NextDue();
    due.seconds = std::min(due.seconds, SecondsUntilOwnersDue(now));
    if (due.told && stillFrames >= STILL_FRAMES_BEFORE_TOLD_REST) {
        // The frames of the usual pace due before then are skipped: the frame after them is the
        // first to come strictly after the time said.
        const uint64_t until = now + uint64_t(due.seconds * frequency);
        if (until >= nextFrameAt) {
            nextFrameAt += (until - nextFrameAt) / period * period + period;
            resting = true;
            longestFrame = std::max(MAX_FRAME_SECONDS, double(nextFrameAt - now) / frequency + 2 * FramePeriod());
        }
    } else if (stillFrames >= STILL_FRAMES_BEFORE_REST) {
        const double wait = due.seconds;
        if (wait > 2 * FramePeriod()) {
            nextFrameAt = now + uint64_t(wait * frequency);
            resting = true;
            // Waking a little late is the system's doing, not a stall.
            longestFrame = std::max(MAX_FRAME_SECONDS, wait + 2 * FramePeriod());
        }
    }
}

void SdlBackend::RunFrame(uint64_t now) {
    double seconds =
        framesRun == 0 ? FramePeriod() : double(now - lastFrameAt) / double(SDL_GetPerformanceFrequency());
    lastFrameAt = now;
    // The first frame's logic may have run ahead, while the window opened.
    if (!std::exchange(logicAhead, false)) RunLogic(seconds);
    // Nobody reads which sounds played in a window; keep the log from growing.
    AudioMixer::TakePlayedLog();
    if (!minimized) {
        Draw();
    } else {
        drawnAhead = false;
        ++stillFrames;
    }
    if (afterFrame) afterFrame();
    // The controllers are looked for once the first frame is on screen (or a second has gone by
    // without one, in a minimised window), and after the frame's own work: the scan of the input
    // devices (a few milliseconds) is no part of the picture.
    if (!gamepadsTried && (framesDrawn > 0 || framesRun >= 60)) StartGamepads();
}

void SdlBackend::RunLogic(double seconds) {
    // A replay being watched runs its recorded frames instead, one or more for each frame shown.
    int runs = FrameSource::Current() ? std::max(1, FrameSource::Current()->FramesPerShown()) : 1;
    for (int i = 0; i < runs; ++i) {
        if (beforeFrame) beforeFrame();
        FrameSource* source = FrameSource::Current();
        Engine::Frame(source ? source->NextFrameSeconds() : float(std::clamp(seconds, 0.0, longestFrame)));
        ++framesRun;
        // Edges were for this frame; events from now on belong to the next.
        Input::BeginFrame();
    }
}

namespace {
// Threads that paint the first frame's pictures beside the one preparing it.
constexpr int PAINTERS_BESIDE = 2;
}  // namespace

void SdlBackend::PrepareFirstFrame(int width, int height) {
    if (framesRun > 0 || width <= 0 || height <= 0) return;
    RunLogic(FramePeriod());
    logicAhead = true;
    SceneRenderer::Build(next);
    // The pictures it shows are painted (or read from the cache), their parts drawn at another
    // size scaled and its texts' letters drawn meanwhile, none of which needs a renderer. The
    // letters (for which a fresh start loads the font library) and the pictures are made on
    // threads beside each other, so that a fresh start has them about when its window opens.
    auto parts = std::make_unique<DrawListPlayer::Ahead>();
    const auto makeTexts = [&] { DrawListPlayer::MakeTextsAhead(next, &fonts, width, height, *parts); };
    std::atomic<size_t> nextPicture{0};
    const auto paint = [&] {
        for (size_t i; (i = nextPicture.fetch_add(1)) < next.textures.size();) next.textures[i]->Prepare();
    };
    std::thread texts;
    std::vector<std::thread> painters;
    try {
        texts = std::thread(makeTexts);
        for (int i = 0; i < PAINTERS_BESIDE; ++i) painters.emplace_back(paint);
    } catch (const std::system_error&) {
        // No thread to spare: what no other thread makes is made here.
    }
    if (!texts.joinable()) makeTexts();
    paint();
    for (auto& painter : painters) painter.join();
    DrawListPlayer::MakePartsAhead(next, width, height, *parts);
    if (texts.joinable()) texts.join();
    // Drawing needs the window's surface, and SDL's renderer reads hints that SDL's start adds to.
    SDL_Surface* into = nullptr;
    {
        std::unique_lock lock(windowMutex);
        windowSaid.wait(lock, [this] { return windowWordSaid; });
        into = windowToDrawInto;
    }
    if (!into || into->w != width || into->h != height) return;
    auto made = std::make_unique<AheadFrame>();
    made->surface = into;
    made->renderer = SDL_CreateSoftwareRenderer(into);
    if (!made->renderer) return;
    made->player = std::make_unique<DrawListPlayer>(made->renderer, &fonts, DrawListPlayer::Target::KeepsPixels, into);
    made->player->TakeAhead(std::move(parts));
    made->player->Play(next);
    SDL_RenderFlush(made->renderer);
    ahead = std::move(made);
}

bool SdlBackend::TakeFirstFrame() {
    std::unique_ptr<AheadFrame> made = std::move(ahead);
    // Drawn into the surface the window still has, at its size (a resize on the way makes another).
    if (!made || made->surface != surface || !renderer || !logicAhead || framesDrawn > 0) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w != surface->w || h != surface->h) return false;
    // The renderer that drew it (with the player and every picture it made) draws from now on.
    player.reset();
    SDL_DestroyRenderer(renderer);
    renderer = std::exchange(made->renderer, nullptr);
    player = std::move(made->player);
    drawnAhead = true;
    return true;
}

void SdlBackend::StartGamepads() {
    if (gamepadsTried) return;
    gamepadsTried = true;
    // Without the controller subsystem the game still runs on the keyboard, mouse and touch.
    std::string padProblem;
    if (!gamepads.Start(padProblem)) Log::Warn("brickwell", "no game controllers: ", padProblem);
}

int SdlBackend::KeptPictures() const {
    return player ? player->CachedPictures() + player->CachedScaledPictures() + player->CachedTexts() : 0;
}

void SdlBackend::Draw() {
    if (!player) return;
    fonts.LetGoWhenIdle();
    if (framesDrawn > 0 && fonts.Loads() > 0) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0) fonts.MakeAheadFor(w, h);
    }
    if (std::exchange(drawnAhead, false)) {
        // The first frame, drawn ahead into what is now the window's surface: it is only shown.
        stillFrames = 0;
        bool shownWhole = Present();
        std::swap(shown, next);
        needRedraw = !shownWhole;
        ++framesDrawn;
        return;
    }
    SceneRenderer::Build(next);
    if (!needRedraw && next.SameAs(shown)) {
        ++stillFrames;
        return;
    }
    stillFrames = 0;
    // Another scene shares little with the last one: what the player kept for that one is let go
    // before the new one's pictures and texts are made, not beside them, so the two scenes' never
    // take memory at once. Its first frame is drawn whole anyway, under the fader's cover.
    if (const int scene = SceneManager::ActiveSceneIndex(); scene != drawnScene) {
        if (drawnScene >= 0) {
            player->Forget();
            player->LetPicturesGoBut(next);
        }
        drawnScene = scene;
    }
    if (needRedraw) player->RedrawAll();
    player->Play(next);
    bool shownWhole = Present();
    std::swap(shown, next);
    needRedraw = !shownWhole;
    ++framesDrawn;
}

bool SdlBackend::Present() {
    displaySpoken = true;
    if (!surface) {
        SDL_RenderPresent(renderer);
        return true;
    }
    SDL_RenderFlush(renderer);
    const std::vector<SDL_Rect>& rects = player->Drawn();
    int failed = player->DrewAll() ? SDL_UpdateWindowSurface(window)
                 : rects.empty()   ? 0
                                   : SDL_UpdateWindowSurfaceRects(window, rects.data(), int(rects.size()));
    if (!failed) return true;
    // The window gave up its surface (a resize on its way): draw into a new one, whole.
    std::string problem;
    if (!MakeRenderer(problem)) Log::Warn("brickwell", "cannot draw into the window: ", problem);
    return false;
}

void SdlBackend::UpdateScreenSize() {
    RefreshSurface();
    if (!renderer) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
    Engine::SetScreenSize({float(w), float(h)});
    needRedraw = true;
}

void SdlBackend::UpdatePause() {
    bool nowPaused = !focused || minimized || background;
    if (nowPaused == paused) return;
    paused = nowPaused;
    Engine::ApplicationPause(paused);
}

Vector2 SdlBackend::ToScreen(float windowX, float windowY) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    float sx = ww > 0 ? float(ow) / float(ww) : 1.f, sy = wh > 0 ? float(oh) / float(wh) : 1.f;
    return {windowX * sx, windowY * sy};
}

KeyCode SdlBackend::KeyFor(SDL_Keycode key) {
    auto it = keys.find(key);
    if (it != keys.end()) return it->second;
    // The game's key names are SDL's own; the phone's back key acts as Escape, and the keypad's
    // Enter as the main one.
    KeyCode code = key == SDLK_AC_BACK    ? KeyCode::Escape
                   : key == SDLK_KP_ENTER ? KeyCode::Return
                                          : Input::KeyFromName(SDL_GetKeyName(key));
    keys[key] = code;
    return code;
}

int SdlBackend::FingerId(SDL_FingerID finger) {
    auto it = fingers.find(finger);
    if (it != fingers.end()) return it->second;
    return fingers[finger] = nextFingerId++;
}

bool SdlBackend::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            closing = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background = true;
            UpdatePause();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background = false;
            needRedraw = true;
            UpdatePause();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (player) player->Forget();
            needRedraw = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key's repeats are no presses: nothing reads them.
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_F11) {
                if (e.type == SDL_KEYDOWN) SetFullscreen(!fullscreen);
                break;
            }
            Input::KeyEvent(KeyFor(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return false;
            Input::Pointer(
                {MOUSE_POINTER,
                 e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Phase::Down : PointerEvent::Phase::Up,
                 ToScreen(float(e.button.x), float(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            // Only drags matter: a hovering mouse moves nothing in the game.
            if (!(e.motion.state & SDL_BUTTON_LMASK) || e.motion.which == SDL_TOUCH_MOUSEID) return false;
            Input::Pointer(
                {MOUSE_POINTER, PointerEvent::Phase::Move, ToScreen(float(e.motion.x), float(e.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            Vector2 at{e.tfinger.x * float(ow), e.tfinger.y * float(oh)};
            int id = FingerId(e.tfinger.fingerId);
            auto phase = e.type == SDL_FINGERDOWN ? PointerEvent::Phase::Down
                         : e.type == SDL_FINGERUP ? PointerEvent::Phase::Up
                                                  : PointerEvent::Phase::Move;
            Input::Pointer({id, phase, at});
            if (phase == PointerEvent::Phase::Up) fingers.erase(e.tfinger.fingerId);
            break;
        }
        default:
            gamepads.Handle(e);
            break;
    }
    return true;
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& e) {
    displaySpoken = true;
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            NoteWindowedGeometry();
            UpdateScreenSize();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            needRedraw = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            NoteWindowedGeometry();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A controller's buttons let go while the window is away do not reach it.
            gamepads.ReleaseAll();
            focused = false;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized = true;
            UpdatePause();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized = false;
            needRedraw = true;
            UpdatePause();
            break;
        default:
            break;
    }
}

void SdlBackend::SetFullscreen(bool on) {
    displaySpoken = true;
    if (!window || on == fullscreen) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("brickwell", "cannot switch full screen: ", SDL_GetError());
        return;
    }
    fullscreen = on;
    // Back in a window: put it where and as big as it was, which not every window manager (or
    // a display without one) does by itself.
    if (!on && windowedW > 0) {
        SDL_SetWindowSize(window, windowedW, windowedH);
        SDL_SetWindowPosition(window, windowedX, windowedY);
    }
    UpdateScreenSize();
}

void SdlBackend::SetIcon(const Texture& icon) {
    if (!window) return;
    // The texture's bytes are R, G, B, A in memory order, which is SDL's RGBA32 on any machine;
    // SDL only reads them (the picture is freed before this returns).
    std::vector<uint8_t> spread;
    void* pixels = const_cast<uint8_t*>(icon.Rgba(spread));
    SDL_Surface* picture = pixels ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, icon.Width(), icon.Height(), 32,
                                                                       icon.Width() * 4, SDL_PIXELFORMAT_RGBA32)
                                  : nullptr;
    if (!picture) {
        Log::Warn("brickwell", "the window keeps no icon: ", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, picture);
    displaySpoken = true;
    SDL_FreeSurface(picture);
}

void SdlBackend::PlaceAt(int x, int y) {
    placeAt = {x, y};
}

void SdlBackend::NoteWindowedGeometry() {
    if (!window) return;
    Uint32 flags = SDL_GetWindowFlags(window);
    if (flags &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window, &windowedX, &windowedY);
    SDL_GetWindowSize(window, &windowedW, &windowedH);
}

void SdlBackend::WindowedGeometry(int& x, int& y, int& width, int& height) const {
    x = windowedX;
    y = windowedY;
    width = windowedW;
    height = windowedH;
}
