/*
 * Copies the player's records into widgets laid out beforehand, one way only: Show calls Refresh,
 * which runs one fill method per tab. Each fill walks the widgets rather than the data, so surplus
 * rows, bars and cells are hidden and surplus data is not shown. Filling the classic page also
 * rebuilds rowIds, the link from a visible row to its stored replay. Watch and Save go through
 * that link and load the replay anew when pressed. Text and object pointers may be null, and the
 * small helpers then do nothing.
 */
#include "progress/RecordsDialog.h"

#include <algorithm>
#include <cstdio>

#include "app/CUtils.h"
#include "app/Scenes.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "progress/Const.h"
#include "progress/GameAchievements.h"
#include "progress/GameRecords.h"
#include "progress/LevelController.h"
#include "progress/ReplayPlayer.h"
#include "progress/Utils.h"
#include "ui/MyButton.h"
#include "ui/Toast.h"

using Corvale::Utils;

namespace {

void SetText(Text* t, const std::string& value) {
    if (t) t->text = value;
}

void SetShown(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Minutes are not carried into hours: 3725 seconds shows as "62:05".
std::string Clock(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// "2026-12-24 21:05" shown as "12-24 21:05": the year takes room the row does not have.
std::string ShortDate(const std::string& date) { return date.size() == 16 ? date.substr(5) : date; }

// "brickwell-replay-1234-points-2026-12-24-2105.json": a name that says which run it is.
std::string ReplayFileName(const GameSummary& g) {
    // Characters other than digits, spaces and dashes are dropped, among them the colon of the
    // time. An empty date also leaves out the dash before it, giving
    // "brickwell-replay-1234-points.json".
    std::string when;
    for (char c : g.date)
        if (c >= '0' && c <= '9') when += c;
        else if (c == ' ' || c == '-') when += '-';
    return "brickwell-replay-" + std::to_string(g.score) + "-points" + (when.empty() ? "" : "-" + when) + ".json";
}

}  // namespace

void RecordsDialog::OnCreate() {
    TabDialog::OnCreate();
}

void RecordsDialog::Show() {
    // The pages are filled before the base class shows the sheet, so it does not open on the
    // values of the last visit.
    Refresh();
    TabDialog::Show();
    // Every tab's page off but the current one, its button lit.
    for (int i = 0; i < int(tabButtons.size()); ++i) {
        TabVisible(i);
        if (i == currentTab)
            TabSelected(i);
        else
            TabUnselected(i);
    }
}

void RecordsDialog::TabSelected(int index) {
    TabDialog::TabSelected(index);
    // The faces are a separate list from the tab buttons and may be shorter or hold nulls, so the
    // index is tested against this list.
    if (index >= 0 && size_t(index) < tabFaces.size() && tabFaces[size_t(index)]) tabFaces[size_t(index)]->sprite = tabOnSprite;
}

void RecordsDialog::TabUnselected(int index) {
    TabDialog::TabUnselected(index);
    if (index >= 0 && size_t(index) < tabFaces.size() && tabFaces[size_t(index)]) tabFaces[size_t(index)]->sprite = tabOffSprite;
}

void RecordsDialog::Refresh() {
    FillClassic();
    FillChallenge();
    FillAchievements();
}

void RecordsDialog::FillClassic() {
    // A replay file that cannot be played shows as such now, not when Watch is pressed.
    GameRecords::CheckReplays();
    // Must come after CheckReplays, because hasReplay and reproduces are read below and should
    // reflect that check.
    const std::vector<GameSummary> records = GameRecords::Records();
    const bool canSave = bool(Platform::saveFile);
    bool unwatchable = false;
    rowIds.clear();
    for (size_t i = 0; i < bestRows.size(); ++i) {
        BestRow& row = bestRows[i];
        bool has = i < records.size();
        SetShown(row.root, has);
        if (!has) continue;
        const GameSummary& g = records[i];
        // Rows are filled from the top without gaps, so rowIds[i] always belongs to row i, and its
        // size is the number of rows shown.
        rowIds.push_back(g.id);
        SetText(row.rank, std::to_string(i + 1));
        SetText(row.score, CUtils::ScoreText(g.score));
        SetText(row.lines, std::to_string(g.lines));
        SetText(row.level, std::to_string(g.reached));
        SetText(row.time, Clock(g.seconds));
        SetText(row.date, ShortDate(g.date));
        SetShown(row.watch, g.hasReplay);
        SetShown(row.save, g.hasReplay && canSave);
        SetShown(row.noReplay, !g.hasReplay);
        unwatchable = unwatchable || !g.hasReplay;
        // Without a save button the watch button moves to the row's end at 0; with one it stands
        // buttonGap to the left to leave room.
        if (row.watch) row.watch->transform.anchoredPosition.x = canSave ? -row.buttonGap : 0;
    }
    SetShown(noGamesText ? noGamesText->gameObject : nullptr, records.empty());
    // Failed replays are counted over Best(), not over the rows on show, so the note can speak of
    // games that have no row here.
    size_t failed = 0;
    for (const GameSummary& g : GameRecords::Best())
        if (!g.reproduces) ++failed;
    std::string note = failed == 0   ? ""
                       : failed == 1 ? "1 replay no longer reaches its score and is not counted"
                                     : std::to_string(failed) + " replays no longer reach their scores and are not counted";
    // The failure note has priority; the N/A explanation appears only when no replay failed and
    // some visible row lacks one.
    if (note.empty() && unwatchable) note = "N/A: no replay to watch (a game over 30 minutes, or a damaged replay file)";
    SetText(noteText, note);

    const std::vector<int> scores = GameRecords::ChartScores();
    // The two scale labels and the bar heights all use this one value, so they must change
    // together. With a top of 1000 the middle label says 500, and a score of 500 gets a bar of
    // half the chart's height.
    const int top = GameRecords::ChartTop(scores);
    SetText(chartTopText, CUtils::ScoreText(top));
    SetText(chartMidText, CUtils::ScoreText(top / 2));
    SetShown(chartEmptyText ? chartEmptyText->gameObject : nullptr, scores.empty());
    // Stays -1 when there are no scores. Only a strictly higher score replaces the best, so among
    // equals the oldest is marked: 500, 900, 900 gives index 1.
    int best = -1;
    for (size_t i = 0; i < scores.size(); ++i)
        if (best < 0 || scores[i] > scores[size_t(best)]) best = int(i);
    for (size_t i = 0; i < chartBars.size(); ++i) {
        Image* bar = chartBars[i];
        if (!bar) continue;
        bool has = i < scores.size();
        bar->gameObject->SetActive(has);
        if (!has) continue;
        // A game of no points still shows as a sliver, so every game played can be counted.
        float h = std::max(3.f, chartHeight * float(scores[i]) / float(top));
        // Only the height is replaced; the width set by the layout is kept.
        Vector2 size = bar->gameObject->transform.sizeDelta;
        bar->gameObject->transform.sizeDelta = {size.x, h};
        bar->color = int(i) == best ? bestBarColor : barColor;
    }
    // The best game may have no bar, when there are fewer bars than scores or its entry is null;
    // the mark is then hidden instead of placed.
    bool marked = best >= 0 && size_t(best) < chartBars.size() && chartBars[size_t(best)];
    SetShown(bestMark, marked);
    if (marked) {
        GameObject* bar = chartBars[size_t(best)]->gameObject;
        Vector2 at = bar->transform.anchoredPosition;
        // Half the bar's width is added to centre the mark on the bar, and below the bar's height
        // lifts it to the top edge.
        float x = at.x + bar->transform.sizeDelta.x / 2;
        // std::clamp needs its lower bound not above the upper one, hence the width test. With a
        // chart 300 wide and a half width of 40, a centre at 10 moves to 40 and one at 290 moves
        // to 260.
        if (chartWidth > 2 * bestMarkHalfWidth) x = std::clamp(x, bestMarkHalfWidth, chartWidth - bestMarkHalfWidth);
        bestMark->transform.anchoredPosition = {x, at.y + bar->transform.sizeDelta.y};
        SetText(bestMarkText, "BEST " + CUtils::ScoreText(scores[size_t(best)]));
    }
}

void RecordsDialog::FillChallenge() {
    int total = Utils::CalculateTotalStar();
    SetText(starTotalText, std::to_string(total) + " / " + std::to_string(3 * Utils::GetTotalLevels()) + " STARS");
    int unlocked = LevelController::GetUnlockWorld();
    // The index counts from 0 and worlds from 1, so WORLD_NAMES[w] and UNLOCK_STARS[w] describe
    // world w + 1. There must be no more blocks than entries in those tables.
    for (size_t w = 0; w < worlds.size(); ++w) {
        WorldBlock& block = worlds[w];
        int world = int(w) + 1;
        bool open = world <= unlocked;
        int levels = Utils::GetNumLevels(world);
        int stars = 0;
        for (size_t l = 0; l < block.cells.size(); ++l) {
            LevelCell& cell = block.cells[l];
            int level = int(l) + 1;
            bool has = level <= levels;
            SetShown(cell.root, has);
            if (!has) continue;
            bool levelOpen = open && level <= LevelController::GetUnlockLevel(world);
            // A level that is not open shows no stars and adds none to its world's sum, even if a
            // record exists. The clamp keeps the count within the three stars a level can show.
            int s = levelOpen ? std::clamp(LevelController::GetNumStar(world, level), 0, 3) : 0;
            stars += s;
            SetText(cell.number, std::to_string(level));
            if (cell.face) cell.face->color = levelOpen ? openColor : lockedColor;
            for (size_t k = 0; k < cell.stars.size(); ++k)
                if (cell.stars[k]) cell.stars[k]->sprite = int(k) < s ? starSprite : emptyStarSprite;
        }
        SetText(block.name, std::to_string(world) + " " + std::string(Const::WORLD_NAMES[w]));
        SetText(block.stars, std::to_string(stars) + " / " + std::to_string(3 * levels));
        std::string opens;
        if (!open) {
            int need = Const::UNLOCK_STARS[w];
            // The total can already meet the need while the world is still recorded as closed; the
            // maximum then shows 0 instead of a negative number. With a need of 30 and 22 earned
            // it says 8 more.
            opens = "Opens at " + std::to_string(need) + " stars: " + std::to_string(std::max(0, need - total)) +
                    " more to earn";
        } else if (world < Const::NUM_WORLD && world + 1 > unlocked) {
            // Only the highest open world announces the next one: with worlds 1 and 2 open, the
            // text stands under world 2, and world 1 stays blank. The last world has nothing to
            // announce.
            opens = "World " + std::to_string(world + 1) + " opens at " + std::to_string(Const::UNLOCK_STARS[w + 1]) +
                    " stars";
        }
        SetText(block.opens, opens);
    }
}

void RecordsDialog::FillAchievements() {
    std::vector<Corvale::Achievement> shown = GameAchievements::Instance().GetAchievementsToShow();
    for (size_t i = 0; i < achievementRows.size(); ++i) {
        AchievementRow& row = achievementRows[i];
        bool has = i < shown.size();
        SetShown(row.root, has);
        if (!has) continue;
        const Corvale::Achievement& a = shown[i];
        // A total of at least 1 keeps the division for the bar valid, and the clamp keeps its fill
        // between 0 and 1: 12 steps of 10 show as "10 / 10".
        int total = std::max(1, a.totalStep);
        int step = std::clamp(a.currentStep, 0, total);
        SetText(row.title, a.description);
        SetText(row.count, std::to_string(step) + " / " + std::to_string(total));
        if (row.bar) row.bar->fillAmount = float(step) / float(total);
        SetShown(row.done, a.isUnlocked);
    }
}

// The replay of the best game on row `row`, read again as it is pressed; when it can no longer be
// read the player is told and the sheet shows the row as it now is.
std::optional<Replay> RecordsDialog::RowReplay(int row) {
    if (row < 0 || size_t(row) >= rowIds.size()) return std::nullopt;
    std::string problem;
    std::optional<Replay> replay = GameRecords::LoadReplay(rowIds[size_t(row)], problem);
    if (!replay) {
        Toast::Post("This replay cannot be played");
        // This rebuilds rowIds, so `row` may now stand for another game or none; callers return on
        // an empty result without using it again.
        Refresh();
    }
    return replay;
}

void RecordsDialog::OnWatchClick(int row) {
    MyButton::PlayClick();
    std::optional<Replay> replay = RowReplay(row);
    if (!replay) return;
    // The replay is handed over before the scene change is requested. Its contents are moved out
    // here, so `replay` must not be read afterwards.
    ReplayPlayer::Queue(std::move(*replay), rowIds[size_t(row)]);
    CUtils::LoadScene(Scenes::GAME, false);
}

void RecordsDialog::OnSaveClick(int row) {
    MyButton::PlayClick();
    // The save button is hidden when the platform has no saveFile, and this test keeps the empty
    // handler from being called by another route.
    if (!Platform::saveFile) return;
    std::optional<Replay> replay = RowReplay(row);
    if (!replay) return;
    Platform::saveFile(ReplayFileName(replay->outcome), replay->ToText());
    Toast::Post("Replay saved to your downloads");
}

void RecordsDialog::OnCloseClick() {
    MyButton::PlayClick();
    Close();
}
