#include "ui/Toast.h"

#include "app/Timer.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"

void Toast::OnCreate() {
    instance = this;
    SetEnabled(false);
}

void Toast::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Toast::Post(const std::string& msg, float time) {
    if (instance) instance->ShowMessage(msg, time);
    else Log::Warn("Toast", "no toast to show \"", msg, "\" on");
}

void Toast::ShowMessage(const std::string& msg, float time) {
    queue.emplace_back(msg, time);
    ShowOldestToast();
}

void Toast::ShowOldestToast() {
    if (queue.empty() || isShowing) return;
    AToast next = queue.front();
    queue.pop_front();
    Show(next);
}

void Toast::Show(const AToast& aToast) {
    SetMessage(aToast.msg);
    SetEnabled(true);
    if (auto* anim = gameObject->GetComponent<Animator>()) anim->SetBool("show", true);
    Timer::Schedule(this, aToast.time, [this] { Hide(); });
    isShowing = true;
}

void Toast::SetMessage(const std::string& msg) {
    Text* text = messageTransform ? messageTransform->GetComponent<Text>() : nullptr;
    if (!text) return;
    text->text = msg;
    // On the next frame, when the text is laid out, the background takes its width.
    Timer::Schedule(this, 0, [this] {
        Text* t = messageTransform ? messageTransform->GetComponent<Text>() : nullptr;
        if (!t || !backgroundTransform) return;
        Vector2 size = backgroundTransform->transform.Size();
        size.x = t->PreferredWidth() + TEXT_PADDING;
        backgroundTransform->transform.SetSize(size);
    });
}

void Toast::Hide() {
    if (auto* anim = gameObject->GetComponent<Animator>()) anim->SetBool("show", false);
    Timer::Schedule(this, HIDE_TIME, [this] { CompleteHiding(); });
}

void Toast::CompleteHiding() {
    SetEnabled(false);
    isShowing = false;
    ShowOldestToast();
}

void Toast::SetEnabled(bool on) {
    for (int i = 0; i < gameObject->ChildCount(); ++i) gameObject->Child(i)->SetActive(on);
}

std::string Toast::CurrentMessage() const {
    Text* text = messageTransform ? messageTransform->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}
