#include "scenes/SelectLevelScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/Music.h"
#include "app/Scenes.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Snapshot.h"
#include "engine/Text.h"
#include "progress/Const.h"
#include "progress/LevelButton.h"
#include "progress/LevelController.h"
#include "progress/SelectLevelController.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"
#include "scenes/PersistentServices.h"
#include "ui/ButtonGotoScene.h"
#include "ui/ButtonPause.h"

using namespace MenuKit;

namespace {

constexpr int GRID_COLUMNS = 4;
constexpr Vector2 LEVEL_SIZE{140, 150};
constexpr Vector2 LEVEL_GAP{22, 26};
constexpr float GRID_HEIGHT = 3 * LEVEL_SIZE.y + 2 * LEVEL_GAP.y;
constexpr Color LOCKED_NUMBER = Color(1, 1, 1, 0.5f);

// Where a block sits, as a fraction of the design area's height, for a centre `y` pixels above the
// middle of the 1280-pixel design: taller screens spread the blocks out evenly.
constexpr float Spread(float y) { return (640 + y) / 1280; }

GameObject* Block(const std::string& name, GameObject* area, float y, Vector2 size) {
    GameObject* o = Node(name, area, {0.5f, Spread(y)}, {0, 0}, size);
    o->transform.pivot = {0.5f, 0.5f};
    return o;
}

// Lays its children out in rows from the top, `columns` to a row, each row centred.
class GridLayout : public Behaviour {
public:
    int columns = GRID_COLUMNS;
    Vector2 cellSize = LEVEL_SIZE;
    Vector2 spacing = LEVEL_GAP;

    void OnActivate() override { OnFrame(); }
    void OnFrame() override {
        int n = gameObject->ChildCount();
        for (int i = 0; i < n; ++i) {
            int row = i / columns, col = i % columns;
            int inRow = std::min(columns, n - row * columns);
            float rowWidth = float(inRow) * cellSize.x + float(inRow - 1) * spacing.x;
            GameObject* child = gameObject->Child(i);
            child->transform.SetAnchor({0.5f, 1});
            child->transform.pivot = {0.5f, 0.5f};
            child->transform.anchoredPosition = {-rowWidth / 2 + cellSize.x / 2 + float(col) * (cellSize.x + spacing.x),
                                                 -cellSize.y / 2 - float(row) * (cellSize.y + spacing.y)};
        }
    }
};

// Dresses each level button the way its state reads: the lock over a locked level, empty star
// slots on an open one, and a name a finger (or a script) can find it by. Also tells which world
// the dots mark and what the overlay of a locked world asks for.
class LevelScreenView : public Behaviour {
public:
    SelectLevelController* controller = nullptr;
    Text* worldNumber = nullptr;
    Text* lockedLine = nullptr;
    std::vector<Image*> worldDots;

    void OnCreate() override {
        Snapshot::AddProvider("selectLevel", [this](Json& snapshot) { snapshot["selectLevel"] = Describe(); });
    }
    void OnDestroy() override { Snapshot::RemoveProvider("selectLevel"); }
    void OnActivate() override { OnFrame(); }
    void OnFrame() override {
        GameObject* grid = controller->levelContent;
        for (int i = 0; i < grid->ChildCount(); ++i) {
            GameObject* o = grid->Child(i);
            o->name = "levelBtn" + std::to_string(i + 1);
            auto* b = o->GetComponent<LevelButton>();
            if (!b) continue;
            bool locked = b->image->sprite == b->lockSprite;
            o->FindChild("Lock")->SetActive(locked);
            o->FindChild("Slots")->SetActive(!locked);
        }
        int w = controller->currWorld;
        worldNumber->text = "WORLD " + std::to_string(w) + " OF " + std::to_string(Const::NUM_WORLD);
        for (size_t i = 0; i < worldDots.size(); ++i)
            worldDots[i]->color = int(i) + 1 == w ? GOLD : Color(1, 1, 1, 0.25f);
        lockedLine->text = "Collect " + std::to_string(Const::UNLOCK_STARS[size_t(w - 1)]) + " stars to open this world";
    }

private:
    Json Describe() const {
        Json levels = Json::array();
        GameObject* grid = controller->levelContent;
        for (int i = 0; i < grid->ChildCount(); ++i) {
            auto* b = grid->Child(i)->GetComponent<LevelButton>();
            if (!b) continue;
            const char* state = b->image->sprite == b->lockSprite      ? "locked"
                                : b->image->sprite == b->currentSprite ? "current"
                                                                       : "passed";
            int stars = 0;
            for (GameObject* s : b->stars) stars += s->ActiveSelf();
            levels.push_back({{"level", b->level}, {"state", state}, {"stars", stars}});
        }
        return {{"world", controller->currWorld},
                {"worldName", controller->worldName->text},
                {"collect", controller->collectTxt->text},
                {"totalStar", controller->totalStarTxt->text},
                {"locked", controller->lockedContent->ActiveSelf()},
                {"levels", levels}};
    }
};

// One level: a face whose picture tells locked, current or passed, its number, a lock, and three
// star marks over three empty slots.
GameObject* LevelButtonTemplate(GameObject* parent) {
    GameObject* o = GameObject::Create("levelBtn", parent);
    o->transform.sizeDelta = LEVEL_SIZE;
    auto* face = Picture(o, GameArt::ButtonFace(GameArt::Face::Neutral), Color::White(), true);
    face->raycastTarget = true;
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = face;
    auto* level = o->AddComponent<LevelButton>();
    level->image = face;
    level->lockSprite = GameArt::ButtonFace(GameArt::Face::Neutral);
    level->currentSprite = GameArt::ButtonFace(GameArt::Face::Warm);
    level->passSprite = GameArt::ButtonFace(GameArt::Face::Cool);
    level->levelTxt = Label(o, "levelTxt", "1", 58, VALUE, {0.5f, 0.5f}, {0, 18}, {LEVEL_SIZE.x, 70});
    GameObject* lock = Node("Lock", o, {0.5f, 0.5f}, {0, 8}, {58, 58});
    Picture(lock, GameArt::Icon("lock"), LOCKED_NUMBER)->preserveAspect = true;
    GameObject* slots = Node("Slots", o, {0.5f, 0}, {0, 22}, {120, 36});
    GameObject* marks = Node("Stars", o, {0.5f, 0}, {0, 22}, {120, 36});
    for (int i = 0; i < 3; ++i) {
        float x = float(i - 1) * 38;
        float y = i == 1 ? 6.f : 0.f;
        Picture(Node("Slot", slots, {0.5f, 0}, {x, y}, {34, 34}), GameArt::Icon("star_empty"), Color(1, 1, 1, 0.45f))
            ->preserveAspect = true;
        GameObject* star = Node("star" + std::to_string(i), marks, {0.5f, 0}, {x, y}, {34, 34});
        Picture(star, GameArt::Icon("star"), GOLD)->preserveAspect = true;
        level->stars.push_back(star);
    }
    return o;
}

}  // namespace

void BuildSelectLevelScene() {
    Screen screen = MakeScreen("SelectLevelCanvas");
    GameObject* area = screen.area;

    GameObject* controllerObject = GameObject::Create("SelectLevelController", screen.canvas);
    controllerObject->tag = "GameController";
    auto* select = controllerObject->AddComponent<SelectLevelController>();
    select->persistentRoot = PersistentServices;
    select->sceneName = "SelectLevel";
    select->music = Music::Type::MainMusic;
    select->levelButtonTemplate = LevelButtonTemplate;
    auto* view = controllerObject->AddComponent<LevelScreenView>();
    view->controller = select;

    // The top bar: the way home (Escape too) and the star total.
    Button* back = IconButton(area, "backBtn", GameArt::Face::Neutral, "back", {0, 1}, {28, -28}, {96, 84}, nullptr);
    auto* goHome = back->gameObject->AddComponent<ButtonGotoScene>();
    goHome->sceneIndex = Scenes::HOME;
    goHome->useKeyCode = true;
    goHome->keyCode = KeyCode::Escape;
    // Settings: the pause dialog's music and sound switches, and the way home.
    Button* settings = IconButton(area, "settingsBtn", GameArt::Face::Neutral, "settings", {0, 1}, {140, -28}, {96, 84}, nullptr);
    settings->gameObject->AddComponent<ButtonPause>();
    GameObject* total = Node("StarTotal", area, {1, 1}, {-28, -28}, {200, 84});
    Picture(total, GameArt::Panel(0), Color::White(), true);
    Picture(Node("Star", total, {0, 0.5f}, {14, 2}, {50, 50}), GameArt::Icon("star"), GOLD)->preserveAspect = true;
    select->totalStarTxt = Label(total, "totalStarTxt", "0/0", 30, VALUE, {1, 0.5f}, {-16, 2}, {124, 44},
                                 Text::Align::Right);

    // The world: its number and name between the steps, and how many stars open it.
    GameObject* header = Block("World", area, 390, {700, 230});
    Button* prev = IconButton(header, "prevWorldBtn", GameArt::Face::Cool, "left", {0, 0.5f}, {10, 10}, {100, 100},
                              [select] { select->OnPrevWorld(); });
    Button* next = IconButton(header, "nextWorldBtn", GameArt::Face::Cool, "right", {1, 0.5f}, {-10, 10}, {100, 100},
                              [select] { select->OnNextWorld(); });
    UsableWhile(prev, [select] { return select->currWorld > 1; });
    UsableWhile(next, [select] { return select->currWorld < Const::NUM_WORLD; });
    view->worldNumber = Label(header, "worldNumber", "WORLD 1 OF 4", 22, CAPTION, {0.5f, 1}, {0, -14}, {440, 30});
    select->worldName = Label(header, "worldName", "BEGINNER", 66, GOLD, {0.5f, 0.5f}, {0, 16}, {460, 84});
    GameObject* collect = Node("Collect", header, {0.5f, 0}, {0, 36}, {300, 40});
    Picture(Node("Star", collect, {0, 0.5f}, {30, 0}, {32, 32}), GameArt::Icon("star"), GOLD)->preserveAspect = true;
    select->collectTxt = Label(collect, "collectTxt", "Collect 0", 26, VALUE, {0, 0.5f}, {72, 0}, {210, 40},
                               Text::Align::Left);
    GameObject* dots = Node("WorldDots", header, {0.5f, 0}, {0, 0}, {0, 0});
    for (int w = 0; w < Const::NUM_WORLD; ++w) {
        GameObject* dot = Node("Dot", dots, {0.5f, 0.5f}, {(float(w) - (Const::NUM_WORLD - 1) / 2.f) * 28, 0}, {16, 16});
        view->worldDots.push_back(Picture(dot, GameArt::DifficultyBadge(0)));
        view->worldDots.back()->sprite = GameArt::White();
    }

    // The grid of levels on a panel.
    GameObject* board = Block("Levels", area, -40, {672, GRID_HEIGHT + 48});
    Picture(board, GameArt::Panel(0), Color(1, 1, 1, 0.9f), true);
    GameObject* grid = Node("levelContent", board, {0.5f, 1}, {0, -24}, {672 - 32, GRID_HEIGHT});
    grid->AddComponent<GridLayout>();
    select->levelContent = grid;

    GameObject* playSlot = Block("Play", area, -440, {460, 130});
    Button* play = WideButton(playSlot, "playBtn", GameArt::Face::Warm, "play", "PLAY", 56, {0.5f, 0.5f}, {0, 0}, {460, 130},
                              [select] { select->OnPlayClick(); });
    play->gameObject->FindChild("Caption")->GetComponent<Text>()->outline = Color::Hex(0x7A3C00, 0.8f);
    play->primary = true;

    // A locked world: the overlay over the grid and the play button, which it also keeps from presses.
    // It reaches from the grid's top to the play button's bottom however far a tall screen spreads
    // the two apart, so no strip of either shows.
    GameObject* locked = Block("lockedContent", area, -150, {700, 0});
    constexpr float GRID_HALF = (GRID_HEIGHT + 48) / 2, PLAY_HALF = 65, OVERLAP = 12;
    locked->transform.anchorMin = {0.5f, Spread(-440)};
    locked->transform.anchorMax = {0.5f, Spread(-40)};
    locked->transform.sizeDelta = {700, GRID_HALF + PLAY_HALF + 2 * OVERLAP};
    locked->transform.anchoredPosition = {0, (GRID_HALF - PLAY_HALF) / 2};
    Picture(locked, GameArt::Panel(0), Color(1, 1, 1, 0.92f), true)->raycastTarget = true;
    Picture(Node("Lock", locked, {0.5f, 0.5f}, {0, 120}, {150, 150}), GameArt::Icon("lock"), GOLD)->preserveAspect = true;
    Label(locked, "Title", "LOCKED", 56, VALUE, {0.5f, 0.5f}, {0, -10}, {600, 70});
    view->lockedLine = Label(locked, "Line", "", 28, CAPTION, {0.5f, 0.5f}, {0, -70}, {640, 40}, Text::Align::Center, false);
    locked->SetActive(false);
    select->lockedContent = locked;

    DialogTemplates::Install();
}
