#include "scenes/SelectLevelScene.h"

#include "app/BaseController.h"
#include "app/CUtils.h"
#include "app/Sound.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "scenes/GameArt.h"
#include "scenes/PersistentServices.h"

namespace {

constexpr int HOME_SCENE = 0;
constexpr Color BACKGROUND = Color::Hex(0x16283a);
constexpr Color TITLE_COLOR = Color::Hex(0x8fe3ff);

// The level-selection scene's controller until the full level screen arrives.
class SelectLevelSceneController : public BaseController {};

}  // namespace

void BuildSelectLevelScene() {
    auto* root = GameObject::Create("Canvas");
    root->transform.Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<Image>()->color = BACKGROUND;

    auto* controllerObject = GameObject::Create("SelectLevelController", root);
    controllerObject->tag = "GameController";
    auto* controller = controllerObject->AddComponent<SelectLevelSceneController>();
    controller->persistentRoot = PersistentServices;
    controller->sceneName = "SelectLevel";
    controller->music = Music::Type::MainMusic;

    auto* title = GameObject::Create("Title", root);
    title->transform.SetAnchor({0.5f, 0.8f});
    title->transform.SetSize({680, 160});
    auto* titleText = title->AddComponent<Text>();
    titleText->text = "SELECT LEVEL";
    titleText->fontSize = 84;
    titleText->bold = true;
    titleText->color = TITLE_COLOR;
    titleText->outline = Color::Hex(0x000000, 0.6f);

    auto* back = GameObject::Create("backBtn", root);
    back->transform.SetAnchor({0.5f, 0.2f});
    back->transform.SetSize({320, 100});
    auto* face = back->AddComponent<Image>();
    face->sprite = GameArt::ButtonFace(2);
    face->type = Image::Type::Sliced;
    auto* button = back->AddComponent<Button>();
    button->targetGraphic = face;
    button->onClick.Add([] {
        if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
        CUtils::LoadScene(HOME_SCENE, false);
    });
    auto* label = GameObject::Create("Label", back)->AddComponent<Text>();
    label->transform().Stretch();
    label->text = "BACK";
    label->fontSize = 40;
    label->bold = true;
}
