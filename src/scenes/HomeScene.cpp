#include "scenes/HomeScene.h"

#include <functional>
#include <string>

#include "app/BaseController.h"
#include "app/CUtils.h"
#include "app/FirstSceneController.h"
#include "app/Sound.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/PrefStore.h"
#include "engine/Text.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/PersistentServices.h"

namespace {

constexpr int GAME_SCENE = 2;
constexpr int SELECT_LEVEL_SCENE = 1;
constexpr Color BACKGROUND = Color::Hex(0x1b2233);
constexpr Color TITLE_COLOR = Color::Hex(0xffd36b);
constexpr Vector2 BUTTON_SIZE{420, 110};

// The home scene's controller until the full home screen arrives: the work common to every
// scene, nothing of its own yet.
class HomeSceneController : public BaseController {};

// A button with a face, a label and a click that sounds before it acts.
GameObject* MakeButton(GameObject* parent, const std::string& name, const std::string& label, int face,
                       Vector2 position, std::function<void()> action) {
    auto* object = GameObject::Create(name, parent);
    object->transform.SetSize(BUTTON_SIZE);
    object->transform.anchoredPosition = position;
    auto* image = object->AddComponent<Image>();
    image->sprite = GameArt::ButtonFace(face);
    image->type = Image::Type::Sliced;
    auto* button = object->AddComponent<Button>();
    button->targetGraphic = image;
    button->onClick.Add([action = std::move(action)] {
        if (Sound::instance) Sound::instance->PlayButton(Sound::Button::Default);
        action();
    });
    auto* text = GameObject::Create("Label", object)->AddComponent<Text>();
    text->transform().Stretch();
    text->text = label;
    text->fontSize = 40;
    text->bold = true;
    return object;
}

}  // namespace

void BuildHomeScene() {
    auto* root = GameObject::Create("Canvas");
    root->transform.Stretch();
    root->AddComponent<Canvas>();
    auto* background = root->AddComponent<Image>();
    background->color = BACKGROUND;

    auto* controllerObject = GameObject::Create("HomeController", root);
    controllerObject->tag = "GameController";
    auto* controller = controllerObject->AddComponent<HomeSceneController>();
    controller->persistentRoot = PersistentServices;
    controller->sceneName = "Home";
    controller->music = Music::Type::MainMusic;
    controllerObject->AddComponent<FirstSceneController>();

    auto* title = GameObject::Create("Title", root);
    title->transform.SetAnchor({0.5f, 0.72f});
    title->transform.SetSize({680, 200});
    auto* titleText = title->AddComponent<Text>();
    titleText->text = "BRICKWELL";
    titleText->fontSize = 96;
    titleText->bold = true;
    titleText->color = TITLE_COLOR;
    titleText->outline = Color::Hex(0x000000, 0.6f);

    MakeButton(root, "playClassicBtn", "CLASSIC", 0, {0, -60}, [] {
        PrefStore::SetInt("game_mode", 0);
        CUtils::LoadScene(GAME_SCENE, false);
    });
    MakeButton(root, "challengeBtn", "CHALLENGE", 1, {0, -200}, [] {
        PrefStore::SetInt("game_mode", 1);
        CUtils::LoadScene(SELECT_LEVEL_SCENE, false);
    });

    // The dialog manager and the quit confirmation that Escape opens.
    DialogTemplates::Install();
}
