#pragma once

#include <optional>
#include <string>
#include <vector>

#include "progress/Achievements.h"

// The game's own achievements: the tracker loaded with the list in content/achievements.json,
// which counts what the game reports when a game or a level ends. An event's type is the
// achievement type itself ("lines", "clear_four", ...).
class GameAchievements : public Achievements {
public:
    static constexpr const char* FILE_PATH = "achievements";
    // Difficulty and score that the two classic achievements ask for.
    static constexpr int DIFFICULTY_GOAL = 10;
    static constexpr int SCORE_GOAL = 50;

    // The tracker with the progress the store holds now.
    static GameAchievements& Instance();

    std::optional<std::string> BuildType(const std::string& type, const std::string& additionalParam) override;
    std::optional<std::vector<Corvale::Achievement>> GetMatchAchievement(const std::optional<std::string>& strType) override;

    // A classic game has ended: its rows, its best single clear, score and difficulty reached.
    static void ClassicGameEnded(int score, int lines, int mostRowsAtOnce, int reached);
    // A challenge level has ended, completed or not (the stars of a completed one already written).
    static void LevelEnded(int world, bool complete, int lines, int mostRowsAtOnce);

private:
    // Reports an event; a newly unlocked achievement is announced with a toast.
    void Report(const std::string& type, int step);
};
