#include "scenes/DialogTemplates.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Tween.h"
#include "progress/ContinueDialog.h"
#include "progress/PauseDialog.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"
#include "scenes/RecordsTemplates.h"
#include "ui/ButtonMoreGames.h"
#include "ui/ButtonMusicToggle.h"
#include "ui/ButtonSoundToggle.h"
#include "ui/DialogController.h"
#include "ui/DialogOverlay.h"
#include "ui/MyButton.h"
#include "ui/OkDialog.h"
#include "ui/QuitGame.h"
#include "ui/QuitGameDialog.h"
#include "ui/YesNoDialog.h"

namespace {

// Layout in design units of the 720x1280 canvas.
constexpr Vector2 PANEL_SIZE{600, 440};
constexpr Vector2 TALL_PANEL_SIZE{600, 580};
constexpr Vector2 BUTTON_SIZE{230, 92};
constexpr float BUTTON_GAP = 260;   // between the centres of two answer buttons
constexpr float BUTTON_INSET = 86;  // from the panel's bottom edge to the buttons' centres
constexpr float TITLE_INSET = 66;   // from the panel's top edge to the title's centre
constexpr int TITLE_FONT_SIZE = 44;
constexpr int MESSAGE_FONT_SIZE = 30;
constexpr int BUTTON_FONT_SIZE = 32;
constexpr Color TITLE_COLOR = Color::Hex(0xffd45a);
constexpr Color MESSAGE_COLOR = Color::Hex(0xe8ecf4);
constexpr Color OVERLAY_COLOR = Color::Hex(0x05070d, 0.62f);
// The panel pops from this scale with a small overshoot and shrinks back to it when closing.
constexpr float POP_SCALE = 0.6f;
// Button faces: 0 warm for the answer that goes on, 1 cool for the one that goes back.
constexpr GameArt::Face PRIMARY_FACE = GameArt::Face::Warm;
constexpr GameArt::Face SECONDARY_FACE = GameArt::Face::Cool;
// The maker's page of other games; the store page goes here when the game is published.
constexpr const char* MORE_GAMES_URL = "https://example.com/brickwell/more-games";

void ApplyPanel(GameObject* root, float scale, float alpha) {
    GameObject* panel = root->FindChild("Panel");
    if (!panel) return;
    panel->transform.localScale = {scale, scale, 1};
    if (auto* group = panel->GetComponent<CanvasGroup>()) group->alpha = alpha;
}

GameObject* Place(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
    auto* o = GameObject::Create(name, parent);
    o->transform.SetAnchor({0.5f, 0.5f});
    o->transform.anchoredPosition = position;
    o->transform.sizeDelta = size;
    return o;
}

Text* AddText(GameObject* parent, const std::string& name, const std::string& value, int fontSize,
              Vector2 position, Vector2 size, Color color, bool bold) {
    auto* text = Place(parent, name, position, size)->AddComponent<Text>();
    text->text = value;
    text->fontSize = fontSize;
    text->color = color;
    text->bold = bold;
    text->wrap = true;
    return text;
}

// A face with a label; the label's text is returned through `label` when asked for.
Button* AddButton(GameObject* parent, const std::string& name, const std::string& caption, GameArt::Face face,
                  Vector2 position, Text** label = nullptr) {
    auto* o = Place(parent, name, position, BUTTON_SIZE);
    auto* image = o->AddComponent<Image>();
    image->sprite = GameArt::ButtonFace(face);
    image->type = Image::Type::Sliced;
    auto* button = o->AddComponent<Button>();
    auto* labelObject = GameObject::Create("Label", o);
    labelObject->transform.Stretch();
    auto* text = labelObject->AddComponent<Text>();
    text->text = caption;
    text->fontSize = BUTTON_FONT_SIZE;
    text->bold = true;
    if (label) *label = text;
    return button;
}

struct Frame {
    GameObject* root;
    GameObject* panel;
};

// The parts every dialog shares: an inactive root with its own canvas, the animator, the dialog
// behaviour, and the panel with a title and a message.
template <class D>
Frame MakeDialog(GameObject* parent, const std::string& name, Vector2 panelSize, const std::string& title,
                 const std::string& message, D*& dialog) {
    auto* root = GameObject::Create(name, parent);
    root->SetActive(false);
    root->transform.Stretch();
    root->AddComponent<Canvas>()->sortingOrder = DialogTemplates::DIALOG_SORTING_ORDER;
    auto* animator = root->AddComponent<Animator>();
    animator->controller = DialogTemplates::DialogAnimation();
    dialog = root->AddComponent<D>();
    dialog->anim = animator;
    dialog->hidingAnimation = "Hide";

    auto* panel = Place(root, "Panel", {0, 0}, panelSize);
    auto* image = panel->AddComponent<Image>();
    image->sprite = GameArt::Panel(0);
    image->type = Image::Type::Sliced;
    panel->AddComponent<CanvasGroup>();
    const float top = panelSize.y / 2;
    dialog->title = AddText(panel, "Title", title, TITLE_FONT_SIZE, {0, top - TITLE_INSET},
                            {panelSize.x - 60, 64}, TITLE_COLOR, true)
                        ->gameObject;
    dialog->message = AddText(panel, "Message", message, MESSAGE_FONT_SIZE, {0, top - TITLE_INSET - 120},
                              {panelSize.x - 80, 150}, MESSAGE_COLOR, false)
                          ->gameObject;
    return {root, panel};
}

float ButtonRow(Vector2 panelSize) {
    return -panelSize.y / 2 + BUTTON_INSET;
}

// Yes and no answers side by side, yes on the right where the thumb rests.
void AddAnswers(GameObject* panel, YesNoDialog* dialog, Vector2 panelSize, const std::string& prefix,
                const std::string& yes, const std::string& no, Text** yesLabel = nullptr) {
    const float y = ButtonRow(panelSize);
    AddButton(panel, prefix + "NoButton", no, SECONDARY_FACE, {-BUTTON_GAP / 2, y})->onClick.Add([dialog] {
        dialog->OnNoClick();
    });
    Button* answer = AddButton(panel, prefix + "YesButton", yes, PRIMARY_FACE, {BUTTON_GAP / 2, y}, yesLabel);
    answer->onClick.Add([dialog] { dialog->OnYesClick(); });
    answer->primary = true;
}

void AddCloseButton(GameObject* panel, Dialog* dialog, const std::string& name, Vector2 position) {
    AddButton(panel, name, "CLOSE", SECONDARY_FACE, position)->onClick.Add([dialog] {
        MyButton::PlayClick();
        dialog->onButtonCloseClicked.RaiseIfListened(dialog);
        dialog->Close();
    });
}

void AddMoreGamesButton(GameObject* panel, const std::string& name, Vector2 position) {
    auto* button = AddButton(panel, name, "MORE GAMES", PRIMARY_FACE, position);
    button->gameObject->AddComponent<ButtonMoreGames>()->MoreGamesUrl = MORE_GAMES_URL;
}

// A switch of the pause dialog: the off look (a dim face, the slashed icon in grey), covered by
// the on look while on. Both are the look of every switch of the game (MenuKit's).
Toggle* AddSwitch(GameObject* panel, const std::string& name, const std::string& caption,
                  const std::string& icon, float y) {
    AddText(panel, name + "Label", caption, MESSAGE_FONT_SIZE + 4, {-90, y}, {260, 80}, MESSAGE_COLOR, true)
        ->alignment = Text::Align::Left;
    auto* o = Place(panel, name, {170, y}, {120, 92});
    auto* face = o->AddComponent<Image>();
    face->sprite = GameArt::ButtonFace(MenuKit::SWITCH_OFF_FACE);
    face->color = MenuKit::SWITCH_OFF_TINT;
    face->type = Image::Type::Sliced;
    auto* offIcon = Place(o, "Off", {0, 0}, {64, 64})->AddComponent<Image>();
    offIcon->sprite = GameArt::Icon(icon + "_off");
    offIcon->color = MenuKit::SWITCH_OFF_ICON;
    offIcon->preserveAspect = true;
    offIcon->raycastTarget = false;
    auto* onObject = GameObject::Create("On", o);
    onObject->transform.Stretch();
    auto* onFace = onObject->AddComponent<Image>();
    onFace->sprite = GameArt::ButtonFace(MenuKit::SWITCH_ON_FACE);
    onFace->type = Image::Type::Sliced;
    onFace->raycastTarget = false;
    auto* onIcon = Place(onObject, "Icon", {0, 0}, {64, 64})->AddComponent<Image>();
    onIcon->sprite = GameArt::Icon(icon + "_on");
    onIcon->preserveAspect = true;
    onIcon->raycastTarget = false;
    auto* toggle = o->AddComponent<Toggle>();
    toggle->graphic = onObject;
    toggle->SetIsOn(true, false);
    return toggle;
}

// A switch button of the settings dialog, acting at once on every click.
template <class B>
void AddSettingSwitch(GameObject* panel, const std::string& name, const std::string& caption,
                      const std::string& icon, float y) {
    AddText(panel, name + "Label", caption, MESSAGE_FONT_SIZE + 4, {-90, y}, {260, 80}, MESSAGE_COLOR, true)
        ->alignment = Text::Align::Left;
    auto* frame = Place(panel, name + "Face", {170, y}, {120, 92});
    auto* face = frame->AddComponent<Image>();
    face->sprite = GameArt::ButtonFace(MenuKit::SWITCH_OFF_FACE);
    face->type = Image::Type::Sliced;
    face->raycastTarget = false;
    auto* o = Place(frame, name, {0, 0}, {72, 72});
    auto* icon_image = o->AddComponent<Image>();
    icon_image->preserveAspect = true;
    o->AddComponent<Button>();
    auto* toggle = o->AddComponent<B>();
    toggle->on = GameArt::Icon(icon + "_on");
    toggle->off = GameArt::Icon(icon + "_off");
    toggle->SetIsOn(true);
    MenuKit::FollowSwitch(face, icon_image, [toggle] { return toggle->IsOn(); });
}

GameObject* QuitGameTemplate(GameObject* parent) {
    QuitGameDialog* dialog = nullptr;
    auto f =
        MakeDialog(parent, "QuitGameDialog", PANEL_SIZE, "QUIT", "Do you want to quit the game?", dialog);
    AddAnswers(f.panel, dialog, PANEL_SIZE, "Quit", "YES", "NO");
    return f.root;
}

GameObject* YesNoTemplate(GameObject* parent) {
    YesNoDialog* dialog = nullptr;
    auto f = MakeDialog(parent, "YesNoDialog", PANEL_SIZE, "", "", dialog);
    AddAnswers(f.panel, dialog, PANEL_SIZE, "", "YES", "NO");
    return f.root;
}

GameObject* OkTemplate(GameObject* parent) {
    OkDialog* dialog = nullptr;
    auto f = MakeDialog(parent, "OkDialog", PANEL_SIZE, "", "", dialog);
    Button* ok = AddButton(f.panel, "OkButton", "OK", PRIMARY_FACE, {0, ButtonRow(PANEL_SIZE)});
    ok->onClick.Add([dialog] { dialog->OnOkClick(); });
    ok->primary = true;
    return f.root;
}

// The pause dialog with the switches, the way home and the way on. Its title and the caption of
// the way on say what the dialog is where it opens; `stay` runs after the no answer, and `askLeave`
// (when set) is asked before the yes answer goes home.
GameObject* BuildPause(GameObject* parent, const std::string& title, const std::string& stayCaption,
                       std::function<void()> stay, DialogTemplates::AskFirst askLeave) {
    PauseDialog* dialog = nullptr;
    auto f = MakeDialog(parent, "PauseDialog", TALL_PANEL_SIZE, title, "", dialog);
    // No message here: the switches take its place.
    dialog->message->SetActive(false);
    dialog->music = AddSwitch(f.panel, "PauseMusicToggle", "Music", "music", 110);
    dialog->sound = AddSwitch(f.panel, "PauseSoundToggle", "Sound", "sound", -10);
    for (Toggle* t : {dialog->music, dialog->sound})
        t->onValueChanged.Add([dialog](bool) { dialog->OnToggleChanged(); });
    // Carrying on is the answer most players want: it sits on the warm face, on the right.
    const float y = ButtonRow(TALL_PANEL_SIZE);
    AddButton(f.panel, "PauseHomeButton", "HOME", SECONDARY_FACE, {-BUTTON_GAP / 2, y})
        ->onClick.Add([dialog, askLeave] {
            if (askLeave)
                askLeave([dialog] { dialog->OnYesClick(); });
            else
                dialog->OnYesClick();
        });
    Button* stayButton = AddButton(f.panel, "PauseResumeButton", stayCaption, PRIMARY_FACE, {BUTTON_GAP / 2, y});
    stayButton->onClick.Add([dialog, stay] {
        dialog->OnNoClick();
        if (stay) stay();
    });
    stayButton->primary = true;
    return f.root;
}

// Where nothing is paused (the level screen) the same dialog is the settings: it closes.
GameObject* PauseTemplate(GameObject* parent) {
    return BuildPause(parent, "SETTINGS", "CLOSE", nullptr, nullptr);
}

GameObject* ContinueTemplate(GameObject* parent) {
    ContinueDialog* dialog = nullptr;
    auto f = MakeDialog(parent, "ContinueDialog", PANEL_SIZE, "CONTINUE?", "Keep this game going?", dialog);
    AddAnswers(f.panel, dialog, PANEL_SIZE, "Continue", "YES", "NO", &dialog->yesText);
    return f.root;
}

GameObject* SettingsTemplate(GameObject* parent) {
    Dialog* dialog = nullptr;
    auto f = MakeDialog(parent, "SettingsDialog", TALL_PANEL_SIZE, "SETTINGS", "", dialog);
    dialog->message->SetActive(false);
    AddSettingSwitch<ButtonMusicToggle>(f.panel, "SettingsMusicButton", "Music", "music", 110);
    AddSettingSwitch<ButtonSoundToggle>(f.panel, "SettingsSoundButton", "Sound", "sound", -10);
    AddCloseButton(f.panel, dialog, "SettingsCloseButton", {0, ButtonRow(TALL_PANEL_SIZE)});
    return f.root;
}

GameObject* PromoteQuitTemplate(GameObject* parent) {
    QuitGameDialog* dialog = nullptr;
    auto f = MakeDialog(parent, "PromoteQuitDialog", TALL_PANEL_SIZE, "LEAVING ALREADY?",
                        "More puzzles are waiting for you.", dialog);
    AddMoreGamesButton(f.panel, "PromoteQuitMoreGamesButton", {0, -20});
    AddAnswers(f.panel, dialog, TALL_PANEL_SIZE, "PromoteQuit", "QUIT", "STAY");
    return f.root;
}

GameObject* PromotePopupTemplate(GameObject* parent) {
    Dialog* dialog = nullptr;
    auto f = MakeDialog(parent, "PromotePopupDialog", PANEL_SIZE, "MORE PUZZLES",
                        "Like Brickwell? There are more games to play.", dialog);
    const float y = ButtonRow(PANEL_SIZE);
    AddCloseButton(f.panel, dialog, "PromotePopupCloseButton", {-BUTTON_GAP / 2, y});
    AddMoreGamesButton(f.panel, "PromotePopupMoreGamesButton", {BUTTON_GAP / 2, y});
    return f.root;
}

GameObject* InviteFriendsTemplate(GameObject* parent) {
    Dialog* dialog = nullptr;
    auto f = MakeDialog(parent, "InviteFriendsDialog", PANEL_SIZE, "INVITE FRIENDS",
                        "Tell your friends about Brickwell and race for the best score!", dialog);
    AddCloseButton(f.panel, dialog, "InviteFriendsCloseButton", {0, ButtonRow(PANEL_SIZE)});
    return f.root;
}

GameObject* OverlayTemplate(GameObject* parent) {
    auto* root = GameObject::Create("DialogOverlay", parent);
    root->transform.Stretch();
    root->AddComponent<Canvas>()->sortingOrder = DialogTemplates::OVERLAY_SORTING_ORDER;
    auto* image = root->AddComponent<Image>();
    image->color = OVERLAY_COLOR;
    // Off until a dialog opens; while on it catches every tap meant for the scene below.
    image->SetComponentEnabled(false);
    root->AddComponent<DialogOverlay>();
    return root;
}

}  // namespace

std::shared_ptr<const AnimatorController> DialogTemplates::DialogAnimation() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "Dialog";
        c->defaultState = Dialog::IDLE_STATE;
        // The panel grows and shrinks at whole steps of the game's pace: its wrapped lines pass
        // through the same few sizes and widths in every window.
        c->states = {
            {Dialog::IDLE_STATE, 0, false, [](GameObject* o, float) { ApplyPanel(o, 1, 1); }},
            {"Show", SHOW_LENGTH, false,
             [](GameObject* o, float t) {
                 ApplyPanel(o, POP_SCALE + (1 - POP_SCALE) * Tween::Evaluate(Tween::Ease::OutBack, t),
                            Tween::Evaluate(Tween::Ease::OutQuad, t));
             },
             true},
            {"Hide", HIDE_LENGTH, false,
             [](GameObject* o, float t) {
                 ApplyPanel(o, 1 - (1 - POP_SCALE) * Tween::Evaluate(Tween::Ease::InSine, t), 1 - t);
             },
             true},
            // Reached only if the dialog outlives its closing by a frame: it stays out of sight.
            {"Closed", 0, false, [](GameObject* o, float) { ApplyPanel(o, POP_SCALE, 0); }},
        };
        c->transitions = {
            {Dialog::IDLE_STATE, "Show", "show", "", true, false},
            {"Show", Dialog::IDLE_STATE, "", "", true, true},
            {Dialog::IDLE_STATE, "Hide", "hide", "", true, false},
            {"Hide", "Closed", "", "", true, true},
        };
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

Template DialogTemplates::PauseOverGame(std::function<void()> resume, AskFirst askLeave) {
    return [resume = std::move(resume), askLeave = std::move(askLeave)](GameObject* parent) {
        return BuildPause(parent, "PAUSED", "RESUME", resume, askLeave);
    };
}

Template DialogTemplates::For(DialogType type) {
    switch (type) {
        case DialogType::PromoteQuit:
            return PromoteQuitTemplate;
        case DialogType::PromotePopup:
            return PromotePopupTemplate;
        case DialogType::QuitGame:
            return QuitGameTemplate;
        case DialogType::Pause:
            return PauseTemplate;
        case DialogType::Settings:
            return SettingsTemplate;
        case DialogType::YesNo:
            return YesNoTemplate;
        case DialogType::Ok:
            return OkTemplate;
        case DialogType::Continue:
            return ContinueTemplate;
        case DialogType::InviteFriends:
            return InviteFriendsTemplate;
        case DialogType::Records:
            return RecordsTemplates::RecordsSheet;
    }
    return {};
}

void DialogTemplates::Register(DialogController& controller) {
    constexpr int SLOTS = int(DialogType::Records) + 1;
    controller.baseDialogs.assign(SLOTS, Template{});
    for (DialogType type : {DialogType::PromoteQuit, DialogType::PromotePopup, DialogType::QuitGame,
                            DialogType::Pause, DialogType::Settings, DialogType::YesNo, DialogType::Ok,
                            DialogType::Continue, DialogType::InviteFriends, DialogType::Records})
        controller.baseDialogs[size_t(type)] = For(type);
}

DialogController* DialogTemplates::Install() {
    auto* root = GameObject::Create("DialogController");
    auto* controller = root->AddComponent<DialogController>();
    Register(*controller);
    root->AddComponent<QuitGame>();
    Instantiate(OverlayTemplate, nullptr);
    return controller;
}
