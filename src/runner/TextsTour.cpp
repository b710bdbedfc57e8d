#include "runner/TextsTour.h"

#include <string>
#include <utility>

namespace {

// A script's events, written in frame order.
class Events {
public:
    Events& Key(int frame, const char* key) {
        list.push_back({{"frame", frame}, {"key", key}, {"down", true}});
        list.push_back({{"frame", frame + 1}, {"key", key}, {"down", false}});
        return *this;
    }
    Events& Tap(int frame, const char* name) {
        list.push_back({{"frame", frame}, {"tap", name}});
        return *this;
    }
    // A key or a tap every `step` frames from `first` up to `last`, as a player drops piece after piece.
    Events& Keys(int first, int last, int step, const char* key) {
        for (int f = first; f <= last; f += step) Key(f, key);
        return *this;
    }
    Events& Taps(int first, int last, int step, const char* name) {
        for (int f = first; f <= last; f += step) Tap(f, name);
        return *this;
    }
    Json list = Json::array();
};

Json Script(Json prefs, int frames, Events events, int scene = 0, bool autoplay = false) {
    Json script = {{"seed", 7}, {"frames", frames}, {"events", std::move(events.list)}};
    if (!prefs.is_null()) script["prefs"] = std::move(prefs);
    if (scene != 0) script["scene"] = scene;
    if (autoplay) script["autoplay"] = true;
    return script;
}

}  // namespace

std::vector<Json> TextsTour::Scripts() {
    std::vector<Json> scripts;
    // The sheets the home screen opens, before any game: how to play, closed from its first page,
    // and the records, empty yet.
    scripts.push_back(Script({{"Privacy", 1}}, 300,
                             std::move(Events().Tap(40, "howToPlayBtn").Tap(100, "howToPlayCloseBtn")
                                           .Tap(160, "recordsBtn").Tap(220, "recordsCloseBtn"))));
    // A first start (its privacy notice read): the home screen and its question before quitting,
    // then a classic game under its first-game card, played by finger and by keys: the pause card
    // both ways, its dialogs, a game that clears nothing to its result card, and a replay ended by
    // keys.
    Events first;
    first.Key(60, "Escape")
        .Key(120, "Escape")
        .Tap(400, "playBtn")
        .Tap(520, "leftBtn")
        .Tap(560, "rightBtn")
        .Tap(580, "rotateBtn")
        .Tap(600, "holdBtn")
        .Tap(640, "pauseBtn")
        .Tap(700, "settingsBtn")
        .Key(760, "Escape")
        .Tap(800, "menuBtn")
        .Key(860, "Escape")
        .Tap(900, "pauseReplayBtn")
        .Key(960, "Escape")
        .Key(1020, "Escape")
        .Key(1080, "Left")
        .Key(1100, "Right")
        .Key(1120, "Up")
        .Key(1140, "F")
        .Key(1180, "Escape")
        .Key(1240, "Escape")
        .Taps(1280, 1790, 12, "dropBtn")
        .Tap(2840, "replayBtn")
        .Keys(2960, 4100, 12, "Space")
        .Tap(4200, "endMenuBtn");
    scripts.push_back(Script({{"Privacy", 1}}, 4300, first));
    // A first game started by a key: its first-game card names keys.
    const Json firstGame = {{"is_guide_FirstGameControls_done", false}, {"game_mode", 0}};
    scripts.push_back(Script(firstGame, 400, std::move(Events().Key(40, "Return").Key(300, "Left")), 0));
    // The bot clears rows (two at once among them) up to the next speed and its banner, then the
    // pieces are dropped to the end: a new best, celebrated.
    const Json classic = {{"is_guide_FirstGameControls_done", true}, {"game_mode", 0}};
    scripts.push_back(Script(classic, 3000, std::move(Events().Keys(1900, 2700, 10, "Space")), 2, true));
    // Again, short of that best.
    scripts.push_back(Script(classic, 1500, std::move(Events().Keys(480, 1200, 10, "Space")), 2, true));
    // A challenge level from the level screen: paused, left to run out of time, played again and
    // filled to the top.
    const Json challenge = {{"is_guide_FirstGameControls_done", true}, {"game_mode", 1}};
    Events level;
    level.Tap(40, "playBtn").Key(200, "Escape").Key(260, "Escape").Tap(3500, "replayBtn").Keys(3640, 4600, 10, "Space");
    scripts.push_back(Script(challenge, 4800, level, 1));
    // The sheets the home screen opens again, with the games above in the records: each closed
    // from each of its pages and tabs (a sheet shrinks away with the page it shows).
    Events sheets;
    sheets.Tap(40, "howToPlayBtn").Tap(100, "nextPageBtn").Tap(160, "howToPlayCloseBtn");
    sheets.Tap(220, "howToPlayBtn").Tap(280, "nextPageBtn").Tap(340, "nextPageBtn").Tap(400, "howToPlayCloseBtn");
    sheets.Tap(460, "recordsBtn").Tap(520, "tabChallenge").Tap(580, "recordsCloseBtn");
    sheets.Tap(640, "recordsBtn").Tap(700, "tabAchievements").Tap(760, "recordsCloseBtn");
    sheets.Tap(820, "recordsBtn").Tap(880, "recordsCloseBtn");
    scripts.push_back(Script({{"Privacy", 1}}, 940, sheets));
    return scripts;
}
