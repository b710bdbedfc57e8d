/*
 * Builds the records sheet: a panel with three tabs and one page behind each, for the best games
 * and a chart, the challenge stars, and the achievements. The builders create empty labels, bars
 * and icons at fixed places and store pointers to them in the RecordsDialog component, which gets
 * its texts, sprites and colours to work with from here. Buttons call back into that component by
 * index, so the order in which widgets are pushed into its lists is part of the contract. The
 * sheet is returned inactive.
 */
#include "scenes/RecordsTemplates.h"

#include <string>

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progress/Const.h"
#include "progress/GameRecords.h"
#include "progress/RecordsDialog.h"
#include "scenes/DialogTemplates.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"

namespace {

using MenuKit::CAPTION;
using MenuKit::GOLD;
using MenuKit::Label;
using MenuKit::Node;
using MenuKit::Picture;
using MenuKit::VALUE;

// Layout in design units of the 720x1280 canvas: a panel nearly as tall as the screen.
constexpr float PANEL_W = 680, PANEL_H = 1180;
// A page starts 190 units down the panel and could reach 190 + 900 = 1090, but the close button
// takes the 110 units above the panel's bottom edge, from 1070 on. Content should therefore end by
// 880 on the page.
constexpr float PAGE_W = 620, PAGE_H = 900;
constexpr float PAGE_TOP = 190;  // from the panel's top edge
constexpr float TAB_W = 204, TAB_H = 66;
constexpr Color BAR = Color::Hex(0x5C7CFA);
constexpr Color DARK = Color(0, 0, 0, 0.35f);
// The rows of the best games: where each column starts and how wide it is.
struct Column {
    const char* name;
    const char* caption;
    float x, w;
    Text::Align align;
};
// The order must match the `fields` array in BuildClassic, which pairs cells with columns by
// index. The last column ends at 366 + 124 = 490, just short of 496, where the left one of two row
// buttons starts (620 - 60 - 64).
constexpr Column COLUMNS[] = {
    {"rank", "#", 0, 32, Text::Align::Center},        {"score", "SCORE", 34, 100, Text::Align::Right},
    {"lines", "LINES", 140, 70, Text::Align::Right},  {"level", "SPEED", 214, 70, Text::Align::Right},
    {"time", "TIME", 290, 70, Text::Align::Right},    {"date", "DATE", 366, 124, Text::Align::Right},
};
constexpr float ROW_H = 40;
// The row's buttons at its right end: watch, and save where the platform can hand a file over.
constexpr float ROW_BUTTON_W = 60;
// The chart is 60 units narrower than the page; that strip on its left holds the axis numbers.
constexpr float CHART_TOP = 566, CHART_H = 260, CHART_W = 560;

GameObject* Page(GameObject* panel, const std::string& name) {
    GameObject* page = Node(name, panel, {0.5f, 1}, {0, -PAGE_TOP}, {PAGE_W, PAGE_H});
    page->transform.pivot = {0.5f, 1};
    return page;
}

// `y` counts downward from the page's top edge, so callers pass positive distances.
Text* Heading(GameObject* page, const std::string& name, const std::string& text, float y) {
    return Label(page, name, text, 26, GOLD, {0, 1}, {0, -y}, {PAGE_W, 34}, Text::Align::Left);
}

void BuildClassic(GameObject* page, RecordsDialog* d) {
    Heading(page, "BestCaption", "BEST GAMES", 0);
    for (const Column& c : COLUMNS)
        Label(page, std::string("Head_") + c.name, c.caption, 16, CAPTION, {0, 1}, {c.x, -40}, {c.w, 24}, c.align);
    for (int i = 0; i < int(GameRecords::MAX_BEST); ++i) {
        // Rows are 40 apart and 36 tall, which leaves a 4-unit gap. The tenth starts at 68 + 40 *
        // 9 = 428 and ends at 464, just above the note line at 470.
        GameObject* row = Node("bestRow" + std::to_string(i + 1), page, {0, 1}, {0, -68 - ROW_H * float(i)}, {PAGE_W, ROW_H - 4});
        if (i % 2 == 0) Picture(row, GameArt::White(), Color(1, 1, 1, 0.05f));
        RecordsDialog::BestRow r;
        r.root = row;
        // Pointers to the members of `r` let one loop create the six labels. They are used only
        // before `r` is copied into the dialog's list. Index 1 is the score, which gets the larger
        // type and its own colour.
        Text** fields[] = {&r.rank, &r.score, &r.lines, &r.level, &r.time, &r.date};
        for (size_t k = 0; k < std::size(COLUMNS); ++k)
            *fields[k] = Label(row, COLUMNS[k].name, "", k == 1 ? 24 : 20, k == 1 ? VALUE : Color::Hex(0xDDE3F5),
                               {0, 0.5f}, {COLUMNS[k].x, 0}, {COLUMNS[k].w, ROW_H - 4}, COLUMNS[k].align, k == 1);
        // The callbacks take the zero-based row index, the same as the position in bestRows, while
        // object names count from 1.
        Button* watch = MenuKit::IconButton(row, "watchBtn" + std::to_string(i + 1), GameArt::Face::Warm, "play", {1, 0.5f}, {0, 0},
                                            {ROW_BUTTON_W, ROW_H - 4}, [d, i] { d->OnWatchClick(i); });
        r.watch = watch->gameObject;
        Button* save = MenuKit::IconButton(row, "saveBtn" + std::to_string(i + 1), GameArt::Face::Cool, "download", {1, 0.5f}, {0, 0},
                                           {ROW_BUTTON_W, ROW_H - 4}, [d, i] { d->OnSaveClick(i); });
        r.save = save->gameObject;
        r.noReplay = Label(row, "noReplay", "N/A", 16, CAPTION, {1, 0.5f}, {0, 0}, {ROW_BUTTON_W, ROW_H - 4},
                           Text::Align::Center, false)->gameObject;
        // Watch, save and the N/A label are all built at the same spot on the right end. This gap,
        // 60 + 4 = 64, is the distance that puts two buttons side by side without touching.
        r.buttonGap = ROW_BUTTON_W + 4;
        d->bestRows.push_back(r);
        row->SetActive(false);
    }
    d->noGamesText = Label(page, "noGamesText", "No classic game yet. Play one and it shows here!", 22, VALUE,
                           {0.5f, 1}, {0, -120}, {PAGE_W - 40, 80}, Text::Align::Center, false);
    d->noGamesText->wrap = true;
    // The ten here is written out apart from MAX_BEST, so a change to the number of rows has to be
    // carried over to this offset and to the chart below it.
    d->noteText = Label(page, "noteText", "", 16, CAPTION, {0, 1}, {0, -70 - ROW_H * 10}, {PAGE_W, 24}, Text::Align::Left, false);

    // The caption spells out the number of games, so it has to be kept equal to CHART_GAMES.
    Heading(page, "ChartCaption", "LAST 30 GAMES", CHART_TOP - 62);
    GameObject* chart = Node("Chart", page, {0, 1}, {PAGE_W - CHART_W, -CHART_TOP}, {CHART_W, CHART_H});
    Picture(chart, GameArt::White(), DARK);
    // Lines at half and full height; the 1 taken off centres the 2-unit line on its level, so the
    // middle one spans 129 to 131 of 260.
    for (float f : {0.5f, 1.f})
        Picture(Node("Grid", chart, {0, 0}, {0, CHART_H * f - 1}, {CHART_W, 2}), GameArt::White(), Color(1, 1, 1, 0.14f));
    // The axis numbers start 10 units above their level because the labels are 22 tall, which puts
    // the middle of the text on the line. The texts here are placeholders the dialog can replace
    // through its pointers.
    d->chartTopText = Label(page, "chartTop", "10", 16, CAPTION, {0, 1}, {0, -CHART_TOP + 10}, {PAGE_W - CHART_W - 8, 22},
                            Text::Align::Right, false);
    d->chartMidText = Label(page, "chartMid", "5", 16, CAPTION, {0, 1}, {0, -CHART_TOP - CHART_H / 2 + 10},
                            {PAGE_W - CHART_W - 8, 22}, Text::Align::Right, false);
    Label(page, "chartZero", "0", 16, CAPTION, {0, 1}, {0, -CHART_TOP - CHART_H + 10}, {PAGE_W - CHART_W - 8, 22},
          Text::Align::Right, false);
    // With 30 games a slot is 560 / 30, about 18.7 units, and its bar about 14.7 wide, with 2
    // units free on either side.
    const float slot = CHART_W / float(GameRecords::CHART_GAMES);
    for (int i = 0; i < int(GameRecords::CHART_GAMES); ++i) {
        GameObject* bar = Node("chartBar" + std::to_string(i + 1), chart, {0, 0}, {slot * float(i) + 2, 0}, {slot - 4, 0});
        // With the pivot in the bottom left corner, a bar given a height grows up from the chart's
        // floor and keeps its left edge. It starts with no height.
        bar->transform.pivot = {0, 0};
        d->chartBars.push_back(Picture(bar, GameArt::White(), BAR));
        bar->SetActive(false);
    }
    // The tallest bar may take 230 of the 260 units; the mark's label needs 4 + 22 = 26 of the 30
    // left.
    d->chartHeight = CHART_H - 30;  // room over the tallest bar for the best mark
    d->chartWidth = CHART_W;
    d->bestMarkHalfWidth = 50;
    d->barColor = BAR;
    d->bestBarColor = GOLD;
    // The mark is a point without size, so moving it carries the label centred above it.
    GameObject* mark = Node("bestMark", chart, {0, 0}, {0, 0}, {0, 0});
    d->bestMarkText = Label(mark, "bestMarkText", "BEST", 16, GOLD, {0.5f, 0}, {0, 4}, {2 * d->bestMarkHalfWidth, 22}, Text::Align::Center);
    mark->SetActive(false);
    d->bestMark = mark;
    d->chartEmptyText = Label(chart, "chartEmpty", "Your games will show here", 20, CAPTION, {0.5f, 0.5f}, {0, 0},
                              {CHART_W, 30}, Text::Align::Center, false);
    Label(page, "chartOldNew", "OLDER   <   >   NEWER", 14, CAPTION, {0, 1}, {PAGE_W - CHART_W, -CHART_TOP - CHART_H - 6},
          {CHART_W, 20}, Text::Align::Center, false);
}

void BuildChallenge(GameObject* page, RecordsDialog* d) {
    Heading(page, "StarsCaption", "STARS", 0);
    d->starTotalText = Label(page, "starTotal", "", 24, VALUE, {1, 1}, {0, 0}, {300, 34}, Text::Align::Right);
    d->starSprite = GameArt::Icon("star");
    d->emptyStarSprite = GameArt::Icon("star_empty");
    d->openColor = Color(1, 1, 1, 0.12f);
    d->lockedColor = Color(0, 0, 0, 0.4f);
    constexpr int PER_ROW = 6;
    // Six cells fill the page width exactly: 2 + 5 * 104 + 98 = 620. A block holds a 34-unit
    // header, two rows of 70 and a 22-unit line, 196 in all, so 198 keeps blocks apart. Four
    // blocks end at 48 + 4 * 198 = 840; a fifth would run off the page.
    constexpr float CELL_W = 98, CELL_H = 64, BLOCK_H = 198;
    for (int w = 0; w < Const::NUM_WORLD; ++w) {
        float top = 48 + BLOCK_H * float(w);
        GameObject* block = Node("world" + std::to_string(w + 1), page, {0, 1}, {0, -top}, {PAGE_W, BLOCK_H - 8});
        RecordsDialog::WorldBlock b;
        b.name = Label(block, "worldName", "", 22, GOLD, {0, 1}, {0, 0}, {360, 30}, Text::Align::Left);
        b.stars = Label(block, "worldStars", "", 20, VALUE, {1, 1}, {0, 0}, {200, 30}, Text::Align::Right);
        for (int l = 0; l < 12; ++l) {
            // Level 8 has l = 7, so column 1 and row 1, which puts its cell at x = 106 and 104
            // units below the block's top.
            int col = l % PER_ROW, row = l / PER_ROW;
            GameObject* cell = Node("level" + std::to_string(l + 1), block, {0, 1},
                                    {float(col) * (CELL_W + 6) + 2, -34 - float(row) * (CELL_H + 6)}, {CELL_W, CELL_H});
            RecordsDialog::LevelCell c;
            c.root = cell;
            c.face = Picture(cell, GameArt::Panel(1), Color(1, 1, 1, 0.12f), true);
            c.number = Label(cell, "number", "", 18, VALUE, {0.5f, 1}, {0, -4}, {CELL_W, 24}, Text::Align::Center);
            for (int k = 0; k < 3; ++k) {
                // The offsets -26, 0 and 26 centre three 24-unit stars in the cell, stored left to
                // right.
                Image* star = Picture(Node("star" + std::to_string(k + 1), cell, {0.5f, 0}, {float(k - 1) * 26, 8}, {24, 24}),
                                      GameArt::Icon("star_empty"), GOLD);
                star->preserveAspect = true;
                c.stars.push_back(star);
            }
            b.cells.push_back(c);
        }
        b.opens = Label(block, "worldOpens", "", 16, CAPTION, {0, 1}, {0, -34 - 2 * (CELL_H + 6)}, {PAGE_W, 22},
                        Text::Align::Left, false);
        // The block is copied into the list, so this has to come after its cells and labels are
        // filled in.
        d->worlds.push_back(b);
    }
}

void BuildAchievements(GameObject* page, RecordsDialog* d) {
    Heading(page, "AchievementsCaption", "ACHIEVEMENTS", 0);
    constexpr int ROWS = 10;
    // Ten rows end at 48 + 9 * 84 + 76 = 880, right where the close button begins, so another row
    // would need a smaller height.
    constexpr float H = 84;
    for (int i = 0; i < ROWS; ++i) {
        GameObject* row = Node("achievement" + std::to_string(i + 1), page, {0, 1}, {0, -48 - H * float(i)}, {PAGE_W, H - 8});
        Picture(row, GameArt::Panel(1), Color(1, 1, 1, 0.08f), true);
        RecordsDialog::AchievementRow r;
        r.root = row;
        r.title = Label(row, "title", "", 21, VALUE, {0, 1}, {14, -6}, {PAGE_W - 190, 30}, Text::Align::Left);
        // The 64 units on the right keep the count clear of the tick, which takes 14 + 42 = 56.
        r.count = Label(row, "count", "", 19, CAPTION, {1, 1}, {-64, -6}, {140, 30}, Text::Align::Right);
        GameObject* track = Node("track", row, {0, 0}, {14, 12}, {PAGE_W - 100, 18});
        Picture(track, GameArt::White(), DARK);
        r.bar = Picture(MenuKit::Fill("bar", track), GameArt::White(), GOLD);
        // Progress shows by filling part of the image, so the bar keeps the full size of its
        // track.
        r.bar->type = Image::Type::FilledHorizontal;
        GameObject* done = Node("done", row, {1, 0.5f}, {-14, 0}, {42, 42});
        Picture(done, GameArt::Icon("check"), GOLD)->preserveAspect = true;
        r.done = done;
        d->achievementRows.push_back(r);
        row->SetActive(false);
    }
}

}  // namespace

GameObject* RecordsTemplates::RecordsSheet(GameObject* parent) {
    auto* root = GameObject::Create("RecordsDialog", parent);
    // Made inactive before anything is added, so the sheet is put together while hidden.
    root->SetActive(false);
    root->transform.Stretch();
    root->AddComponent<Canvas>()->sortingOrder = DialogTemplates::DIALOG_SORTING_ORDER;
    auto* animator = root->AddComponent<Animator>();
    animator->controller = DialogTemplates::DialogAnimation();
    auto* d = root->AddComponent<RecordsDialog>();
    d->anim = animator;
    d->hidingAnimation = "Hide";

    GameObject* panel = Node("Panel", root, {0.5f, 0.5f}, {0, 0}, {PANEL_W, PANEL_H});
    Picture(panel, GameArt::Panel(0), Color::White(), true);
    panel->AddComponent<CanvasGroup>();
    d->title = Label(panel, "Title", "RECORDS", 44, Color::Hex(0xffd45a), {0.5f, 1}, {0, -30}, {PANEL_W - 60, 60})->gameObject;

    // The three arrays, the button callbacks, the dialog's tab lists and the page builders below
    // share one index; reordering tabs means changing them together.
    const char* tabs[] = {"CLASSIC", "CHALLENGE", "ACHIEVEMENTS"};
    const char* names[] = {"tabClassic", "tabChallenge", "tabAchievements"};
    const char* pages[] = {"classicPage", "challengePage", "achievementsPage"};
    d->tabOnSprite = GameArt::ButtonFace(GameArt::Face::Warm);
    d->tabOffSprite = GameArt::ButtonFace(GameArt::Face::Cool);
    for (int i = 0; i < 3; ++i) {
        // Tabs sit at -212, 0 and 212 from the middle, 628 units across in a 680-unit panel.
        Button* tab = MenuKit::FaceButton(panel, names[i], GameArt::Face::Cool, {0.5f, 1}, {float(i - 1) * (TAB_W + 8), -100},
                                          {TAB_W, TAB_H}, [d, i] { d->TabChanged(i); });
        Label(tab->gameObject, "Caption", tabs[i], i == 2 ? 19 : 22, VALUE, {0.5f, 0.5f}, {0, 2}, {TAB_W - 8, TAB_H});
        d->tabButtons.push_back(tab->gameObject);
        d->tabFaces.push_back(tab->gameObject->GetComponent<Image>());
        GameObject* page = Page(panel, pages[i]);
        d->tabContents.push_back(page);
        if (i == 0) BuildClassic(page, d);
        if (i == 1) BuildChallenge(page, d);
        if (i == 2) BuildAchievements(page, d);
        // The classic page is the one left visible at the start.
        page->SetActive(i == 0);
    }
    MenuKit::WideButton(panel, "recordsCloseBtn", GameArt::Face::Cool, "close", "CLOSE", 28, {0.5f, 0}, {0, 30}, {260, 80},
                        [d] { d->OnCloseClick(); });
    return root;
}
