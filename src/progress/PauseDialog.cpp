/*
 * Loads the music and sound settings into two switches on opening and writes them back on either
 * answer or on Escape. Until then a toggle changes only the switch itself. Either switch may be
 * absent and is then skipped.
 */
#include "progress/PauseDialog.h"

#include "app/CUtils.h"
#include "app/Music.h"
#include "app/Scenes.h"
#include "app/Sound.h"
#include "engine/Toggle.h"
#include "ui/MyButton.h"

void PauseDialog::OnActivate() {
    YesNoDialog::OnActivate();
    onYesClick = [this] { MenuClick(); };
    onNoClick = [this] { ContinueClick(); };
    // Showing the settings is not a change: no click on opening.
    if (music) music->SetIsOn(Music::IsEnabled(), false);
    if (sound) sound->SetIsOn(Sound::IsEnabled(), false);
}

void PauseDialog::MenuClick() {
    GotoMenu();
}

// Saves first, so the switches are read before the scene change is requested.
void PauseDialog::GotoMenu() {
    SaveSetting();
    CUtils::LoadScene(Scenes::HOME, false);
}

void PauseDialog::ContinueClick() {
    SaveSetting();
}

void PauseDialog::OnBack() {
    // A back press while the dialog is hidden must not write the switches.
    if (!IsShowing()) return;
    SaveSetting();
    Close();
}

void PauseDialog::SaveSetting() {
    if (music && Music::instance) Music::instance->SetEnabled(music->IsOn(), true);
    if (sound && Sound::instance) Sound::instance->SetEnabled(sound->IsOn());
}

void PauseDialog::OnToggleChanged() {
    MyButton::PlayClick();
}
