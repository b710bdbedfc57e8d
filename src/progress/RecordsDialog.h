#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/Texture.h"
#include "progress/Replay.h"
#include "ui/TabDialog.h"

class Image;
class Text;

// The records sheet: three tabs over the player's records. Classic: the ten best games with a
// replay to watch, and a chart of the last thirty games' scores with the best marked. Challenge:
// the stars of every level, world by world, and what opens the next world. Achievements: every
// achievement of the game's tracker with its progress. Filled from the records each time it opens.
class RecordsDialog : public TabDialog {
public:
    // One row of the best games.
    struct BestRow {
        GameObject* root = nullptr;
        Text* rank = nullptr;
        Text* score = nullptr;
        Text* lines = nullptr;
        Text* level = nullptr;
        Text* time = nullptr;
        Text* date = nullptr;
        GameObject* watch = nullptr;
        // Hands the replay over as a file (a download in a browser); shown where the platform can.
        GameObject* save = nullptr;
        // Says the game has no replay to watch, where the watch button would be.
        GameObject* noReplay = nullptr;
        // How far the watch button stands left of the row's end when the save button is there.
        float buttonGap = 0;
    };
    // One level of the stars grid.
    struct LevelCell {
        GameObject* root = nullptr;
        Image* face = nullptr;
        Text* number = nullptr;
        std::vector<Image*> stars;
    };
    struct WorldBlock {
        Text* name = nullptr;
        Text* stars = nullptr;
        Text* opens = nullptr;
        std::vector<LevelCell> cells;
    };
    struct AchievementRow {
        GameObject* root = nullptr;
        Text* title = nullptr;
        Text* count = nullptr;
        Image* bar = nullptr;
        GameObject* done = nullptr;
    };

    // Classic page.
    std::vector<BestRow> bestRows;
    Text* noGamesText = nullptr;
    Text* noteText = nullptr;
    // The chart: one bar per game, oldest at the left, its height the share of the scale's top.
    std::vector<Image*> chartBars;
    float chartHeight = 0;
    // The chart's width, and half the width of the best mark's caption: the mark stays inside.
    float chartWidth = 0, bestMarkHalfWidth = 0;
    Text* chartTopText = nullptr;
    Text* chartMidText = nullptr;
    Text* chartEmptyText = nullptr;
    // The mark over the best game's bar.
    GameObject* bestMark = nullptr;
    Text* bestMarkText = nullptr;
    Color barColor, bestBarColor;
    // Challenge page.
    Text* starTotalText = nullptr;
    std::vector<WorldBlock> worlds;
    std::shared_ptr<Sprite> starSprite, emptyStarSprite;
    Color lockedColor, openColor;
    // Achievements page.
    std::vector<AchievementRow> achievementRows;
    // Tab buttons' faces: the warm face for the tab shown, the cool one for the others.
    std::vector<Image*> tabFaces;
    std::shared_ptr<Sprite> tabOnSprite, tabOffSprite;

    void OnCreate() override;
    // Fills the pages from the records and shows the first tab.
    void Show() override;
    void TabSelected(int index) override;
    void TabUnselected(int index) override;

    // Fills every page from the records as they are now.
    void Refresh();
    // Plays the replay of the best game on row `row` (from 0).
    void OnWatchClick(int row);
    // Hands the replay of the best game on row `row` to the player as a file.
    void OnSaveClick(int row);
    // The close button.
    void OnCloseClick();

private:
    std::optional<Replay> RowReplay(int row);
    void FillClassic();
    void FillChallenge();
    void FillAchievements();
    std::vector<int64_t> rowIds;
};
