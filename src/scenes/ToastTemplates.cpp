#include "scenes/ToastTemplates.h"

#include "engine/Animator.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"
#include "ui/Toast.h"

namespace {

constexpr float PILL_HEIGHT = 84;
constexpr float MIN_WIDTH = 200;
constexpr int FONT_SIZE = 32;
// How far the pill's top edge sits below the top of the screen. It stays in the band over a
// centred card (the result card leaves about 230 units there on every shape of screen); a message
// that wraps grows downward from it, two lines still clear of the card.
constexpr float TOP_MARGIN = 36;
constexpr Color PILL_COLOR = Color::Hex(0xffffff, 0.97f);

void SetAlpha(GameObject* toast, float alpha, float scale) {
    GameObject* face = toast->FindChild("Background");
    if (!face) return;
    if (auto* group = face->GetComponent<CanvasGroup>()) group->alpha = alpha;
    face->transform.localScale = {scale, scale, 1};
}

}  // namespace

std::shared_ptr<const AnimatorController> ToastTemplates::Animation() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "Toast";
        c->defaultState = "Hidden";
        c->states = {
            {"Hidden", 0, false, [](GameObject* o, float) { SetAlpha(o, 0, 0.9f); }},
            // Grown at whole steps of the game's pace (its message's sizes are a few known ones).
            {"Show", FADE_IN, false, [](GameObject* o, float t) { SetAlpha(o, t, 0.9f + 0.1f * t); }, true},
            {"Shown", 0, true, [](GameObject* o, float) { SetAlpha(o, 1, 1); }},
            {"Hide", FADE_OUT, false, [](GameObject* o, float t) { SetAlpha(o, 1 - t, 1); }},
        };
        c->transitions = {
            {"Hidden", "Show", "", "show", true, false},
            {"Hide", "Show", "", "show", true, false},
            {"Show", "Shown", "", "", true, true},
            {"Show", "Hide", "", "show", false, false},
            {"Shown", "Hide", "", "show", false, false},
            {"Hide", "Hidden", "", "", true, true},
        };
        return c;
    }();
    return controller;
}

GameObject* ToastTemplates::Build(GameObject* parent) {
    GameObject* root = parent;
    if (!root) {
        root = GameObject::Create("Toasts");
        root->transform.Stretch();
        root->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
    }
    GameObject* o = MenuKit::Node("Toast", root, {0.5f, 1}, {0, -TOP_MARGIN}, {MIN_WIDTH, PILL_HEIGHT});
    o->transform.pivot = {0.5f, 1};
    o->AddComponent<Animator>()->controller = Animation();

    GameObject* face = MenuKit::Node("Background", o, {0.5f, 1}, {0, 0}, {MIN_WIDTH, PILL_HEIGHT});
    face->transform.pivot = {0.5f, 1};
    MenuKit::Picture(face, GameArt::ButtonFace(GameArt::Face::Cool), PILL_COLOR, true);
    face->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    GameObject* message = MenuKit::Fill("Message", face);
    auto* text = message->AddComponent<Text>();
    text->fontSize = FONT_SIZE;
    text->bold = true;
    text->color = MenuKit::VALUE;
    text->outline = MenuKit::SHADOW;

    auto* toast = o->AddComponent<Toast>();
    toast->backgroundTransform = face;
    toast->messageTransform = message;
    return parent ? o : root;
}

Toast* ToastTemplates::Install() {
    if (Toast::instance) return Toast::instance;
    // Made inside a scene build, the toast registers itself only when the build ends; until then
    // this reference keeps a second call from making another.
    static ObjRef<Toast> made;
    if (Toast* pending = made.Get()) return pending;
    GameObject* root = Instantiate([](GameObject*) { return Build(nullptr); }, nullptr);
    if (!root) return nullptr;
    SceneManager::MarkPersistent(root);
    made = root->GetComponentInChildren<Toast>();
    return made.Get();
}

void ToastTemplates::Show(const std::string& message, float seconds) {
    if (Toast* toast = Install()) toast->ShowMessage(message, seconds);
}
