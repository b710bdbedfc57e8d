/*
 * Runs messages through a queue with timers: ShowOldestToast takes the front one, Show puts it up,
 * Hide starts its way out, and CompleteHiding frees the place and fetches the next. The isShowing
 * flag guards this cycle and stays true until the hiding is over, so a message posted meanwhile
 * waits. The background is fitted by a timer of its own after each text change.
 */
#include "ui/Toast.h"

#include <sstream>

#include "app/Timer.h"
#include "engine/Animator.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"

void Toast::OnCreate() {
    instance = this;
    SetEnabled(false);
}

void Toast::OnDestroy() {
    // Another toast may have registered since; its entry has to stay.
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
    // Copied, since pop_front destroys the queued element.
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
    Timer::Schedule(this, 0, [this] { FitBackground(); });
}

namespace {

// How many lines `text` takes when broken at spaces to fit `width`, as the renderer breaks it.
int LinesFor(const std::string& text, int fontSize, bool bold, float width) {
    std::istringstream words(text);
    std::string line, word;
    int lines = 1;
    while (words >> word) {
        std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than the limit gets a line to itself and is not broken.
        if (!line.empty() && MeasureText(longer, fontSize, bold) > width) {
            ++lines;
            line = word;
        } else {
            line = longer;
        }
    }
    return lines;
}

}  // namespace

void Toast::FitBackground() {
    Text* t = messageTransform ? messageTransform->GetComponent<Text>() : nullptr;
    if (!t || !backgroundTransform) return;
    Vector2 size = backgroundTransform->transform.Size();
    // Taken on the first fit only, because later sizes may already include wrapped lines.
    if (lineHeight <= 0) lineHeight = size.y;
    float widest = gameObject->Parent() ? gameObject->Parent()->transform.Size().x - 2 * SCREEN_MARGIN : 0;
    float wanted = t->PreferredWidth() + TEXT_PADDING;
    int lines = 1;
    // On a parent 600 wide, widest is 600 - 48 = 552, of which the text may use 522. Without a
    // parent widest is 0, and the background simply grows with the text.
    if (widest > TEXT_PADDING && wanted > widest) {
        lines = LinesFor(t->text, t->fontSize, t->bold, widest - TEXT_PADDING);
        wanted = widest;
    }
    t->wrap = lines > 1;
    // The text keeps its padding inside the face, so that wrapped lines never touch its edges.
    messageTransform->transform.Stretch(TEXT_PADDING / 2, 0, TEXT_PADDING / 2, 0);
    size.x = wanted;
    // Three lines at font size 20 add 2 * 20 * 1.2 = 48 to the height of one line.
    size.y = lineHeight + float(lines - 1) * float(t->fontSize) * LINE_SHARE;
    backgroundTransform->transform.SetSize(size);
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
