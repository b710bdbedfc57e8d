/*
 * Shows one of two button objects to match a flag; a button left null is skipped.
 */
#include "ui/ToggleButton.h"

#include "engine/Button.h"
#include "engine/GameObject.h"

void ToggleButton::SetIsOn(bool value) {
    isOn = value;
    UpdateButtons();
}

void ToggleButton::Toggle() {
    SetIsOn(!isOn);
}

void ToggleButton::UpdateButtons() {
    if (on) on->gameObject->SetActive(isOn);
    if (off) off->gameObject->SetActive(!isOn);
}
