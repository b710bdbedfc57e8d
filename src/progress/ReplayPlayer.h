#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FrameSource.h"
#include "engine/Notice.h"
#include "engine/Texture.h"
#include "progress/Replay.h"

class GameObject;
class Image;
class Text;

// Plays a recorded classic game back in the game scene: it paces the loop with the recorded
// frames (one, two or four per frame shown, or none of them while paused), gives the game the
// recorded clock readings and commands, and checks at the end that the game reached the score
// it recorded. The game scene carries one; it plays only when a replay was queued before the
// scene loaded.
class ReplayPlayer : public Behaviour, public FrameSource {
public:
    enum class Outcome { Playing, Reproduced, Differs };
    // The speeds offered, in frames per frame shown.
    static constexpr int SPEEDS[] = {1, 2, 4};

    static inline ReplayPlayer* instance = nullptr;

    // Queues a replay for the next game scene; `bestId` names the best game it belongs to (0 for
    // one that came from a file), which is marked when the replay no longer reaches its score.
    static void Queue(Replay replay, int64_t bestId);
    static bool Queued();
    // Drops a queued replay (tests).
    static void ClearQueue();

    // The replay's bar, set by the scene: shown only while a replay plays, with its caption, a
    // bar of the frames played, the speed buttons' faces (lit for the speed in use) and the
    // pause button's icon.
    GameObject* bar = nullptr;
    Text* statusText = nullptr;
    Image* progressFill = nullptr;
    std::vector<Image*> speedFaces;
    Image* pauseIcon = nullptr;
    std::shared_ptr<Sprite> pauseSprite, playSprite;
    std::shared_ptr<Sprite> faceOn, faceOff;
    // Raised whenever the speed, the pause or the outcome changed (the bar redraws itself).
    Notice<> onChanged;

    void OnCreate() override;
    void OnDestroy() override;
    // Keeps the bar up to date.
    void OnFrame() override;

    // True when this game scene plays a replay.
    bool Active() const { return replay.has_value(); }
    const Replay* Tape() const { return replay ? &*replay : nullptr; }
    // Restores the generator as the recorded game had it; the game calls it before its first piece.
    void RestoreRandom();
    // True for a frame in which the recorded game does not move (paused, or the replay is over).
    bool StillFrame() const { return still; }
    // The recorded commands of the frame running now, in their order.
    std::vector<Replay::Command> TakeCommands();
    // The game has ended: compares the outcome with the recording.
    void GameEnded(int score, int lines);

    // The viewer's controls.
    void SetSpeed(int framesPerShown);
    int Speed() const { return speed; }
    void TogglePause();
    void SetPaused(bool paused);
    bool Paused() const { return pauseAsked; }
    // Leaves the replay for the home screen.
    void Leave();
    Outcome GetOutcome() const { return outcome; }
    // The bar's caption for the state the replay is in.
    std::string StatusLine() const;
    // Frames run so far and in all.
    size_t FrameIndex() const { return next; }
    size_t FrameCount() const { return replay ? replay->frameSeconds.size() : 0; }

    int FramesPerShown() override;
    float NextFrameSeconds() override;
    double SecondsUntilNextShown() override;
    void HoldNextShown() override { holding = true; }

private:
    void Finish(Outcome result);
    double Read() const { return reading; }

    std::optional<Replay> replay;
    int64_t bestId = 0;
    int speed = 1;
    bool pauseAsked = false;
    bool still = false;
    // The next frame shown is a still one that answers the viewer's input between recorded frames.
    bool holding = false;
    // The frame running now and the next one to run.
    size_t current = 0;
    size_t next = 0;
    size_t nextStep = 0;
    double reading = 0;
    Outcome outcome = Outcome::Playing;
    bool ended = false;
    int endScore = 0, endLines = 0;
    std::function<double()> clock;
};
