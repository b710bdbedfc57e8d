#include "progress/HomeController.h"

#include "app/CUtils.h"
#include "progress/GameMode.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"

namespace {
constexpr int LEVEL_SCENE = 1;
constexpr int GAME_SCENE = 2;
}  // namespace

void HomeController::OnCreate() {
    instance = this;
    BaseController::OnCreate();
}

void HomeController::OnActivate() { BaseController::OnActivate(); }

void HomeController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HomeController::OnPlayClick() {
    MyButton::PlayClick();
    CUtils::LoadScene(Corvale::Utils::GetGameMode() == GameMode::CLASSIC_MODE ? GAME_SCENE : LEVEL_SCENE, false);
}

void HomeController::OnFacebookClick() { MyButton::PlayClick(); }
