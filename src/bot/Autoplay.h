#pragma once

#include <string>

#include "bot/Bot.h"

class GameObject;

// The demo: the bot plays classic games on its own. On the home screen it taps the classic card
// and then play, in the game scene it plays, and after a game it waits a moment and taps replay. Any key
// or click of a person hands the game back to them: the bot lets go of its keys and stops.
class Autoplay {
public:
    // Frames between taps on a screen that has not changed yet, and the pause on the result panel.
    static constexpr long TAP_INTERVAL = 30;
    static constexpr long RESULT_PAUSE = 120;
    // Frames a notice over the home screen stays up before the bot closes it.
    static constexpr long NOTICE_PAUSE = 180;
    // Pointer id of the bot's taps, apart from the mouse and the fingers.
    static constexpr int POINTER_ID = 900;

    // Call before each frame, once the frame's own input events have arrived.
    void BeforeFrame();
    bool Active() const { return active; }
    // Hands the game back: the bot lets go and plays no more.
    void Stop();
    const Bot& Player() const { return bot; }
    // Games the demo has started by tapping replay, and how many ended.
    int GamesEnded() const { return gamesEnded; }

    // A tap on the visible, reachable object of that name, as a finger would give it; false
    // when there is none.
    static bool Tap(const std::string& name);
    // The visible object of that name a finger would reach now; null when there is none.
    static GameObject* FindTappable(const std::string& name);

private:
    Bot bot;
    bool active = true;
    long nextTapFrame = 0;
    long endedAt = -1;
    long homeSince = -1;
    // When the first game's controls card was first seen, or -1.
    long cardSince = -1;
    int gamesEnded = 0;
};
