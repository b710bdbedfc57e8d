/*
 * Hands a queued replay to the next game scene and drives the game from it. Queue parks the replay
 * in a function-local static; OnCreate takes it, puts the recorded clock in place of the wall
 * clock and installs the player as the frame source. NextFrameSeconds then steps through the
 * recording, setting the index and the clock reading that TakeCommands and Read rely on for that
 * frame. GameEnded, or running out of frames, leads to Finish, which settles the outcome and gives
 * the clock and the loop back.
 */
#include "progress/ReplayPlayer.h"

#include <cassert>
#include <sstream>
#include <utility>

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "app/Sound.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "progress/GameRecords.h"

namespace {

struct Pending {
    std::optional<Replay> replay;
    int64_t bestId = 0;
};
Pending& Queue() {
    static Pending p;
    return p;
}

// The duration of a frame that only shows the paused or finished replay.
constexpr float STILL_FRAME_SECONDS = 0;

}  // namespace

void ReplayPlayer::Queue(Replay r, int64_t id) {
    ::Queue().replay = std::move(r);
    ::Queue().bestId = id;
}

bool ReplayPlayer::Queued() { return ::Queue().replay.has_value(); }

void ReplayPlayer::ClearQueue() { ::Queue() = {}; }

void ReplayPlayer::OnCreate() {
    instance = this;
    if (bar) bar->SetActive(::Queue().replay.has_value());
    if (!::Queue().replay) return;
    // Moving out of an optional leaves it holding a moved-from value, so the queue must be reset
    // below, or Queued would go on answering true and the next scene would start a replay.
    replay = std::move(::Queue().replay);
    bestId = ::Queue().bestId;
    ::Queue() = {};
    // Readings taken before the first recorded frame get the recorded start.
    reading = replay->clockStart;
    clock = Time::GetWallClock();
    Time::SetWallClock([this] { return Read(); });
    FrameSource::Install(this);
}

void ReplayPlayer::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (!replay) return;
    FrameSource::Remove(this);
    // Empty once Finish has put the clock back, so it is not set twice. Otherwise it must be
    // restored here, because the installed lambda captures this object.
    if (clock) Time::SetWallClock(clock);
    clock = nullptr;
}

void ReplayPlayer::OnFrame() {
    if (!replay) return;
    if (statusText) {
        std::string line = StatusLine();
        if (statusText->text != line) statusText->text = line;
    }
    if (progressFill) progressFill->fillAmount = FrameCount() ? float(next) / float(FrameCount()) : 0;
    for (size_t i = 0; i < speedFaces.size() && i < std::size(SPEEDS); ++i)
        if (speedFaces[i]) speedFaces[i]->sprite = SPEEDS[i] == speed && !pauseAsked ? faceOn : faceOff;
    if (pauseIcon) pauseIcon->sprite = pauseAsked || outcome != Outcome::Playing ? playSprite : pauseSprite;
}

void ReplayPlayer::RestoreRandom() {
    if (!replay) return;
    std::istringstream in(replay->random);
    in >> Random::Engine();
}

int ReplayPlayer::FramesPerShown() {
    if (outcome != Outcome::Playing || pauseAsked || holding) return 1;
    return speed;
}

double ReplayPlayer::SecondsUntilNextShown() {
    if (outcome != Outcome::Playing || pauseAsked || !replay) return 0;
    double recorded = 0;
    // The recorded time of the next batch is shared over the speed: at 4x, four frames of 0.02 s
    // add up to 0.08 and give a wait of 0.02. Near the end the batch may hold fewer frames.
    for (size_t i = next; i < next + size_t(speed) && i < replay->frameSeconds.size(); ++i)
        recorded += double(replay->frameSeconds[i]);
    return recorded / double(speed);
}

float ReplayPlayer::NextFrameSeconds() {
    // The hold is used up by one still frame; next does not move, so no recorded frame is lost.
    if (std::exchange(holding, false)) {
        still = true;
        return STILL_FRAME_SECONDS;
    }
    // The pause and the end take effect between frames, never in the middle of a recorded one.
    if (outcome != Outcome::Playing || pauseAsked || !replay) {
        still = true;
        return STILL_FRAME_SECONDS;
    }
    if (next >= replay->frameSeconds.size()) {
        // Every recorded frame has run and the game has not ended: it went another way.
        Finish(Outcome::Differs);
        still = true;
        return STILL_FRAME_SECONDS;
    }
    still = false;
    assert(replay->clock.size() == replay->frameSeconds.size() && "a replay is read with a clock reading per frame");
    // From here next counts the frames begun, including the one running: during frame 0 it is 1.
    current = next++;
    reading = replay->clock[current];
    return replay->frameSeconds[current];
}

std::vector<Replay::Command> ReplayPlayer::TakeCommands() {
    std::vector<Replay::Command> out;
    if (!replay || still) return out;
    // Steps are taken in order, up to and including the current frame: with current at 10 and
    // steps at 9, 10 and 12, the first two go out and the third waits.
    while (nextStep < replay->steps.size() && replay->steps[nextStep].frame <= current)
        out.push_back(replay->steps[nextStep++].command);
    return out;
}

void ReplayPlayer::GameEnded(int score, int lines) {
    if (!replay || outcome != Outcome::Playing) return;
    ended = true;
    endScore = score;
    endLines = lines;
    // Score and lines are not enough: the game must also end in the last recorded frame. Of 1800
    // frames the last is 1799, and while it runs next is already 1800.
    bool same = score == replay->outcome.score && lines == replay->outcome.lines && next == replay->frameSeconds.size();
    Finish(same ? Outcome::Reproduced : Outcome::Differs);
}

void ReplayPlayer::Finish(Outcome result) {
    outcome = result;
    if (result == Outcome::Differs) {
        const size_t frames = replay->frameSeconds.size();
        if (ended)
            Log::Warn("Replay", "the replay of a game of ", replay->outcome.score, " points ended at ", endScore,
                      " points after ", next, " of its ", frames, " frames; it no longer plays as it was recorded");
        else
            Log::Warn("Replay", "the replay of a game of ", replay->outcome.score,
                      " points had not ended after all of its ", frames,
                      " frames; it no longer plays as it was recorded");
        if (bestId > 0) GameRecords::MarkNotReproducing(bestId);
    }
    // From here on the loop and the clock are the window's own again.
    FrameSource::Remove(this);
    if (clock) Time::SetWallClock(clock);
    clock = nullptr;
    onChanged.RaiseIfListened();
}

// Choosing a speed also ends a pause. The value must be above 0, since SecondsUntilNextShown
// divides by it.
void ReplayPlayer::SetSpeed(int framesPerShown) {
    if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
    speed = framesPerShown;
    pauseAsked = false;
    onChanged.RaiseIfListened();
}

void ReplayPlayer::TogglePause() {
    if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
    pauseAsked = !pauseAsked;
    onChanged.RaiseIfListened();
}

void ReplayPlayer::SetPaused(bool paused) {
    if (pauseAsked == paused) return;
    pauseAsked = paused;
    onChanged.RaiseIfListened();
}

void ReplayPlayer::Leave() {
    if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
    CUtils::LoadScene(Scenes::HOME, false);
}

std::string ReplayPlayer::StatusLine() const {
    if (!replay) return "";
    const GameSummary& g = replay->outcome;
    switch (outcome) {
        case Outcome::Reproduced:
            return "REPLAY OVER: " + CUtils::ScoreText(endScore) + " POINTS, AS RECORDED";
        case Outcome::Differs:
            return "THIS REPLAY NO LONGER REACHES ITS " + CUtils::ScoreText(g.score) + " POINTS";
        case Outcome::Playing:
            break;
    }
    std::string speedText = std::to_string(speed) + "x";
    return std::string("REPLAY ") + (pauseAsked ? "PAUSED" : speedText) + " - " + CUtils::ScoreText(g.score) +
           " POINTS - " + g.date;
}
