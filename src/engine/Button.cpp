/*
 * Turns pointer events into notices and a tint. Presses and clicks first pass `interactable` and
 * the enclosing groups, while a release needs only a counted press. ShowState runs on every frame
 * tick too, so a switch changed from outside shows without a call to the button.
 */
#include "engine/Button.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

bool Button::GroupsAllow() {
    // The kept group pointers are used only while both versions still match; a change in either
    // has them collected again.
    if (groupsTree != GameObject::TreeVersion() || groupsRoster != Behaviour::rosterVersion) {
        groups.clear();
        for (const GameObject* o = gameObject; o; o = o->Parent())
            if (auto* g = o->GetComponent<CanvasGroup>()) groups.push_back(g);
        groupsTree = GameObject::TreeVersion();
        groupsRoster = Behaviour::rosterVersion;
    }
    for (const CanvasGroup* g : groups)
        if (g->Enabled() && !g->interactable) return false;
    return true;
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = gameObject->GetComponent<Graphic>();
    ShowState();
}

void Button::OnDisable() {
    pressCount = 0;
    ShowState();
}

void Button::Click() {
    if (!interactable || !GroupsAllow()) return;
    onClick.Raise();
}

void Button::OnPointerDown(const PointerData&) {
    if (!interactable || !GroupsAllow()) return;
    ++pressCount;
    ShowState();
    onPress.Raise();
}

void Button::OnPointerUp(const PointerData&) {
    // A release whose press was refused, or was forgotten by OnDisable, raises nothing.
    if (pressCount == 0) return;
    --pressCount;
    ShowState();
    onRelease.Raise();
}

void Button::OnPointerClick(const PointerData&) { Click(); }

void Button::OnFrame() { ShowState(); }

void Button::ShowState() {
    bool usable = interactable && GroupsAllow();
    if (targetGraphic && !targetGraphic->IsDestroyed())
        targetGraphic->stateTint = !usable ? disabledColor : pressCount > 0 ? pressedColor : Color::White();
}
