#include "scenes/MenuKit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/StepClock.h"
#include "engine/StillDrawing.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "scenes/ControlLook.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "ui/ButtonMusicToggle.h"
#include "ui/ButtonSoundToggle.h"
#include "ui/CanvasRefiner.h"
#include "ui/Cover.h"
#include "ui/GridTile.h"
#include "ui/UICamera.h"

namespace MenuKit {

namespace {

// Enough tiles from the centre out for the widest and the tallest screen the camera allows (a
// landscape window shows 2300 design pixels across, a 19.5:9 phone 1700 down).
constexpr int TILES_RIGHT = 9, TILES_TOP = 8;
// How far the covers reach past the design area before the first fit sizes them.
constexpr float COVER_REACH = 800;
// Clear: the tiled background reaches every edge of the screen, with no band where the design
// area ends (the covers still mark the margins, for whoever needs them).
constexpr Color COVER_COLOR = Color::Clear();

GameObject* BackgroundTile(GameObject* parent) {
    auto sprite = GameArt::BackgroundTile();
    GameObject* tile = GameObject::Create("Tile", parent);
    tile->transform.sizeDelta = {sprite->rect.w, sprite->rect.h};
    Picture(tile, sprite);
    return tile;
}

// A mask hung from one edge of the design area, reaching outward.
GameObject* CoverMask(const std::string& name, GameObject* area, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                      Vector2 sizeDelta) {
    GameObject* o = GameObject::Create(name, area);
    o->transform.anchorMin = anchorMin;
    o->transform.anchorMax = anchorMax;
    o->transform.pivot = pivot;
    o->transform.sizeDelta = sizeDelta;
    Picture(o, GameArt::White(), COVER_COLOR);
    return o;
}

// Shows a switch's state on its face and icon whenever the state changes.
class SwitchLook : public Behaviour {
public:
    Image* face = nullptr;
    Image* icon = nullptr;
    std::function<bool()> isOn;
    int shown = -1;
    void OnEnable() override {
        shown = -1;
        OnFrame();
    }
    void OnFrame() override {
        int on = isOn && isOn() ? 1 : 0;
        if (on == shown) return;
        shown = on;
        face->sprite = GameArt::ButtonFace(on ? SWITCH_ON_FACE : SWITCH_OFF_FACE);
        face->color = on ? Color::White() : SWITCH_OFF_TINT;
        icon->color = on ? Color::White() : SWITCH_OFF_ICON;
    }
};

// Follows the input in use: texts take their words for it, and objects that name keys show only
// while keys are in use. It lives on an object that stays active while the ones it hides are not.
class InputWords : public Behaviour {
public:
    struct Words {
        Text* text;
        std::string keys, touch;
    };
    std::vector<Words> texts;
    std::vector<GameObject*> keysOnly;
    int shown = -1;
    void OnEnable() override {
        shown = -1;
        OnFrame();
    }
    void OnFrame() override {
        int touch = Input::TouchInUse() ? 1 : 0;
        if (touch == shown) return;
        shown = touch;
        for (const Words& w : texts) w.text->text = touch ? w.touch : w.keys;
        for (GameObject* o : keysOnly) o->SetActive(!touch);
    }
    static InputWords* On(GameObject* host) {
        auto* words = host->GetComponent<InputWords>();
        return words ? words : host->AddComponent<InputWords>();
    }
};

// The pop of a panel's card as it shows, in the dialogs' own timing and curve.
// It grows at whole steps of the game's pace, so its texts pass through the same few sizes in
// every window.
class PopInBehaviour : public Behaviour {
public:
    CanvasGroup* group = nullptr;
    StepClock age;
    bool popping = false;
    void OnEnable() override {
        age.Set(0);
        popping = true;
        Apply();
    }
    void OnFrame() override {
        if (!popping) return;
        age.Advance(Time::unscaledDeltaTime);
        Engine::StayAwake();
        Apply();
    }
    void Apply() {
        float t = std::min(1.f, age.Shown() / DialogTemplates::SHOW_LENGTH);
        float scale = POP_FROM + (1 - POP_FROM) * Tween::Evaluate(Tween::Ease::OutBack, t);
        gameObject->transform.localScale = {scale, scale, 1};
        group->alpha = Tween::Evaluate(Tween::Ease::OutQuad, t);
        if (t >= 1) popping = false;
    }
    // A little larger than the dialogs' start: a panel is larger, and travels as far.
    static constexpr float POP_FROM = 0.7f;
};

// Turns a button off and on as its condition says, greying its icon with its face.
class UsableWhileBehaviour : public Behaviour {
public:
    Button* button = nullptr;
    Image* icon = nullptr;
    std::function<bool()> usable;
    int shown = -1;
    void OnEnable() override { OnFrame(); }
    void OnFrame() override {
        int on = usable() ? 1 : 0;
        if (on == shown) return;
        shown = on;
        button->interactable = on;
        if (icon) icon->color = on ? Color::White() : Color(1, 1, 1, ARROW_OFF_ALPHA);
    }
    static constexpr float ARROW_OFF_ALPHA = 0.3f;
};

// Lays a switch over a face: the face takes the presses and hands them to the switch, whose
// picture is the icon it flips.
template <class Toggle>
void Switch(GameObject* parent, const std::string& name, Vector2 pos, const std::string& onIcon,
            const std::string& offIcon) {
    constexpr float SIZE = 84;
    GameObject* face = Node(name, parent, {1, 1}, pos, {SIZE, SIZE});
    auto* faceImage = Picture(face, GameArt::ButtonFace(GameArt::Face::Neutral), Color::White(), true);
    faceImage->raycastTarget = true;
    auto* faceButton = face->AddComponent<Button>();
    faceButton->targetGraphic = faceImage;
    GameObject* icon = Node("Icon", face, {0.5f, 0.5f}, {0, 3}, {SIZE * 0.56f, SIZE * 0.56f});
    auto* iconImage = Picture(icon, GameArt::Icon(onIcon));
    iconImage->preserveAspect = true;
    auto* iconButton = icon->AddComponent<Button>();
    auto* toggle = icon->AddComponent<Toggle>();
    toggle->on = GameArt::Icon(onIcon);
    toggle->off = GameArt::Icon(offIcon);
    faceButton->onClick.Add([iconButton] { iconButton->Click(); });
    FollowSwitch(faceImage, iconImage, [toggle] { return toggle->IsOn(); });
}

}  // namespace

Screen MakeScreen(const std::string& canvasName) {
    GameObject* canvas = GameObject::Create(canvasName);
    canvas->AddComponent<Canvas>();
    GameObject* bg = Fill("Background", canvas);
    Picture(bg, nullptr, BACKGROUND);
    // The tiles never change once laid: they are drawn as they were while the screen keeps its size.
    bg->AddComponent<StillDrawing>();
    GameObject* tiles = Node("Tiles", bg, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* grid = tiles->AddComponent<GridTile>();
    grid->tile = BackgroundTile;
    grid->numRight = TILES_RIGHT;
    grid->numTop = TILES_TOP;

    GameObject* area = Node("DesignArea", canvas, {0.5f, 0.5f}, {0, 0}, {720, 1280});
    area->AddComponent<CanvasRefiner>();
    auto* cover = area->AddComponent<Cover>();
    cover->left = CoverMask("CoverLeft", area, {0, 0}, {0, 1}, {1, 0.5f}, {0, 2 * COVER_REACH});
    cover->right = CoverMask("CoverRight", area, {1, 0}, {1, 1}, {0, 0.5f}, {0, 2 * COVER_REACH});
    cover->above = CoverMask("CoverAbove", area, {0, 1}, {1, 1}, {0.5f, 0}, {0, 0});
    cover->below = CoverMask("CoverBelow", area, {0, 0}, {1, 0}, {0.5f, 1}, {0, 0});

    // Last, so that its creation step finds the design area built; it fits the canvas itself.
    canvas->AddComponent<UICamera>();
    return {canvas, area};
}

GameObject* Node(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform.SetAnchor(anchor);
    o->transform.anchoredPosition = pos;
    o->transform.sizeDelta = size;
    return o;
}

GameObject* Fill(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform.Stretch();
    return o;
}

Image* Picture(GameObject* o, std::shared_ptr<Sprite> sprite, Color color, bool sliced) {
    auto* image = o->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    image->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    image->raycastTarget = false;
    return image;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& value, int size, Color color,
            Vector2 anchor, Vector2 pos, Vector2 box, Text::Align align, bool bold) {
    GameObject* o = Node(name, parent, anchor, pos, box);
    auto* text = o->AddComponent<Text>();
    text->text = value;
    text->fontSize = size;
    text->color = color;
    text->alignment = align;
    text->bold = bold;
    text->outline = SHADOW;
    return text;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& value, const TextStyle& style,
            Vector2 anchor, Vector2 pos, Vector2 box) {
    return Label(parent, name, value, style.size, style.color, anchor, pos, box, style.align, style.bold);
}

Button* FaceButton(GameObject* parent, const std::string& name, GameArt::Face face, Vector2 anchor, Vector2 pos, Vector2 size,
                   std::function<void()> action) {
    GameObject* o = Node(name, parent, anchor, pos, size);
    auto* image = Picture(o, GameArt::ButtonFace(face), Color::White(), true);
    image->raycastTarget = true;
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = image;
    if (action) button->onClick.Add(std::move(action));
    return button;
}

Button* IconButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon, Vector2 anchor,
                   Vector2 pos, Vector2 size, std::function<void()> action) {
    Button* button = FaceButton(parent, name, face, anchor, pos, size, std::move(action));
    float s = std::min(size.x, size.y) * ControlLook::ICON_SHARE;
    Picture(Node("Icon", button->gameObject, {0.5f, 0.5f}, {0, ControlLook::ICON_RISE}, {s, s}), GameArt::Icon(icon))
        ->preserveAspect = true;
    return button;
}

Button* WideButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon,
                   const std::string& caption, int fontSize, Vector2 anchor, Vector2 pos, Vector2 size,
                   std::function<void()> action) {
    Button* button = FaceButton(parent, name, face, anchor, pos, size, std::move(action));
    GameObject* o = button->gameObject;
    float h = size.y * 0.44f;
    // Icon and caption together, centred on the face.
    float captionWidth = MeasureText(caption, fontSize, true);
    if (captionWidth <= 0) captionWidth = float(caption.size()) * float(fontSize) * 0.7f;
    float total = h + 16 + captionWidth;
    float left = -total / 2;
    Picture(Node("Icon", o, {0.5f, 0.5f}, {left + h / 2, 3}, {h, h}), GameArt::Icon(icon))->preserveAspect = true;
    Label(o, "Caption", caption, fontSize, VALUE, {0.5f, 0.5f}, {left + h + 16 + captionWidth / 2, 4},
          {captionWidth + 8, size.y - 10});
    return button;
}

Button* PanelButton(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon,
                    const std::string& caption, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize) {
    Button* button = FaceButton(parent, name, face, anchor, pos, size, nullptr);
    GameObject* o = button->gameObject;
    float h = size.y * 0.46f;
    float pad = size.y < 80 ? 14 : 24;
    Picture(Node("Icon", o, {0, 0.5f}, {pad, 3}, {h, h}), GameArt::Icon(icon))->preserveAspect = true;
    Label(o, "Caption", caption, fontSize > 0 ? fontSize : size.y < 80 ? 22 : 30, VALUE, {0, 0.5f}, {pad + h + 8, 3},
          {size.x - h - pad * 2, size.y - 12}, Text::Align::Left);
    return button;
}

void FollowSwitch(Image* face, Image* icon, std::function<bool()> isOn) {
    auto* look = face->gameObject->AddComponent<SwitchLook>();
    look->face = face;
    look->icon = icon;
    look->isOn = std::move(isOn);
}

void WordsForInput(Text* text, std::string keys, std::string touch) {
    text->text = Input::TouchInUse() ? touch : keys;
    InputWords::On(text->gameObject)->texts.push_back({text, std::move(keys), std::move(touch)});
}

void ShownForKeys(GameObject* object) {
    object->SetActive(!Input::TouchInUse());
    InputWords::On(object->Parent())->keysOnly.push_back(object);
}

void PopIn(GameObject* card) {
    auto* pop = card->AddComponent<PopInBehaviour>();
    pop->group = card->GetComponent<CanvasGroup>();
    if (!pop->group) pop->group = card->AddComponent<CanvasGroup>();
}

void UsableWhile(Button* button, std::function<bool()> usable) {
    auto* watch = button->gameObject->AddComponent<UsableWhileBehaviour>();
    watch->button = button;
    GameObject* icon = button->gameObject->FindChild("Icon");
    watch->icon = icon ? icon->GetComponent<Image>() : nullptr;
    watch->usable = std::move(usable);
}

void AudioSwitches(GameObject* parent, Vector2 pos) {
    Switch<ButtonMusicToggle>(parent, "musicBtn", pos, "music_on", "music_off");
    Switch<ButtonSoundToggle>(parent, "soundBtn", {pos.x - 100, pos.y}, "sound_on", "sound_off");
}

GameObject* Frame(const std::string& name, GameObject* parent, float thickness, float gap, Color color) {
    GameObject* frame = Fill(name, parent);
    frame->transform.Stretch(-gap, -gap, -gap, -gap);
    auto bar = [&](const char* barName, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 size) {
        GameObject* o = GameObject::Create(barName, frame);
        o->transform.anchorMin = anchorMin;
        o->transform.anchorMax = anchorMax;
        o->transform.pivot = pivot;
        o->transform.sizeDelta = size;
        Picture(o, GameArt::White(), color);
    };
    bar("Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, thickness});
    bar("Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, thickness});
    bar("Left", {0, 0}, {0, 1}, {0, 0.5f}, {thickness, -2 * thickness});
    bar("Right", {1, 0}, {1, 1}, {1, 0.5f}, {thickness, -2 * thickness});
    return frame;
}

}  // namespace MenuKit
