#pragma once

#include <deque>
#include <string>

#include "engine/Behaviour.h"

class GameObject;

// Short messages that pop up, stay for their time and go, one at a time in the order they were
// asked for. The toast object stays active; its children are its face.
class Toast : public Behaviour {
public:
    // Seconds a message stays when the caller does not say.
    static constexpr float DEFAULT_TIME = 2.5f;
    // Seconds a hiding toast takes before the next one may show.
    static constexpr float HIDE_TIME = 1.0f;
    // Room around the text on the background, in interface units.
    static constexpr float TEXT_PADDING = 30.0f;
    // Room kept between a toast and each side of the screen: a longer message wraps instead.
    static constexpr float SCREEN_MARGIN = 24.0f;
    // Height of a wrapped line, as a share of the font size.
    static constexpr float LINE_SHARE = 1.2f;

    struct AToast {
        std::string msg;
        float time;
        AToast(std::string msg_, float time_) : msg(std::move(msg_)), time(time_) {}
    };

    GameObject* backgroundTransform = nullptr;
    GameObject* messageTransform = nullptr;
    static inline Toast* instance = nullptr;
    bool isShowing = false;
    std::deque<AToast> queue;
    // The background's height for one line, taken from the face as it was built.
    float lineHeight = 0;

    void OnCreate() override;
    void OnDestroy() override;
    // Queues a message on the run's toast; said on stderr (and dropped) when there is none.
    static void Post(const std::string& msg, float time = DEFAULT_TIME);
    // Queues a message for `time` seconds on screen.
    void ShowMessage(const std::string& msg, float time);
    void Show(const AToast& aToast);
    void ShowOldestToast();
    void SetMessage(const std::string& msg);
    // Fits the background around the text: as wide as its line, or as wide as the screen allows
    // with the text wrapped onto as many lines as it needs.
    void FitBackground();
    void Hide();
    void CompleteHiding();
    // Shows or hides the toast's face (its children); the toast behaviour itself is never switched
    // off.
    void SetEnabled(bool on);
    // The text on screen (or last shown).
    std::string CurrentMessage() const;
};
