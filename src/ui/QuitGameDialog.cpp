#include "ui/QuitGameDialog.h"

#include "engine/Engine.h"

void QuitGameDialog::OnActivate() {
    YesNoDialog::OnActivate();
    onYesClick = [this] { Quit(); };
}

void QuitGameDialog::Quit() {
    // The quit handler saves the store; the loop ends after this frame.
    Engine::RunQuitHandler();
    Engine::RequestQuit();
}
