/*
 * Keeps the image's sprite in step with a flag; a click runs the base button's handler before
 * flipping it.
 */
#include "ui/TButton.h"

#include "engine/GameObject.h"
#include "engine/Image.h"

void TButton::SetIsOn(bool value) {
    isOn = value;
    UpdateButtons();
}

void TButton::UpdateButtons() {
    if (auto* image = gameObject->GetComponent<Image>()) image->sprite = isOn ? on : off;
}

void TButton::OnButtonClick() {
    MyButton::OnButtonClick();
    isOn = !isOn;
    UpdateButtons();
}
