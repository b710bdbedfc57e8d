/*
 * Builds the how-to-play dialog and opens it. Build makes a hidden root with a panel, and in it a
 * masked row of pages that a SnapScrollRect moves one at a time; the dots, page caption and arrows
 * all work through that component. The order in Build matters: pages first, then the list view
 * that spreads them out, then the snapping and its indicators. Open creates the dialog and passes
 * it to the DialogController, or shows it directly when there is none. AddButton makes a button
 * that calls Open.
 */
#include "scenes/HowToPlayTemplates.h"

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectMask.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/HintArt.h"
#include "scenes/MenuKit.h"
#include "ui/Dialog.h"
#include "ui/DialogController.h"
#include "ui/ListView.h"
#include "ui/MyButton.h"
#include "ui/ScrollViewContent.h"
#include "ui/SnapScrollRect.h"

namespace {

using HT = HowToPlayTemplates;

constexpr Vector2 PANEL_SIZE{660, 1080};
constexpr float CELL = 36;
constexpr float DOT = 22;
// From centre to centre, so 22-pixel dots stand 18 pixels apart.
constexpr float DOT_PITCH = 40;
constexpr Color DOT_OFF = Color::Hex(0x3a4670);
// Shared by the pages and the view behind them, so no edge shows where a page ends.
constexpr Color PAGE_COLOR = Color::Hex(0x141b3d);
// The glide: with this elasticity a page change takes about a third of a second.
constexpr float PAGER_ELASTICITY = 0.5f;
constexpr int PAGER_SPEED = 10;

// A control chip: the button as the bar under the well shows it, with a caption under it.
void Chip(GameObject* parent, ControlLook::Look look, const std::string& caption, Vector2 pos) {
    // Named by the icon, since two chips carry the same caption, "Move". At 84 pixels wide and
    // placed 100 apart, the chips in MovePage keep 16 pixels between them.
    GameObject* chip = HintArt::Control(parent, std::string("Chip_") + look.icon, look, {0.5f, 1}, pos, 84);
    MenuKit::Label(chip, "Caption", caption, 22, MenuKit::CAPTION, {0.5f, 0}, {0, -40}, {130, 32}, Text::Align::Center,
                   false);
}

// `fromBottom` is measured from the page's bottom edge. The text is returned so that a page can
// restyle it, as ModesPage does with the colour.
Text* Body(GameObject* page, const std::string& text, float fromBottom, float height) {
    Text* body = MenuKit::Label(page, "Body", text, 27, MenuKit::VALUE, {0.5f, 0}, {0, fromBottom}, {540, height},
                                Text::Align::Center, false);
    body->wrap = true;
    return body;
}

// `index` only goes into the name. Every page is created at the same spot, and the list view in
// Build moves them side by side.
GameObject* Page(GameObject* content, int index, const std::string& heading) {
    GameObject* page = MenuKit::Node("Page" + std::to_string(index), content, {0, 0.5f}, {0, 0},
                                     {HT::PAGE_WIDTH, HT::PAGE_HEIGHT});
    // Centred on its slot: the list view places pages by their centres.
    page->transform.pivot = {0.5f, 0.5f};
    // The page catches taps for the content's tap handler and drags for the scroll view.
    page->AddComponent<Image>()->color = PAGE_COLOR;
    MenuKit::Label(page, "Heading", heading, 38, MenuKit::GOLD, {0.5f, 1}, {0, -24}, {560, 56});
    return page;
}

void MovePage(GameObject* content) {
    GameObject* page = Page(content, 0, "MOVE AND TURN");
    GameObject* well = HintArt::Well(page, "Well", {0.5f, 1}, {0, -96}, 7, 8, CELL);
    // The stack leaves a gap in the shape of an upside-down T: column 3 in row 0 and columns 2 to
    // 4 in row 1. The piece below has its stem up, so two quarter turns and a drop would fill both
    // rows. Keep the two lists matched when changing either.
    HintArt::AddCells(well, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {0, 1}, {1, 1}, {5, 1}, {6, 1}}, 4, CELL);
    HintArt::AddCells(well, {{2, 5}, {3, 5}, {4, 5}, {3, 6}}, 2, CELL);
    HintArt::Icon(page, "left", {0.5f, 1}, {-190, -330}, 60, MenuKit::CAPTION);
    HintArt::Icon(page, "right", {0.5f, 1}, {190, -330}, 60, MenuKit::CAPTION);
    HintArt::Icon(page, "rotate", {0.5f, 1}, {190, -170}, 60, MenuKit::GOLD);
    Chip(page, ControlLook::LEFT, "Move", {-200, -470});
    Chip(page, ControlLook::RIGHT, "Move", {-100, -470});
    Chip(page, ControlLook::ROTATE, "Turn", {0, -470});
    Chip(page, ControlLook::DOWN, "Faster", {100, -470});
    Chip(page, ControlLook::DROP, "Drop", {200, -470});
    Body(page, "Slide the falling piece left and right and turn it a quarter. Hold down to speed it up, "
               "or drop it straight to the bottom.",
         30, 120);
}

void HoldPage(GameObject* content) {
    GameObject* page = Page(content, 1, "HOLD AND GHOST");
    // Moved 80 pixels left of the middle to make room for the hold box on the right.
    GameObject* well = HintArt::Well(page, "Well", {0.5f, 1}, {-80, -96}, 7, 8, CELL);
    HintArt::AddCells(well, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 0}, {0, 1}, {1, 1}, {2, 1}, {6, 1}}, 0, CELL);
    HintArt::AddCells(well, {{3, 6}, {4, 6}, {5, 6}, {5, 7}}, 3, CELL);
    // The ghost is the piece above moved straight down by five rows: (3, 6) becomes (3, 1) and (5,
    // 7) becomes (5, 2). It stops there because (3, 0) and (5, 0) are filled. Work it out again by
    // hand if the piece or the stack changes.
    HintArt::AddGhost(well, {{3, 1}, {4, 1}, {5, 1}, {5, 2}}, CELL);
    MenuKit::Label(page, "GhostNote", "lands here", 22, MenuKit::CAPTION, {0.5f, 1}, {-80, -382}, {200, 30},
                   Text::Align::Center, false);

    GameObject* box = MenuKit::Node("HoldBox", page, {0.5f, 1}, {200, -110}, {150, 190});
    box->transform.pivot = {0.5f, 1};
    MenuKit::Picture(box, GameArt::Panel(0), Color::White(), true);
    MenuKit::Label(box, "Caption", "HOLD", 24, MenuKit::CAPTION, {0.5f, 1}, {0, -12}, {140, 34});
    GameObject* held = MenuKit::Node("Held", box, {0.5f, 0}, {0, 44}, {4 * 28, 2 * 28});
    // The held piece is one row of 28 pixels in a box two rows high, so an offset of (56 - 28) / 2
    // = 14 centres it.
    HintArt::AddCells(held, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0, 28, {0, 14});
    Chip(page, ControlLook::HOLD, "Hold", {200, -390});
    Body(page, "The outline shows where the piece will land. Hold puts the piece aside and brings it back later, "
               "once for every piece that lands.",
         30, 150);
}

void ModesPage(GameObject* content) {
    GameObject* page = Page(content, 2, "TWO MODES");
    struct Column {
        float x;
        const char* name;
        const char* text;
    };
    // `name` is both the heading and the end of the object's name. The FindChild calls below look
    // for "ColumnCLASSIC" and "ColumnCHALLENGE", so a changed name must be changed there too. At
    // 270 wide and 145 either side of the middle, the columns leave a 20-pixel gap.
    const Column columns[] = {
        {-145, "CLASSIC", "Endless. Every goal you reach makes the pieces fall faster."},
        {145, "CHALLENGE", "Clear every grey cell before time runs out. Stars open new worlds."},
    };
    for (const Column& c : columns) {
        GameObject* column = MenuKit::Node(std::string("Column") + c.name, page, {0.5f, 1}, {c.x, -100}, {270, 520});
        column->transform.pivot = {0.5f, 1};
        MenuKit::Picture(column, GameArt::Panel(0), Color::White(), true);
        MenuKit::Label(column, "Name", c.name, 30, MenuKit::VALUE, {0.5f, 1}, {0, -20}, {250, 44});
        Text* body = MenuKit::Label(column, "Text", c.text, 24, MenuKit::VALUE, {0.5f, 0}, {0, 22}, {240, 132},
                                    Text::Align::Top, false);
        body->wrap = true;
    }
    Body(page, "Choose a mode on the home screen.", 22, 44)->color = MenuKit::CAPTION;
    // Classic: a rising difficulty badge over a colourful stack.
    GameObject* classic = page->FindChild("ColumnCLASSIC");
    GameObject* badge = MenuKit::Node("Badge", classic, {0.5f, 1}, {0, -130}, {110, 110});
    badge->transform.pivot = {0.5f, 0.5f};
    MenuKit::Picture(badge, GameArt::DifficultyBadge(9))->preserveAspect = true;
    GameObject* stack = HintArt::Well(classic, "Well", {0.5f, 1}, {0, -200}, 5, 4, 30);
    HintArt::AddCells(stack, {{0, 0}, {1, 0}, {2, 0}, {4, 0}}, 5, 30);
    HintArt::AddCells(stack, {{0, 1}, {1, 1}, {3, 1}, {4, 1}}, 1, 30);
    // One row lower, this piece would fill (2, 1) and complete row 1, while row 0 stays open at
    // column 3.
    HintArt::AddCells(stack, {{1, 3}, {2, 3}, {3, 3}, {2, 2}}, 6, 30);
    // Challenge: the grey layout, the clock and the stars.
    GameObject* challenge = page->FindChild("ColumnCHALLENGE");
    HintArt::Icon(challenge, "clock", {0.5f, 1}, {-50, -130}, 64, MenuKit::CAPTION);
    HintArt::Icon(challenge, "star", {0.5f, 1}, {30, -130}, 48, MenuKit::GOLD);
    HintArt::Icon(challenge, "star", {0.5f, 1}, {78, -130}, 48, MenuKit::GOLD);
    GameObject* layout = HintArt::Well(challenge, "Well", {0.5f, 1}, {0, -200}, 5, 4, 30);
    HintArt::AddCells(layout, {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {0, 1}, {2, 1}, {4, 1}, {1, 2}, {3, 2}}, 8, 30);
    // The one coloured cell fills the hole at column 2 and completes the bottom row between the
    // grey cells.
    HintArt::AddCells(layout, {{2, 0}}, 3, 30);
}

}  // namespace

GameObject* HowToPlayTemplates::Build(GameObject* parent) {
    GameObject* root = GameObject::Create("HowToPlay", parent);
    // Build leaves the root inactive; it comes up only when Open has it shown.
    root->SetActive(false);
    root->transform.Stretch();
    root->AddComponent<Canvas>()->sortingOrder = DialogTemplates::DIALOG_SORTING_ORDER;
    auto* animator = root->AddComponent<Animator>();
    animator->controller = DialogTemplates::DialogAnimation();
    auto* dialog = root->AddComponent<Dialog>();
    dialog->anim = animator;
    dialog->hidingAnimation = "Hide";
    dialog->dialogType = DialogType::PromotePopup;

    GameObject* panel = MenuKit::Node("Panel", root, {0.5f, 0.5f}, {0, 0}, PANEL_SIZE);
    MenuKit::Picture(panel, GameArt::Panel(0), Color::White(), true)->raycastTarget = true;
    panel->AddComponent<CanvasGroup>();
    dialog->title = MenuKit::Label(panel, "Title", "HOW TO PLAY", 46, MenuKit::GOLD, {0.5f, 1}, {0, -28}, {600, 64})
                        ->gameObject;

    // The pager: a masked view over a row of pages laid side by side.
    GameObject* view = MenuKit::Node("Pager", panel, {0.5f, 1}, {0, -104}, {PAGE_WIDTH, PAGE_HEIGHT});
    view->AddComponent<Image>()->color = PAGE_COLOR;
    // Cuts off the neighbouring pages, which lie in the same row beyond the view's edges.
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->elasticity = PAGER_ELASTICITY;
    // PAGE_COUNT sets this width, the snapping, the tap handler and the dots, but the pages are
    // added by hand below. A new page needs its own call here, the next index and a larger
    // PAGE_COUNT.
    GameObject* content = MenuKit::Node("Content", view, {0, 0.5f}, {0, 0}, {PAGE_WIDTH * PAGE_COUNT, PAGE_HEIGHT});
    scroll->content = content;
    MovePage(content);
    HoldPage(content);
    ModesPage(content);
    // Used once to lay out the pages already under `content`, so it must come after the page
    // calls. The list is a local and is gone when Build returns.
    ListView list(nullptr);
    list.SetType(ListView::Type::Horizontal).SetRoot(content).SetItemSize(PAGE_WIDTH).Build();

    auto* snap = view->AddComponent<SnapScrollRect>();
    snap->screens = PAGE_COUNT;
    snap->speed = PAGER_SPEED;
    // Sits on the content rather than the view: the pages catch the taps, and this handler passes
    // them on to the snapping.
    auto* tapper = content->AddComponent<ScrollViewContent>();
    tapper->snapScroll = snap;
    tapper->numItems = PAGE_COUNT;

    // Dots, the caption and the arrows under the pager.
    const float dotsY = 190;
    GameObject* dots = MenuKit::Node("Dots", panel, {0.5f, 0}, {0, dotsY}, {DOT_PITCH * PAGE_COUNT, DOT});
    dots->transform.pivot = {0.5f, 0.5f};
    for (int i = 0; i < PAGE_COUNT; ++i) {
        // Half a pitch in from the left, so the row is centred: three pages give a 120-pixel row
        // with dots at 20, 60 and 100.
        GameObject* dot = MenuKit::Node("Dot" + std::to_string(i), dots, {0, 0.5f},
                                        {DOT_PITCH * (float(i) + 0.5f), 0}, {DOT, DOT});
        dot->transform.pivot = {0.5f, 0.5f};
        MenuKit::Picture(dot, GameArt::ButtonFace(GameArt::Face::Neutral), DOT_OFF, true);
        GameObject* on = MenuKit::Fill("On", dot);
        MenuKit::Picture(on, GameArt::ButtonFace(GameArt::Face::Warm), Color::White(), true);
        // Only the lit overlay is an indicator; the dim dot under it stays as it is. They are
        // added in page order, so entry i belongs to page i.
        snap->indicators.push_back(on);
    }
    snap->tabName = MenuKit::Label(panel, "PageCaption", "", 22, MenuKit::CAPTION, {0.5f, 0}, {0, dotsY + 22},
                                   {200, 30}, Text::Align::Center, false);
    snap->tabNamePrefix = "PAGE ";
    Button* prev = MenuKit::IconButton(panel, "prevPageBtn", GameArt::Face::Cool, "left", {0.5f, 0}, {-200, dotsY - 46}, {110, 92},
                                       [snap] { snap->PreviousPage(); });
    Button* next = MenuKit::IconButton(panel, "nextPageBtn", GameArt::Face::Cool, "right", {0.5f, 0}, {200, dotsY - 46}, {110, 92},
                                       [snap] { snap->NextPage(); });
    // With three pages, "previous" is unusable at index 0 and "next" at index 2. The conditions
    // hold a plain pointer to the snapping, which lives under the same root as the buttons.
    MenuKit::UsableWhile(prev, [snap] { return snap->index > 0; });
    MenuKit::UsableWhile(next, [snap] { return snap->index < snap->screens - 1; });
    // Must follow the dots and the caption: it brings them in line with the first page before
    // anything has scrolled.
    snap->UpdateIndicator();

    Button* close = MenuKit::FaceButton(panel, "howToPlayCloseBtn", GameArt::Face::Warm, {0.5f, 0}, {0, 30}, {320, 96}, [dialog] {
        MyButton::PlayClick();
        dialog->Close();
    });
    MenuKit::Label(close->gameObject, "Label", "GOT IT", 36, MenuKit::VALUE, {0.5f, 0.5f}, {0, 4}, {300, 80});
    return root;
}

// Makes a new dialog on each call. Returns null if no Dialog could be created; otherwise the
// result is whatever ShowDialog answers, or the dialog itself when the scene has no controller.
Dialog* HowToPlayTemplates::Open() {
    GameObject* o = Instantiate(Build, nullptr);
    auto* dialog = o ? o->GetComponent<Dialog>() : nullptr;
    if (!dialog) return nullptr;
    // This mode asks the controller not to bring the pager up while another dialog is showing.
    if (DialogController::instance)
        return DialogController::instance->ShowDialog(dialog, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    Log::Warn("HowToPlay", "the scene has no dialog manager; showing the pager on its own");
    dialog->Show();
    return dialog;
}

// Returns the button's object so that the caller can adjust it. The home scene finds the child
// "Label" by name to set a smaller font, so that name must stay. The label is inset from the
// button: a 300 x 72 button gets a 280 x 62 label.
GameObject* HowToPlayTemplates::AddButton(GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
    Button* button = MenuKit::FaceButton(parent, "howToPlayBtn", GameArt::Face::Neutral, anchor, pos, size, [] {
        MyButton::PlayClick();
        Open();
    });
    MenuKit::Label(button->gameObject, "Label", "HOW TO PLAY", 36, MenuKit::VALUE, {0.5f, 0.5f}, {0, 4},
                   {size.x - 20, size.y - 10});
    return button->gameObject;
}
