/*
 * Copies Music::IsEnabled() into the switch on activation, on enable and whenever a frame finds
 * them different; a click sends the switch's state to Music.
 */
#include "ui/ButtonMusicToggle.h"

#include "app/Music.h"
#include "app/Sound.h"

void ButtonMusicToggle::OnActivate() {
    TButton::OnActivate();
    SetIsOn(Music::IsEnabled());
}

void ButtonMusicToggle::OnEnable() {
    SetIsOn(Music::IsEnabled());
}

void ButtonMusicToggle::OnFrame() {
    if (IsOn() != Music::IsEnabled()) SetIsOn(Music::IsEnabled());
}

void ButtonMusicToggle::OnButtonClick() {
    TButton::OnButtonClick();
    if (Music::instance) Music::instance->SetEnabled(IsOn(), true);
    MyButton::PlayClick();
}
