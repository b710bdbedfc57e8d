#pragma once

#include <functional>

// Where the dialog manager plugs into the application frame: whether a dialog is showing (Escape
// and scene keys are then left to the dialog) and how to ask the player to confirm quitting.
// Until a dialog manager attaches, no dialog is ever showing and the quit confirmation is absent.
class DialogHooks {
public:
    static inline std::function<bool()> isDialogShowing;
    static inline std::function<void()> showQuitConfirm;

    static bool IsDialogShowing() { return isDialogShowing && isDialogShowing(); }
    // Opens the quit confirmation; false when there is none to open.
    static bool ShowQuitConfirm() {
        if (!showQuitConfirm) return false;
        showQuitConfirm();
        return true;
    }
};
