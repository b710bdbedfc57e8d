#pragma once

#include <memory>
#include <string>

#include "ui/Toast.h"

class GameObject;
struct AnimatorController;

// The toast of the game: a rounded pill near the top of the screen that fades in, stays and fades
// out, drawn above the scenes and dialogs. It lives for the whole run, so a message outlasts a
// scene change.
class ToastTemplates {
public:
    // Above dialogs (900), below the screen fader (1000).
    static constexpr int SORTING_ORDER = 950;
    static constexpr float DEFAULT_TIME = Toast::DEFAULT_TIME;
    static constexpr float FADE_IN = 0.25f;
    static constexpr float FADE_OUT = 0.6f;

    // Queues a message; makes the toast first if the run has none yet. One call from anywhere.
    static void Show(const std::string& message, float seconds = DEFAULT_TIME);
    // Builds the toast as its own persistent root and returns it.
    static Toast* Install();
    // The toast's object tree under `parent` (the persistent services), or a root with its own
    // canvas when `parent` is null.
    static GameObject* Build(GameObject* parent);
    // Fades the face in on "show" and out when it clears.
    static std::shared_ptr<const AnimatorController> Animation();
};
