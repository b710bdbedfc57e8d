#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/DrawList.h"
#include "engine/Input.h"
#include "platform/DisplayWait.h"
#include "platform/DrawListPlayer.h"
#include "platform/FontLibrary.h"
#include "platform/GamepadInput.h"

// The game in a window: a portrait, resizable, high-DPI aware window drawn by SDL's software
// renderer, keyboard, mouse and touch input, and a loop that aims at the target frame rate.
// A frame is presented only when its draw list differs from the one on screen; the renderer draws
// into the window's own surface, so only the areas that changed are drawn again and sent to the
// screen. Between frames the loop sleeps: until the next frame when one is due within the frame
// rate (input that comes meanwhile is taken in that frame), else on the event queue, so that a
// still screen costs next to nothing and answers input at once.
// In the web build the canvas is drawn whole with WebGL and the browser runs the loop (web/src).
class SdlBackend {
public:
    enum class StartResult { Started, NoDisplay, Failed };

    SdlBackend() = default;
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens the window, its renderer and the fonts. On failure `problem` says why. With
    // `withEngine` false it opens the window and its renderer only and touches nothing of the
    // engine, so that the engine's own start (OpenFonts and the first scene) can run on another
    // thread meanwhile; JoinEngine() then finishes the start.
    StartResult Start(int width, int height, std::string& problem, bool withEngine = true);
    // Opens the fonts and makes them the engine's text measure; from any one thread, before
    // JoinEngine().
    bool OpenFonts(std::string& problem);
    // Keeps the texts drawn in the data folder `folder` for the build `key` (see FontLibrary).
    void KeepTextsIn(const std::string& folder, const std::string& key, bool writable) {
        fonts.KeepTextsIn(folder, key, writable);
    }
    // Whether SDL2_ttf is loaded now, and how many times it was (tests).
    bool FontsLoaded() const { return fonts.Loaded(); }
    int FontLoads() const { return fonts.Loads(); }
    // The first frame made ahead, on the thread of the engine's own start, after OpenFonts() and
    // the first scene, while Start() opens the window: its logic runs and the pictures it shows are
    // painted meanwhile; once Start() has the window's surface, the frame is drawn into it there,
    // when the surface has the size the scene was laid out for (`width` x `height`). JoinEngine()
    // takes that drawing over and the first present shows it; otherwise the first frame is drawn
    // as always (its logic is not run again). beforeFrame is set before this runs, and the hints
    // (SetHints) before the thread starts. Start() must run meanwhile.
    void PrepareFirstFrame(int width, int height);
    // The hints Start() sets, set before anything else of SDL runs on another thread.
    static void SetHints();
    // The rest of a start made without the engine, once the engine's start is over: the screen
    // size from the window, and the platform's hooks; the first frame made ahead is taken over.
    void JoinEngine();
    // Whether the first frame shown was the one made ahead (tests).
    bool FirstFrameMadeAhead() const { return firstMadeAhead; }
    // Runs frames until the window is closed or the game asks to quit, then runs the quit handler.
    void Run();
    // Runs this many frames at the target pace, handling events between them (tests).
    void RunFrames(long frames);
    // Runs the loop as Run() does, resting while the screen is still, for this many seconds of
    // the loop's clock or until the window closes (tests).
    void RunFor(double seconds);
    // Paces the loop by a manual clock from now on: where it would sleep until the next frame or
    // for input, the clock moves on by that wait instead (input already queued is taken at once),
    // so a test sees the very frames the loop runs in that much time, on any machine (tests).
    void UseManualClock();
    // The loop's clock in seconds (on the manual clock, what it reads now).
    double ClockSeconds() const;
    // On the manual clock: an event that arrives when the clock reaches `seconds` (ClockSeconds),
    // as a player's key would, whether the loop waits for its next frame or rests (tests).
    void PushAt(double seconds, const SDL_Event& event);

    // Fills the screen (at the desktop's resolution) or goes back to the window; F11 switches too.
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen; }
    // Before Start(): the window opens where it was last time, when that place still lies on a
    // display (else in the middle of the screen).
    void PlaceAt(int x, int y);
    // Gives the window this picture as its icon (the window manager's task bar and switcher).
    void SetIcon(const Texture& icon);
    // The window's place and size in its last plain state (not full screen, maximised or
    // minimised), to remember for the next start.
    void WindowedGeometry(int& x, int& y, int& width, int& height) const;

    // Run just before each frame (the bot's keys, the recorder's notes of the input) and just
    // after it has been drawn (the recorder's note of its duration).
    std::function<void()> beforeFrame, afterFrame;
    // After a frame, when the screen is still: seconds until what the window's owner runs beside
    // the engine between frames (the sound device's close after a silence) next needs a frame.
    std::function<double()> secondsUntilDue;
    // The longest a still screen rests with nothing due (tests, and runs that quit after a count
    // of frames, which a still screen would otherwise count slowly).
    void SetLongestRest(double seconds) { longestRestAsked = seconds; }

    // Starts the game controllers now instead of after the first presented frame (once).
    void StartGamepads();
    bool GamepadsStarted() const { return gamepadsTried; }

    long FramesRun() const { return framesRun; }
    // How many times the loop has slept between frames (each sleep ends in a wake) (tests).
    long Sleeps() const { return sleeps; }
    long FramesDrawn() const { return framesDrawn; }
    // Pictures, parts and texts the window's player keeps made for the next frames (tests).
    int KeptPictures() const;
    bool Closing() const { return closing; }
    SDL_Window* Window() const { return window; }

private:
    // Waits for events or runs the frame that is due; false once the loop should end.
    bool Tick(bool mayRest);
    // The loop's clock in performance-counter ticks, and its wait for an event of up to `ms`
    // milliseconds (true with one in `event`).
    uint64_t Now() const;
    bool WaitEvent(SDL_Event& event, int ms);
    // Sleeps `ms` milliseconds without looking at the event queue.
    void Sleep(int ms);
    void RunFrame(uint64_t now);
    // After the frame that started at `now`: when the screen is still and nothing is due soon,
    // the next frame waits (for input, or for what is due next).
    void Rest(uint64_t now);
    // Seconds until the next thing due outside the engine's own frames: the font library's work,
    // the window's owner's (secondsUntilDue), and the longest rest the loop's wait allows.
    double SecondsUntilOwnersDue(uint64_t now) const;
    // The logic of one frame shown (more for a replay being watched) of `seconds`.
    void RunLogic(double seconds);
    void Draw();
    // Takes over the first frame made ahead when the window's surface fits it; false otherwise.
    bool TakeFirstFrame();
    // Start()'s word to PrepareFirstFrame: the window's surface to draw into, or none to come.
    void SayWindow(SDL_Surface* drawInto);
    // Shows what the last draw changed; false when the window's surface was lost on the way.
    bool Present();
    // Makes the renderer (and the player that draws with it) for the window as it is now.
    bool MakeRenderer(std::string& problem);
    // After a resize: a window surface of the old size is replaced by one of the new.
    void RefreshSurface();
    // Hands an event to the game; false for one that nothing reads (a hovering mouse, a key's
    // repeat), which need not wake a resting loop.
    bool HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void UpdateScreenSize();
    void UpdatePause();
    Vector2 ToScreen(float windowX, float windowY) const;
    KeyCode KeyFor(SDL_Keycode key);
    int FingerId(SDL_FingerID finger);
    void NoteWindowedGeometry();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The window's own surface the renderer draws into; null when drawing through SDL's window
    // renderer instead (the web build, or a system without window surfaces).
    SDL_Surface* surface = nullptr;
    bool videoStarted = false;
    // The first frame drawn ahead into the window's surface, until JoinEngine() takes it over.
    struct AheadFrame {
        SDL_Surface* surface = nullptr;
        SDL_Renderer* renderer = nullptr;
        std::unique_ptr<DrawListPlayer> player;
        ~AheadFrame();
    };
    std::unique_ptr<AheadFrame> ahead;
    // The first frame's logic has run ahead (it is not run again); its picture, drawn ahead, is
    // what the window's surface holds (it is only presented).
    bool logicAhead = false, drawnAhead = false, firstMadeAhead = false;
    std::mutex windowMutex;
    std::condition_variable windowSaid;
    bool windowWordSaid = false;
    SDL_Surface* windowToDrawInto = nullptr;
    FontLibrary fonts;
    std::unique_ptr<DrawListPlayer> player;
    DrawList shown, next;
    bool needRedraw = true;
    // The scene the last frame drawn showed.
    int drawnScene = -1;
    bool closing = false;
    bool focused = true, minimized = false, background = false, paused = false;
    uint64_t nextFrameAt = 0, lastFrameAt = 0;
    // The manual clock's reading, when the loop runs on one, and the events due on it.
    std::optional<uint64_t> manualNow;
    std::multimap<uint64_t, SDL_Event> eventsDue;
    long framesRun = 0, framesDrawn = 0, sleeps = 0;
    // Frames in a row whose drawing changed nothing on screen, and whether the loop is resting:
    // waiting for input, or for the engine's next timed task, longer than a frame.
    int stillFrames = 0;
    bool resting = false;
    std::optional<double> longestRestAsked;
    // Until then, after input devices came or went, the loop looks often at SDL's queue, which
    // finds the device a little after its node shows.
    uint64_t devicesSettleUntil = 0;
    // The most time the next frame may cover: longer after a rest, by the time it waited.
    double longestFrame = 0.25;
    // When the last frame that ran a replay's recorded frames (or the loop's own) started, and
    // when the replay's next recorded frame is due, while the loop waits longer than a frame for it.
    uint64_t lastShownAt = 0;
    std::optional<uint64_t> recordedDueAt;
    std::unordered_map<SDL_Keycode, KeyCode> keys;
    std::map<SDL_FingerID, int> fingers;
    int nextFingerId = 1;
    GamepadInput gamepads;
    bool gamepadsTried = false;
    // The loop's sleep on the display's connection, found at the first wait (after the first frame).
    DisplayWait displayWait;
    bool displayWaitTried = false;
    // Whether the display may have been spoken to (a frame shown, the window changed) since its
    // queue was last found empty: then the queue is looked at again before the loop sleeps.
    bool displaySpoken = true;
    // The wake that answered input has just read the queue, for the frame that follows at once.
    bool queueJustRead = false;
    bool fullscreen = false;
    int windowedX = 0, windowedY = 0, windowedW = 0, windowedH = 0;
    std::optional<std::pair<int, int>> placeAt;
};
