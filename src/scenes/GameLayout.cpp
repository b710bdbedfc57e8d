#include "scenes/GameLayout.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "scenes/GameArt.h"
#include "scenes/MenuKit.h"
#include "ui/UICamera.h"

namespace {

// The tall rows, in the playing screen's units from its top-left corner. The top row: the scores
// in three columns, then the pause button; the row of boxes: hold, next, the one after, the goal.
constexpr float INFO_W = 404, PAUSE_X = 412, PAUSE_W = GameLayout::ROWS_W - PAUSE_X;
constexpr float BOX_Y = -(GameLayout::TOP_ROW_H + GameLayout::ROW_GAP);
constexpr float HOLD_X = 0, HOLD_W = 140, NEXT_X = 148, NEXT_W = 140, NEXT2_X = 296, NEXT2_W = 112;
constexpr float GOAL_X = 416, GOAL_W = GameLayout::ROWS_W - GOAL_X;
// The three score columns, from the middle of the top row's box; a caption over its value.
constexpr float COLUMN = INFO_W / 3, CAPTION_Y = -7, VALUE_Y = -28;
// The goal bar (or the clock) with its caption, in the middle of the goal's box: the regions
// keep their design layout, moved as a whole; their LEVEL or STAGE caption goes to the third
// score column, over the level's number.
constexpr float REGION_CAPTION_Y = -78;  // where a region's lower caption sits in it by design
constexpr float REGION_CONTENT_H = 72;   // that caption and the bar under it
constexpr Vector2 REGION_POS{GOAL_X + GOAL_W / 2 - INFO_W / 2,
                             BOX_Y - (GameLayout::BOX_ROW_H - REGION_CONTENT_H) / 2 - REGION_CAPTION_Y};

void Put(GameObject* o, Vector2 anchorAndPivot, Vector2 pos, Vector2 size, float scale = 1) {
    if (!o) return;
    o->transform.SetAnchor(anchorAndPivot);
    o->transform.anchoredPosition = pos;
    o->transform.sizeDelta = size;
    o->transform.localScale = {scale, scale, 1};
}

void Move(GameObject* o, Vector2 pos) {
    if (o) o->transform.anchoredPosition = pos;
}

}  // namespace

GameObject* GameLayout::Keep(GameObject* o) {
    if (!o) return nullptr;
    const RectTransform& t = o->transform;
    design.push_back({o, t.anchorMin, t.anchorMax, t.pivot, t.anchoredPosition, t.sizeDelta, t.localScale});
    return o;
}

GameLayout::GameLayout(GameObject* canvas, bool replay) {
    screen = Keep(canvas->Find("PlayScreen"));
    bottom = Keep(canvas->Find("BottomPanel"));
    if (!screen || !bottom) {
        Log::Warn("GameLayout", "the game screen has no playing screen or controls; it keeps one arrangement");
        screen = bottom = nullptr;
        return;
    }
    well = Keep(screen->FindChild("Well"));
    side = Keep(screen->FindChild("Side"));
    sideResume = Keep(canvas->Find("PausePanel/sideResumeBtn"));
    for (const char* name : {"pauseBtn", "holdBox", "NextBox", "Next2Box", "InfoBox"})
        Keep(side ? side->FindChild(name) : nullptr);
    if (GameObject* info = side ? side->FindChild("InfoBox") : nullptr) {
        for (const char* name : {"scoreTextCaption", "scoreText", "lineTextCaption", "lineText", "levelText",
                                 "goalRegion", "timerRegion"})
            Keep(info->FindChild(name));
        for (const char* region : {"goalRegion", "timerRegion"})
            if (GameObject* r = info->FindChild(region)) Keep(r->FindChild("Caption"));
        // The goal's own box in the tall rows, drawn under the goal bar and the clock.
        goalBox = MenuKit::Node("GoalBox", side, {0, 1}, {GOAL_X, BOX_Y}, {GOAL_W, BOX_ROW_H});
        MenuKit::Picture(goalBox, GameArt::Panel(0), Color::White(), true);
        goalBox->SetSiblingIndex(info->SiblingIndex());
        goalBox->SetActive(false);
    }
    if (replay) replayBar = Keep(bottom->FindChild("replayBar"));
    if (GameObject* bar = bottom->FindChild("playBotPanel"))
        for (const char* name : {"leftBtn", "downBtn", "rightBtn", "holdBtn", "dropBtn", "rotateBtn"})
            if (GameObject* b = Keep(bar->FindChild(name))) barButtons.push_back(b);
}

void GameLayout::RestoreDesign() {
    for (const Place& p : design) {
        RectTransform& t = p.object->transform;
        t.anchorMin = p.anchorMin;
        t.anchorMax = p.anchorMax;
        t.pivot = p.pivot;
        t.anchoredPosition = p.anchoredPosition;
        t.sizeDelta = p.sizeDelta;
        t.localScale = p.localScale;
    }
    if (goalBox) goalBox->SetActive(false);
}

bool GameLayout::Arrange(bool tallScreen, float virtualWidth, float virtualHeight) {
    if (!screen) return false;
    RestoreDesign();
    // A portrait screen a little less tall than that (a 19.5:9 phone is the design's tallest
    // shape) still leaves bands over and under the controls in the design's arrangement, whose
    // well the width limits: there the tall one is taken when it shows the well larger.
    const float designWell = std::min((virtualHeight - UICamera::BORDER_HEIGHT) / UICamera::SCREEN_HEIGHT,
                                      (virtualWidth - UICamera::BORDER_WIDTH) / UICamera::SCREEN_WIDTH) *
                             (well ? well->transform.localScale.x : 1);
    tall = tallScreen || virtualHeight > virtualWidth;
    if (!tall) return false;
    const float tallWell = ArrangeTall(virtualWidth, virtualHeight);
    if (!tallScreen && tallWell < designWell * LARGER_WELL) {
        RestoreDesign();
        tall = false;
    }
    return tall;
}

float GameLayout::ArrangeTall(float w, float h) {
    // The rows take the whole width, at the scale the column has beside the well on a screen
    // as wide: their texts and previews read as they do there.
    const float rows = (w - UICamera::BORDER_WIDTH) / ROWS_W;
    Put(screen, {0.5f, 1}, {0, -TOP}, {ROWS_W, ROWS_H}, rows);
    Put(side, {0, 1}, {0, 0}, {ROWS_W, ROWS_H});
    auto child = [this](const char* name) { return side ? side->FindChild(name) : nullptr; };
    Put(child("pauseBtn"), {0, 1}, {PAUSE_X, 0}, {PAUSE_W, TOP_ROW_H});
    Put(child("InfoBox"), {0, 1}, {0, 0}, {INFO_W, TOP_ROW_H});
    Put(child("holdBox"), {0, 1}, {HOLD_X, BOX_Y}, {HOLD_W, BOX_ROW_H});
    Put(child("NextBox"), {0, 1}, {NEXT_X, BOX_Y}, {NEXT_W, BOX_ROW_H});
    Put(child("Next2Box"), {0, 1}, {NEXT2_X, BOX_Y}, {NEXT2_W, BOX_ROW_H});
    if (goalBox) goalBox->SetActive(true);
    if (GameObject* info = child("InfoBox")) {
        const char* columns[3][2] = {{"scoreTextCaption", "scoreText"}, {"lineTextCaption", "lineText"}, {nullptr, "levelText"}};
        for (int i = 0; i < 3; ++i) {
            const float x = float(i - 1) * COLUMN;
            if (columns[i][0]) Move(info->FindChild(columns[i][0]), {x, CAPTION_Y});
            Move(info->FindChild(columns[i][1]), {x, VALUE_Y});
        }
        for (const char* name : {"goalRegion", "timerRegion"}) {
            GameObject* region = info->FindChild(name);
            if (!region) continue;
            Move(region, REGION_POS);
            Move(region->FindChild("Caption"), {COLUMN - REGION_POS.x, CAPTION_Y - REGION_POS.y});
        }
    }

    // The controls: taller buttons, low in the screen.
    float base = 0, tallest = 0;
    for (GameObject* b : barButtons) tallest = std::max(tallest, b->transform.sizeDelta.y);
    if (!barButtons.empty()) base = barButtons.front()->transform.sizeDelta.y;
    float grow = std::max(0.f, TALL_BUTTON_H - base);
    float barTop = BAR_BOTTOM + tallest + grow;
    // A replay's bar reaches higher than the controls: all of it sits low, and the well above it.
    float replayLow = 0, replayHigh = 0;
    if (replayBar) {
        for (const auto& c : replayBar->Children()) {
            const float y = c->transform.LocalPosition().y;
            const Rect r = c->transform.LocalRect();
            replayLow = std::min(replayLow, y + r.y);
            replayHigh = std::max(replayHigh, y + r.y + r.h);
        }
        barTop = BAR_BOTTOM + replayHigh - replayLow;
    }

    // The well: as tall as the rest leaves, as wide as the screen allows. What the width leaves
    // over makes the buttons taller still, up to a limit, and the rest goes evenly above and
    // below the well.
    const Vector2 wellSize = well ? well->transform.sizeDelta : Vector2{1, 1};
    const float room = h - TOP - ROWS_H * rows - WELL_GAP - BAR_GAP - barTop;
    const float k = std::min(room / wellSize.y, (w - UICamera::BORDER_WIDTH) / wellSize.x);
    float spare = std::max(0.f, room - wellSize.y * k);
    if (!replayBar && !barButtons.empty()) {
        const float more = std::min(spare, TALL_BUTTON_MAX - TALL_BUTTON_H);
        grow += more;
        spare -= more;
    }
    spare /= 2;
    for (GameObject* b : barButtons) b->transform.sizeDelta.y += grow;
    const float barH = tallest + grow;
    if (bottom) bottom->transform.anchoredPosition = {0, BAR_BOTTOM + barH / 2};
    if (replayBar) {
        const float panelBottom = BAR_BOTTOM + barH / 2 - bottom->transform.Size().y / 2;
        replayBar->transform.anchoredPosition.y = BAR_BOTTOM - replayLow - panelBottom;
    }
    const float wellTop = ROWS_H + (WELL_GAP + spare) / rows;  // below the screen's top, in its units
    const float r = k / rows;
    Put(well, {0.5f, 1}, {0, -wellTop}, wellSize, r);

    // The pause card's resume button sits on the pause button, in the well's units.
    if (sideResume) {
        const float wellLeft = ROWS_W / 2 - wellSize.x * r / 2;
        Put(sideResume, {0, 1}, {(PAUSE_X - wellLeft) / r, wellTop / r}, {PAUSE_W, TOP_ROW_H}, 1 / r);
    }
    return k;
}
