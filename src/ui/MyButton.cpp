/*
 * Routes the engine button's click to the virtual OnButtonClick, so a derived class overrides that
 * instead of adding a listener.
 */
#include "ui/MyButton.h"

#include "app/Sound.h"
#include "engine/Button.h"
#include "engine/GameObject.h"

void MyButton::OnActivate() {
    button = gameObject->GetComponent<Button>();
    if (button) button->onClick.Add([this] { OnButtonClick(); });
}

void MyButton::OnButtonClick() {
    PlayClick();
}

void MyButton::PlayClick() {
    if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
}
