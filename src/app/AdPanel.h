#pragma once

#include <functional>

#include "engine/Behaviour.h"

class GameObject;
class Image;
class Text;

// The full-screen panel of the offline ads: it counts down a few seconds, then lets the player
// close it. A rewarded panel can be skipped at any time, and counts as watched to the end only
// once its countdown is over.
class AdPanel : public Behaviour {
public:
    // Seconds before the panel may be closed (or, rewarded, before it counts as watched).
    float countdown = 3;
    bool rewarded = false;
    // The countdown caption, the close button and its label; any may be absent.
    Text* countdownText = nullptr;
    GameObject* closeButton = nullptr;
    Text* closeLabel = nullptr;
    // A bar that fills as the countdown runs; may be absent.
    Image* progress = nullptr;
    // Runs once when the panel closes, telling whether its countdown had ended.
    std::function<void(bool watchedToEnd)> onClosed;

    void OnCreate() override;
    // Counts down in unscaled time, so a paused game does not hold the panel open.
    void OnFrame() override;
    // Closes the panel, when it may be closed (a rewarded one always may).
    void Close();
    bool CountdownOver() const { return remaining <= 0; }
    float Remaining() const { return remaining; }

private:
    void Refresh();
    float remaining = 0;
    bool closed = false;
};
