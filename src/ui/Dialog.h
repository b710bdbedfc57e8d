#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Notice.h"
#include "ui/DialogType.h"

class Animator;
class GameObject;

// The base of every modal window: shown with its opening animation, closed with its hiding
// animation and then destroyed. Its object carries its own canvas. The animator rests in "Idle",
// plays the opening on the trigger "show" and the closing on "hide".
class Dialog : public Behaviour {
public:
    // The name of the resting state of every dialog animator.
    static constexpr const char* IDLE_STATE = "Idle";

    // The dialog's animation state machine; taken from its own object when not set.
    Animator* anim = nullptr;
    // The animator state that plays the closing; its clip length is the closing delay. Empty: none.
    std::string hidingAnimation;
    // Objects with a text component for the heading and the body; either may be absent.
    GameObject* title = nullptr;
    GameObject* message = nullptr;
    // Raised by Show when the opening starts.
    Notice<Dialog*> onDialogOpened;
    // Raised by DoClose before the object is destroyed.
    Notice<Dialog*> onDialogClosed;
    // Raised by DoClose after the destruction was requested.
    Notice<> onDialogCompleteClosed;
    // A slot for a close button's listener; nothing in the toolkit raises it.
    Notice<Dialog*> onButtonCloseClicked;
    DialogType dialogType = DialogType::PromoteQuit;
    // The animator state IsIdle read last.
    std::string info;
    bool isShowing = false;

    // Takes the animator from the object when none was set.
    void OnCreate() override;
    // Listens to its own complete-closed notice.
    void OnActivate() override;
    // The Escape key gives an active dialog its back answer.
    void OnFrame() override;

    // Activates the object and, when the animator rests, starts the opening.
    virtual void Show();
    // Starts the closing: with the hiding animation when the animator rests, else at once.
    virtual void Close();
    // The back answer (Escape): closes the dialog. A dialog whose changes count overrides it.
    virtual void OnBack();
    // Finishes the closing: tells the listeners and destroys the object.
    void DoClose();
    // Deactivates the dialog without closing it (a dialog stacked under another).
    void Hide();
    bool IsIdle();
    bool IsShowing() const { return isShowing; }
    // True while the hiding animation plays and the dialog waits to be destroyed.
    bool IsClosing() const { return closing; }
    // Runs once the dialog has closed; the base stops listening.
    virtual void OnDialogCompleteClosed();

private:
    int completeClosedListener = 0;
    bool closing = false;
    bool closed = false;
};
