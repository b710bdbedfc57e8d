#include "engine/Button.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

namespace {
bool GroupsAllow(const GameObject* o) {
    for (; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable) return false;
    return true;
}
}  // namespace

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = gameObject->GetComponent<Graphic>();
    ShowState();
}

void Button::OnDisable() {
    pressCount = 0;
    ShowState();
}

void Button::Click() {
    if (!interactable || !GroupsAllow(gameObject)) return;
    onClick.Raise();
}

void Button::OnPointerDown(const PointerData&) {
    if (!interactable || !GroupsAllow(gameObject)) return;
    ++pressCount;
    ShowState();
    onPress.Raise();
}

void Button::OnPointerUp(const PointerData&) {
    if (pressCount == 0) return;
    --pressCount;
    ShowState();
    onRelease.Raise();
}

void Button::OnPointerClick(const PointerData&) { Click(); }

void Button::OnFrame() { ShowState(); }

void Button::ShowState() {
    bool usable = interactable && GroupsAllow(gameObject);
    if (targetGraphic && !targetGraphic->IsDestroyed())
        targetGraphic->stateTint = !usable ? disabledColor : pressCount > 0 ? pressedColor : Color::White();
}
