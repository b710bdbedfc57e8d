/*
 * Publishes the home scene's controller through a static pointer and sends the play button to the
 * scene of the stored mode.
 */
#include "progress/HomeController.h"

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "progress/GameMode.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"

void HomeController::OnCreate() {
    instance = this;
    BaseController::OnCreate();
}

void HomeController::OnActivate() { BaseController::OnActivate(); }

void HomeController::OnDestroy() {
    // A controller destroyed after another has registered must not clear the newer one's pointer.
    if (instance == this) instance = nullptr;
}

void HomeController::OnPlayClick() {
    MyButton::PlayClick();
    const bool classic = Corvale::Utils::GetGameMode() == GameMode::CLASSIC_MODE;
    CUtils::LoadScene(classic ? Scenes::GAME : Scenes::SELECT_LEVEL, false);
}

void HomeController::OnFacebookClick() { MyButton::PlayClick(); }
