#pragma once

class GameObject;
class MainController;
class Text;

// How the game screen answers what happens in play, beyond the numbers: the clock's last seconds
// turn red and pulse, a clear's points float up from its rows (a four-row clear shakes the well),
// a level-up shows over the well with a chime and the goal bar carries its
// numbers, and the result says what ended the game.
namespace GameFeedback {

// Seconds left at which the challenge clock turns red and pulses.
constexpr float CLOCK_WARNING = 10;
// Seconds a level-up banner stays over the well.
constexpr float BANNER_TIME = 1.6f;
// Seconds the points of a clear float up from its rows, and how far they rise (design pixels).
constexpr float POINTS_TIME = 1.0f;
constexpr float POINTS_RISE = 90;
// Seconds the well shakes after a four-row clear, and how far at first (design pixels).
constexpr float SHAKE_TIME = 0.35f;
constexpr float SHAKE_REACH = 9;
// Seconds a result's celebration of a new best or an opened world lasts.
constexpr float CELEBRATE_TIME = 1.2f;

// Reddens and pulses `timer` through the last seconds of a challenge level.
void WatchClock(MainController& mc, Text* timer);
// Shows "SPEED N" over `well` each time the classic speed rises, and "goal/levelGoal" on the
// goal bar `bar`.
void WatchLevel(MainController& mc, GameObject* well, GameObject* bar);
// Floats the points of each clear ("+N") up from its rows over `board`, and shakes `well`
// after a four-row clear.
void WatchClears(MainController& mc, GameObject* well, GameObject* board);
// Names the end on the result card when it shows: `failedTitle` reads TIME'S UP for a challenge
// clock run out (GAME OVER otherwise), and `line` under the titles says what the game came to; a
// new best (framing `bestBox`) or an opened world is celebrated there.
void WatchResult(MainController& mc, GameObject* panel, Text* failedTitle, Text* line, GameObject* bestBox);

}  // namespace GameFeedback
