/*
 * Turns the results of finished games into typed events for one shared tracker. Both entry points
 * fetch it through Instance, which rereads the stored progress, and then send events through
 * Report. That calls Check, which advances and saves the achievements whose type equals the
 * event's, and posts a toast for new unlocks.
 */
#include "progress/GameAchievements.h"

#include <algorithm>

#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "ui/Toast.h"

GameAchievements& GameAchievements::Instance() {
    static GameAchievements tracker;
    static bool loaded = false;
    if (!loaded) {
        // Set before the file is read, so a failed read is not repeated on later calls.
        loaded = true;
        tracker.LoadFile(FILE_PATH);
    }
    // The store may have been opened anew since (another data folder): its records decide.
    for (Corvale::Achievement& a : tracker.achievements) {
        // UpdateData skips achievements without a record, which would otherwise keep progress from
        // the earlier store. A reward marked received must therefore be saved before the next
        // Instance call, or the mark is lost.
        a.isUnlocked = false;
        a.currentStep = 0;
        a.reward.received = false;
    }
    tracker.UpdateData();
    return tracker;
}

std::optional<std::string> GameAchievements::BuildType(const std::string& type, const std::string&) { return type; }

std::optional<std::vector<Corvale::Achievement>> GameAchievements::GetMatchAchievement(
    const std::optional<std::string>& strType) {
    std::vector<Corvale::Achievement> out;
    if (!strType) return out;
    for (const Corvale::Achievement& a : achievements)
        if (a.type == *strType) out.push_back(a);
    return out;
}

void GameAchievements::Report(const std::string& type, int step) {
    if (step <= 0) return;
    // Ids unlocked beforehand are noted, so the toast comes only for those this event unlocks, not
    // at each later event of the same type.
    std::vector<std::string> before;
    for (const Corvale::Achievement& a : achievements)
        if (a.isUnlocked) before.push_back(a.id);
    Check(type, step, "");
    for (const Corvale::Achievement& a : achievements)
        if (a.isUnlocked && std::find(before.begin(), before.end(), a.id) == before.end())
            Toast::Post("Achievement: " + a.description);
}

void GameAchievements::ClassicGameEnded(int score, int lines, int mostRowsAtOnce, int reached) {
    GameAchievements& t = Instance();
    t.Report("classic_game", 1);
    t.Report("lines", lines);
    if (mostRowsAtOnce >= 4) t.Report("clear_four", 1);
    if (score >= SCORE_GOAL) t.Report("classic_score_50", 1);
    if (reached >= DIFFICULTY_GOAL) t.Report("classic_difficulty_10", 1);
}

void GameAchievements::LevelEnded(int world, bool complete, int lines, int mostRowsAtOnce) {
    GameAchievements& t = Instance();
    t.Report("lines", lines);
    if (mostRowsAtOnce >= 4) t.Report("clear_four", 1);
    if (!complete) return;
    t.Report("level_complete", 1);
    int levels = Corvale::Utils::GetNumLevels(world);
    bool all = levels > 0;
    // Stops at the first level below 3 stars; a world without levels never counts as complete. The
    // finished level's stars must be recorded before this call to be included.
    for (int l = 1; l <= levels && all; ++l) all = LevelController::GetNumStar(world, l) >= 3;
    if (all) t.Report("world_all_stars", 1);
}
