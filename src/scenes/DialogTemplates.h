#pragma once

#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "ui/DialogType.h"

struct AnimatorController;
class DialogController;

// The dialogs of the game as a scene editor would lay them out: a dimmed overlay behind them, a
// panel that pops in on "show" and shrinks away on "hide", DejaVu headings and messages and plain
// answer buttons. Every scene gets its dialog manager from here.
class DialogTemplates {
public:
    // Canvas orders: the overlay over every scene canvas, dialogs over the overlay, and both under
    // the screen fader of the persistent services.
    static constexpr int OVERLAY_SORTING_ORDER = 800;
    static constexpr int DIALOG_SORTING_ORDER = 900;
    // Lengths of the opening and of the closing (the closing delay), in seconds.
    static constexpr float SHOW_LENGTH = 0.25f;
    static constexpr float HIDE_LENGTH = 0.2f;

    // Builds a scene's dialog manager in one call: the controller with every template, the quit
    // entry and the dimming overlay. Call it from a scene builder; returns the controller.
    static DialogController* Install();
    // Puts every template into a controller's `baseDialogs`, indexed by kind (slot 7 stays empty).
    static void Register(DialogController& controller);
    // Asks the player before an action goes ahead, running it on yes.
    using AskFirst = std::function<void(std::function<void()> action)>;
    // The pause dialog over a paused game: titled PAUSED, its RESUME carries the game on with
    // `resume`, and its HOME asks through `askLeave` first, since the game would be lost. Elsewhere
    // the same dialog is the settings, titled so, with CLOSE.
    static Template PauseOverGame(std::function<void()> resume, AskFirst askLeave);
    // The template of one kind; empty for a value without one.
    static Template For(DialogType type);
    // The animator every dialog plays: "Idle", "Show" on "show", "Hide" on "hide", then "Closed".
    static std::shared_ptr<const AnimatorController> DialogAnimation();
};
