#include "ui/ButtonSoundToggle.h"

#include "app/Sound.h"

void ButtonSoundToggle::OnActivate() {
    TButton::OnActivate();
    SetIsOn(Sound::IsEnabled());
}

void ButtonSoundToggle::OnEnable() {
    SetIsOn(Sound::IsEnabled());
}

void ButtonSoundToggle::OnFrame() {
    if (IsOn() != Sound::IsEnabled()) SetIsOn(Sound::IsEnabled());
}

void ButtonSoundToggle::OnButtonClick() {
    TButton::OnButtonClick();
    if (!Sound::instance) return;
    Sound::instance->SetEnabled(IsOn());
    // The second click is the first one heard after switching the sound on.
    Sound::instance->PlayButton(Sound::Button::Default);
}
