#include "ui/Dialog.h"

#include "app/Timer.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

void Dialog::OnCreate() {
    if (!anim) anim = gameObject->GetComponent<Animator>();
}

void Dialog::OnActivate() {
    completeClosedListener = onDialogCompleteClosed.Add([this] { OnDialogCompleteClosed(); });
    // Our canvases need no camera: every canvas draws straight to the screen.
}

void Dialog::OnFrame() {
    if (Input::GetKeyDown(KeyCode::Escape)) OnBack();
}

void Dialog::OnBack() {
    Close();
}

void Dialog::Show() {
    gameObject->SetActive(true);
    if (anim && IsIdle()) {
        isShowing = true;
        anim->SetTrigger("show");
        onDialogOpened.Raise(this);
    }
}

bool Dialog::IsIdle() {
    info = anim ? anim->CurrentStateName() : std::string();
    return info == IDLE_STATE;
}

void Dialog::Close() {
    if (!isShowing) return;
    isShowing = false;
    if (anim && IsIdle() && !hidingAnimation.empty()) {
        anim->SetTrigger("hide");
        closing = true;
        Timer::Schedule(this, anim->ClipLength(hidingAnimation), [this] { DoClose(); });
    } else {
        DoClose();
    }
}

void Dialog::DoClose() {
    if (closed) return;
    closed = true;
    closing = false;
    onDialogClosed.Raise(this);
    Destroy(gameObject);
    onDialogCompleteClosed.RaiseIfListened();
}

void Dialog::Hide() {
    gameObject->SetActive(false);
    isShowing = false;
    // A dialog hidden halfway through its opening would otherwise come back stuck out of "Idle",
    // showing but deaf to Close and Escape; a hidden dialog rests like a fresh one.
    if (anim && anim->controller) {
        anim->ResetTrigger("show");
        anim->ResetTrigger("hide");
        anim->Play(anim->controller->defaultState);
    }
}

void Dialog::OnDialogCompleteClosed() {
    onDialogCompleteClosed.Remove(completeClosedListener);
}
