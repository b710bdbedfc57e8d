#include "scenes/HomeScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/BackPanel.h"
#include "app/CUtils.h"
#include "app/FirstSceneController.h"
#include "app/Music.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Snapshot.h"
#include "engine/Text.h"
#include "progress/GameMode.h"
#include "progress/HomeController.h"
#include "progress/Utils.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/HowToPlayTemplates.h"
#include "scenes/MenuKit.h"
#include "scenes/PersistentServices.h"
#include "scenes/PrivacyTemplates.h"
#include "ui/ButtonOpenDialog.h"

using namespace MenuKit;

namespace {

// The classic difficulties the chooser and the panel offer, one picture each.
constexpr int NUM_DIFFICULTIES = 15;
constexpr int PANEL_COLUMNS = 5;
constexpr Vector2 CARD_SIZE{318, 250};
constexpr Vector2 TILE_SIZE{112, 132};
// White, so the mark never reads as the gold ring of the keyboard focus.
constexpr Color SELECTED = Color::Hex(0xFFFFFF);

// Where a block sits, as a fraction of the design area's height, for a centre `y` pixels above the
// middle of the 1280-pixel design: taller screens spread the blocks out evenly.
constexpr float Spread(float y) { return (640 + y) / 1280; }

// A block centred on its spread place.
GameObject* Block(const std::string& name, GameObject* area, float y, Vector2 size) {
    GameObject* o = Node(name, area, {0.5f, Spread(y)}, {0, 0}, size);
    o->transform.pivot = {0.5f, 0.5f};
    return o;
}

// Keeps the parts of the home screen that show the chooser's state in step with it: the picture
// of the speed, the chooser dimmed while challenge is selected, the unselected
// mode card dimmed, the stored difficulty marked in the panel and the best score.
class HomeView : public Behaviour {
public:
    GameMode* chooser = nullptr;
    CanvasGroup* classicCard = nullptr;
    CanvasGroup* challengeCard = nullptr;
    Text* bestScore = nullptr;
    std::vector<GameObject*> panelMarks;

    void OnCreate() override {
        Snapshot::AddProvider("home", [this](Json& snapshot) {
            snapshot["home"] = {{"selected", chooser->selectedIndex},
                                {"diff", chooser->diff},
                                {"difficultyPanel", chooser->pnlDifficult->ActiveSelf()}};
        });
    }
    void OnDestroy() override { Snapshot::RemoveProvider("home"); }
    void OnActivate() override { OnFrame(); }
    void OnFrame() override {
        int d = chooser->diff;
        if (!chooser->difficulties.empty())
            chooser->difficultyImage->sprite =
                chooser->difficulties[size_t(std::clamp(d, 1, int(chooser->difficulties.size())) - 1)];
        bool classic = chooser->selectedIndex == GameMode::CLASSIC_MODE;
        chooser->difficulty->alpha = classic ? 1 : 0.35f;
        classicCard->alpha = classic ? 1 : 0.72f;
        challengeCard->alpha = chooser->selectedIndex == GameMode::CHALLENGE_MODE ? 1 : 0.72f;
        // The stored difficulty is marked, and the keyboard focus starts on it.
        for (size_t i = 0; i < panelMarks.size(); ++i) {
            panelMarks[i]->SetActive(int(i) + 1 == d);
            if (auto* tile = panelMarks[i]->Parent()->GetComponent<Button>()) tile->primary = int(i) + 1 == d;
        }
        bestScore->text = CUtils::ScoreText(Corvale::Utils::GetHighScore());
    }
};

// The game's name drawn large, with a few pieces tumbling above it.
void BuildTitle(GameObject* area) {
    GameObject* title = Block("Title", area, 315, {700, 390});
    struct Cell {
        int shape;
        float x, y;
    };
    // An L, a T and an S piece, in cells of 34 pixels, tilted into a loose arc.
    const Cell cells[] = {{0, -180, 0}, {0, -180, 34}, {0, -180, 68}, {0, -146, 0},
                          {4, -17, 34}, {4, 17, 34},   {4, 51, 34},   {4, 17, 0},
                          {3, 150, 0},  {3, 184, 0},   {3, 184, 34},  {3, 218, 34}};
    GameObject* pieces = Node("Pieces", title, {0.5f, 1}, {0, -8}, {0, 0});
    for (const Cell& c : cells)
        Picture(Node("Cell", pieces, {0.5f, 0.5f}, {c.x, -c.y}, {34, 34}), GameArt::Cell(c.shape));
    Label(title, "Brick", "BRICK", 132, VALUE, {0.5f, 1}, {0, -92}, {700, 140});
    Label(title, "Well", "WELL", 132, GOLD, {0.5f, 1}, {0, -204}, {700, 140});
    Label(title, "Tagline", "FALLING BLOCK PUZZLE", 24, CAPTION, {0.5f, 1}, {0, -350}, {700, 34});
}

// A mode card: its face, icon, name and a line about it, with the selection mark over it.
CanvasGroup* ModeCard(GameObject* parent, const std::string& name, GameArt::Face face, const std::string& icon,
                      const std::string& title, const std::string& line, float x, GameObject** mark,
                      std::function<void()> action) {
    Button* button = FaceButton(parent, name, face, {0.5f, 0.5f}, {x, 0}, CARD_SIZE, std::move(action));
    GameObject* o = button->gameObject;
    auto* group = o->AddComponent<CanvasGroup>();
    Picture(Node("Icon", o, {0.5f, 1}, {0, -26}, {84, 84}), GameArt::Icon(icon))->preserveAspect = true;
    Label(o, "Name", title, 40, VALUE, {0.5f, 0}, {0, 76}, {CARD_SIZE.x - 16, 50});
    Label(o, "Line", line, 22, Color(1, 1, 1, 0.86f), {0.5f, 0}, {0, 36}, {CARD_SIZE.x - 16, 30}, Text::Align::Center,
          false);
    GameObject* selected = Fill(name + "Selected", o);
    Frame("Frame", selected, 6, 9, SELECTED);
    GameObject* check = Node("Check", selected, {1, 1}, {14, 14}, {58, 58});
    Picture(check, GameArt::Panel(1), Color::White(), true);
    Picture(Node("Tick", check, {0.5f, 0.5f}, {0, 1}, {34, 34}), GameArt::Icon("check"), Color::Hex(0x2A2F45))
        ->preserveAspect = true;
    *mark = selected;
    return group;
}

// The difficulty panel: one tile per difficulty in a grid, and the way back.
GameObject* BuildDifficultyPanel(GameObject* area, GameMode* chooser, HomeView* view) {
    GameObject* panel = Fill("pnlDifficult", area);
    panel->transform.Stretch(-400, -400, -400, -400);  // the dimming reaches past any screen edge
    Picture(panel, GameArt::White(), DIM)->raycastTarget = true;
    // Escape goes back as the BACK button does.
    panel->AddComponent<BackPanel>()->onBack = [chooser] { chooser->FncBtnBackDiff(); };
    int rows = (NUM_DIFFICULTIES + PANEL_COLUMNS - 1) / PANEL_COLUMNS;
    float gridH = float(rows) * (TILE_SIZE.y + 16) - 16;
    Vector2 cardSize{664, gridH + 290};
    GameObject* card = Node("Card", panel, {0.5f, 0.5f}, {0, 0}, cardSize);
    Picture(card, GameArt::Panel(0), Color::White(), true)->raycastTarget = true;
    PopIn(card);
    Label(card, "Title", "CHOOSE SPEED", 40, GOLD, {0.5f, 1}, {0, -40}, {620, 50});
    Label(card, "Hint", "Pieces fall faster at every step", 22, CAPTION, {0.5f, 1}, {0, -88}, {620, 30},
          Text::Align::Center, false);
    GameObject* grid = Node("Grid", card, {0.5f, 1}, {0, -130}, {0, 0});
    float gridW = PANEL_COLUMNS * (TILE_SIZE.x + 12) - 12;
    for (int d = 1; d <= NUM_DIFFICULTIES; ++d) {
        int col = (d - 1) % PANEL_COLUMNS, row = (d - 1) / PANEL_COLUMNS;
        Vector2 pos{-gridW / 2 + TILE_SIZE.x / 2 + float(col) * (TILE_SIZE.x + 12),
                    -TILE_SIZE.y / 2 - float(row) * (TILE_SIZE.y + 16)};
        Button* tile = FaceButton(grid, "diffBtn" + std::to_string(d), GameArt::Face::Neutral, {0.5f, 0.5f}, pos, TILE_SIZE,
                                  [chooser, d] { chooser->FncSetDifficult(d); });
        GameObject* t = tile->gameObject;
        // The badge shows the number: once, on the coin, with nothing written over it.
        Picture(Node("Badge", t, {0.5f, 0.5f}, {0, 4}, {96, 96}), GameArt::DifficultyBadge(d))->preserveAspect = true;
        GameObject* mark = Fill("Current", t);
        Frame("Frame", mark, 5, 6, SELECTED);
        view->panelMarks.push_back(mark);
    }
    WideButton(card, "backDiffBtn", GameArt::Face::Neutral, "back", "BACK", 34, {0.5f, 0}, {0, 36}, {300, 100},
               [chooser] { chooser->FncBtnBackDiff(); });
    panel->SetActive(false);
    return panel;
}

}  // namespace

void BuildHomeScene() {
    Screen screen = MakeScreen("HomeCanvas");
    GameObject* area = screen.area;

    GameObject* controllerObject = GameObject::Create("HomeController", screen.canvas);
    controllerObject->tag = "GameController";
    auto* home = controllerObject->AddComponent<HomeController>();
    home->persistentRoot = PersistentServices;
    home->sceneName = "Home";
    home->music = Music::Type::MainMusic;
    controllerObject->AddComponent<FirstSceneController>();

    auto* chooser = GameObject::Create("GameMode", screen.canvas)->AddComponent<GameMode>();
    for (int d = 1; d <= NUM_DIFFICULTIES; ++d) chooser->difficulties.push_back(GameArt::DifficultyBadge(d));
    auto* view = chooser->gameObject->AddComponent<HomeView>();
    view->chooser = chooser;

    // The top bar: the best classic score, and the sound and music switches.
    GameObject* best = Node("Best", area, {0, 1}, {28, -28}, {240, 84});
    Picture(best, GameArt::Panel(0), Color::White(), true);
    Picture(Node("Trophy", best, {0, 0.5f}, {18, 0}, {46, 46}), GameArt::Icon("trophy"), GOLD)->preserveAspect = true;
    Label(best, "Caption", "BEST", 18, CAPTION, {0, 1}, {80, -12}, {150, 24}, Text::Align::Left);
    view->bestScore = Label(best, "bestScore", "0", 30, VALUE, {0, 0}, {80, 10}, {150, 40}, Text::Align::Left);
    // Beside the best score, the way to the records sheet.
    Button* records = MenuKit::IconButton(area, "recordsBtn", GameArt::Face::Neutral, "trophy", {0, 1}, {28 + 240 + 12, -28}, {84, 84}, nullptr);
    auto* opener = records->gameObject->AddComponent<ButtonOpenDialog>();
    opener->dialogType = DialogType::Records;
    AudioSwitches(area, {-28, -28});

    BuildTitle(area);

    // The two modes, side by side.
    GameObject* modes = Block("Modes", area, -25, {700, CARD_SIZE.y});
    view->classicCard = ModeCard(modes, "classicBtn", GameArt::Face::Warm, "drop", "CLASSIC", "Endless, ever faster", -CARD_SIZE.x / 2 - 14,
                                 &chooser->classicSelected, [chooser] { chooser->OnSelectMode(GameMode::CLASSIC_MODE); });
    view->challengeCard = ModeCard(modes, "challengeBtn", GameArt::Face::Cool, "trophy", "CHALLENGE", "4 worlds of levels",
                                   CARD_SIZE.x / 2 + 14, &chooser->challengeSelected,
                                   [chooser] { chooser->OnSelectMode(GameMode::CHALLENGE_MODE); });

    // The step chooser of the classic difficulty.
    GameObject* steps = Block("Difficulty", area, -262, {560, 164});
    chooser->difficulty = steps->AddComponent<CanvasGroup>();
    Picture(steps, GameArt::Panel(0), Color::White(), true);
    // The badge carries the number; the caption names it.
    Label(steps, "Caption", "CLASSIC SPEED", 20, CAPTION, {0.5f, 1}, {0, -22}, {520, 26});
    Button* prev = IconButton(steps, "prevBtn", GameArt::Face::Cool, "left", {0.5f, 0.5f}, {-190, -12}, {100, 96},
                              [chooser] { chooser->OnPrevClick(); });
    Button* next = IconButton(steps, "nextBtn", GameArt::Face::Cool, "right", {0.5f, 0.5f}, {190, -12}, {100, 96},
                              [chooser] { chooser->OnNextClick(); });
    UsableWhile(prev, [chooser] { return chooser->diff > 1; });
    UsableWhile(next, [chooser] { return chooser->diff < int(chooser->difficulties.size()); });
    GameObject* badge = Node("difficultyImage", steps, {0.5f, 0.5f}, {0, -14}, {104, 104});
    chooser->difficultyImage = Picture(badge, GameArt::DifficultyBadge(1));
    chooser->difficultyImage->preserveAspect = true;

    GameObject* playSlot = Block("Play", area, -440, {460, 130});
    Button* play = WideButton(playSlot, "playBtn", GameArt::Face::Warm, "play", "PLAY", 56, {0.5f, 0.5f}, {0, 0}, {460, 130},
                              [home] { home->OnPlayClick(); });
    play->gameObject->FindChild("Caption")->GetComponent<Text>()->outline = Color::Hex(0x7A3C00, 0.8f);
    play->primary = true;

    GameObject* helpSlot = Block("HowToPlay", area, -565, {300, 72});
    HowToPlayTemplates::AddButton(helpSlot, {0.5f, 0.5f}, {0, 0}, {300, 72})
        ->FindChild("Label")->GetComponent<Text>()->fontSize = 26;

    chooser->pnlDifficult = BuildDifficultyPanel(area, chooser, view);

    DialogTemplates::Install();
    // The notice of the first launch, over the screen and under the dialogs.
    PrivacyTemplates::Install();
}
