/*
 * Carries a click through SetIsOn, which shows or hides the tick and, for a grouped toggle turning
 * on, turns off its group mates under the same parent.
 */
#include "engine/Toggle.h"

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

void Toggle::OnCreate() {
    if (graphic) graphic->SetActive(isOn);
}

void Toggle::SetIsOn(bool value, bool notify) {
    if (value == isOn) return;
    isOn = value;
    if (graphic) graphic->SetActive(isOn);
    // Nested calls pass false, so they never reach this loop, and the others raise their change
    // before this one does.
    if (isOn && group != 0 && gameObject && gameObject->Parent()) {
        for (auto* other : gameObject->Parent()->GetComponentsInChildren<Toggle>())
            if (other != this && other->group == group) other->SetIsOn(false, notify);
    }
    if (notify) onValueChanged.Raise(isOn);
}

void Toggle::OnPointerClick(const PointerData&) {
    if (!interactable) return;
    // A radio toggle that is on stays on when clicked again.
    if (group != 0 && isOn) return;
    SetIsOn(!isOn);
}
