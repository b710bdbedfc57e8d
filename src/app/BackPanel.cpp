#include "app/BackPanel.h"

#include <algorithm>
#include <vector>

#include "app/DialogHooks.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace {
std::vector<BackPanel*> panels;
uint64_t openings = 0;
// The frame whose Escape was taken, and by what: a frame reads the key once.
int64_t takenFrame = -1;
bool taken = false;
}  // namespace

void BackPanel::OnCreate() {
    // A new panel means a new screen or a new run: no key of an earlier one is remembered.
    if (panels.empty()) takenFrame = -1;
    panels.push_back(this);
    if (gameObject->ActiveInHierarchy()) openedAt = ++openings;
}

void BackPanel::OnEnable() {
    openedAt = ++openings;
}

void BackPanel::OnFrame() {
    // A panel reads Escape itself, so it closes even on a screen that never asks.
    if (Input::GetKeyDown(KeyCode::Escape)) TakeEscape();
}

void BackPanel::OnDestroy() {
    std::erase(panels, this);
}

BackPanel* BackPanel::Top() {
    BackPanel* top = nullptr;
    for (BackPanel* p : panels)
        if (p->IsActiveAndEnabled() && p->gameObject->ActiveInHierarchy() && !p->gameObject->IsDestroyed() &&
            (!top || p->openedAt > top->openedAt))
            top = p;
    return top;
}

bool BackPanel::AnyOpen() {
    return Top() != nullptr;
}

bool BackPanel::TakeEscape() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return false;
    if (takenFrame == int64_t(Time::frameCount)) return taken;
    takenFrame = int64_t(Time::frameCount);
    // A dialog closes itself on Escape; nothing under it moves.
    taken = DialogHooks::IsDialogShowing();
    if (taken) return true;
    BackPanel* top = Top();
    taken = top != nullptr;
    if (top) {
        if (top->onBack)
            top->onBack();
        else
            top->gameObject->SetActive(false);
    }
    return taken;
}
