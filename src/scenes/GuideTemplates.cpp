#include "scenes/GuideTemplates.h"

#include <string>

#include "app/BackPanel.h"
#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Text.h"
#include "scenes/GameArt.h"
#include "scenes/HintArt.h"
#include "scenes/MenuKit.h"
#include "ui/Guide.h"
#include "ui/MyButton.h"

namespace {

constexpr Vector2 CARD_SIZE{460, 600};
constexpr float CARD_MARGIN = 24;
constexpr float ROW_HEIGHT = 78;
constexpr float FIRST_ROW = 150;  // from the card's top edge to the first row's centre
constexpr Color CARD_COLOR = Color::Hex(0xffffff, 0.96f);

struct Row {
    ControlLook::Look looks[2];
    const char* caption;
    const char* keys;
};

// The controls with their keys, each drawn as its button under the well looks.
constexpr ControlLook::Look NONE{nullptr, GameArt::Face::Warm};
constexpr Row ROWS[] = {
    {{ControlLook::LEFT, ControlLook::RIGHT}, "Move", "A D"},
    {{ControlLook::ROTATE, NONE}, "Turn", "W"},
    {{ControlLook::DOWN, NONE}, "Faster", "S"},
    {{ControlLook::DROP, NONE}, "Drop", "Space"},
    {{ControlLook::HOLD, NONE}, "Hold", "F"},
};

}  // namespace

namespace {

// The game starts with the player's first tap anywhere or first key, which closes the card; the
// key or tap still reaches the game.
class CloseGuideOnKey : public Behaviour {
public:
    Guide* guide = nullptr;
    std::function<void()> onStart;
    void OnFrame() override {
        if (!guide) return;
        // Escape goes through the panels' order, so the screen under the card does not read it too.
        if (Input::GetKeyDown(KeyCode::Escape))
            BackPanel::TakeEscape();
        else if (Input::AnyDown() || Input::PointerWentDown())
            Start();
    }
    void Start() {
        if (!guide) return;
        guide->Done();
        guide = nullptr;
        SetComponentEnabled(false);
        if (onStart) onStart();
    }
};

}  // namespace

Guide* GuideTemplates::InstallFirstGameGuide(GameObject* parent, std::function<void()> onStart) {
    if (Guide::IsDone(Guide::Type::FirstGameControls)) return nullptr;
    Guide* guide = nullptr;
    Instantiate(
        [&guide, &onStart](GameObject* p) {
            GameObject* root = MenuKit::Fill("FirstGameGuide", p);
            guide = root->AddComponent<Guide>();
            guide->type = Guide::Type::FirstGameControls;
            // It stays until the player starts: the game waits under it.
            guide->autoHideAfterTime = -1;
            auto* closer = root->AddComponent<CloseGuideOnKey>();
            closer->guide = guide;
            closer->onStart = std::move(onStart);

            GameObject* card = MenuKit::Node("guideCard", root, {0.5f, 0.5f}, {0, 40}, CARD_SIZE);
            // As wide as the well allows, with a margin on each side.
            card->transform.anchorMin = {0, 0.5f};
            card->transform.anchorMax = {1, 0.5f};
            card->transform.pivot = {0.5f, 0.5f};
            card->transform.sizeDelta = {-2 * CARD_MARGIN, CARD_SIZE.y};
            auto* face = MenuKit::Picture(card, GameArt::Panel(0), CARD_COLOR, true);
            face->raycastTarget = true;
            card->AddComponent<Button>()->onClick.Add([closer] {
                MyButton::PlayClick();
                closer->Start();
            });
            // Escape starts the game too: it closes the card, the topmost panel.
            card->AddComponent<BackPanel>()->onBack = [closer] { closer->Start(); };
            card->SetActive(false);
            guide->content = card;

            MenuKit::Label(card, "Title", "CONTROLS", 40, MenuKit::GOLD, {0.5f, 1}, {0, -30}, {420, 60});
            // Played by touch, the card names the buttons only; with keys, the keys too.
            MenuKit::WordsForInput(MenuKit::Label(card, "Keys", "", 22, MenuKit::CAPTION, {0.5f, 1}, {0, -86},
                                                  {420, 34}, Text::Align::Center, false),
                                   "Buttons below, or the keys:", "The buttons below the well:");
            float y = -FIRST_ROW;
            for (const Row& row : ROWS) {
                const std::string name = row.caption;
                GameObject* line = MenuKit::Node("Row" + name, card, {0.5f, 1}, {0, y}, {400, ROW_HEIGHT - 8});
                line->transform.pivot = {0.5f, 0.5f};
                for (int i = 0; i < 2; ++i) {
                    const ControlLook::Look look = row.looks[i];
                    if (!look.icon) continue;
                    HintArt::Control(line, std::string("Chip") + look.icon, look, {0, 0.5f}, {30 + float(i) * 66, 0}, 60);
                }
                MenuKit::Label(line, "Caption", row.caption, 30, MenuKit::VALUE, {0, 0.5f}, {146, 0}, {150, 60},
                               Text::Align::Left);
                MenuKit::ShownForKeys(HintArt::Tag(line, "Key", row.keys, {1, 0.5f}, {-50, 0}, {100, 50}, 2, 22));
                y -= ROW_HEIGHT;
            }
            MenuKit::WordsForInput(MenuKit::Label(card, "Hint", "", 22, MenuKit::CAPTION, {0.5f, 0}, {0, 26},
                                                  {420, 34}, Text::Align::Center, false),
                                   "Click or press a key to play", "Tap to play");
            return root;
        },
        parent);
    if (guide) guide->Show();
    return guide;
}
