#include "progress/Utils.h"

#include <algorithm>
#include <optional>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "progress/Const.h"
#include "progress/LevelCheck.h"
#include "progress/LevelController.h"
#include "progress/PrefKeys.h"

namespace Corvale {

namespace {

// Every missing or unplayable level falls back to this one.
const char* const FALLBACK_LEVEL = "World_1/level_1";

// Played only when the fallback level itself is missing or broken: two rows with a gap to fill.
const char* const BUILT_IN_LEVEL = R"({"bricks": "x x x x o o x x x x. x x x o o o o x x x", "time": 120, "difficulty": 1})";

const char* const WHITE_SPACE = " \t\n\r\f\v";

std::string Strip(const std::string& text) {
    size_t first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(WHITE_SPACE);
    return text.substr(first, last - first + 1);
}

// The difficulty a level is played at: its own, within the range a level may have; 0 when it has
// none that is a whole number.
int DifficultyOf(const Json& level) {
    int difficulty = 0;
    if (!LevelCheck::ReadWholeNumber(level, "difficulty", difficulty)) return 0;
    return std::clamp(difficulty, LevelCheck::MIN_DIFFICULTY, LevelCheck::MAX_DIFFICULTY);
}

int LevelDifficulty(const std::string& text) {
    std::string problem;
    return DifficultyOf(JsonReader::Parse(text, problem));
}

// A level without a time above 0 is played as it is (its clock runs out at once), and one without
// a difficulty in range is played at the nearest one (missing or not a number: 0, the slowest),
// which is rarely what its author meant: say so the first time the file is loaded, not at every
// replay (a file that changes is new again).
void WarnAboutTheClock(const std::string& path, const std::string& text,
                       const std::vector<LevelCheck::Problem>& problems) {
    static std::set<std::pair<std::string, size_t>> said;
    bool first = true;
    for (const auto& problem : problems) {
        const bool clock = problem.reason.find("\"time\"") != std::string::npos;
        const bool speed = problem.reason.find("\"difficulty\"") != std::string::npos;
        if (!clock && !speed) continue;
        if (first && !said.insert({Resources::Root() + "/" + path, std::hash<std::string>{}(text)}).second) return;
        first = false;
        if (clock)
            Log::Warn("Levels", "Level file ", LevelCheck::Format(problem),
                      "; playing it anyway, with no time on its clock.");
        else
            Log::Warn("Levels", "Level file ", LevelCheck::Format(problem), "; playing it at difficulty ",
                      LevelDifficulty(text), ".");
    }
}

// The level at `path` when it exists and the game can play it; otherwise nothing, with the reason
// on stderr.
std::optional<Json> ReadPlayableLevel(const std::string& path) {
    std::string problem;
    std::optional<std::string> text = Resources::LoadText(path, LevelCheck::MAX_FILE_BYTES, problem);
    if (!text) {
        if (problem.empty())
            Log::Warn("Levels", "Level file ", path, " not found.");
        else
            Log::Warn("Levels", "Level file ", path, ": ", problem, " for a level file.");
        return std::nullopt;
    }
    Json level = JsonReader::Parse(*text, problem);
    std::vector<LevelCheck::Problem> problems = level.is_discarded() ? LevelCheck::CheckText(path, *text)
                                                                      : LevelCheck::CheckJson(path, level);
    if (LevelCheck::Playable(problems)) {
        WarnAboutTheClock(path, *text, problems);
        return level;
    }
    for (const auto& found : problems)
        if (found.unplayable) Log::Warn("Levels", "Level file ", LevelCheck::Format(found), ".");
    return std::nullopt;
}

// The level with "bricks" as a text and "time" and "difficulty" as ints, as the game reads them.
Json Normalized(Json level) {
    int time = 0;
    LevelCheck::ReadWholeNumber(level, "time", time);
    const int difficulty = DifficultyOf(level);
    level["time"] = time;
    level["difficulty"] = difficulty;
    return level;
}

}  // namespace

Json Utils::LoadLevelJson(int world, int level) {
    std::string path = "World_" + std::to_string(world) + "/level_" + std::to_string(level);
    std::optional<Json> found = ReadPlayableLevel(path);
    if (!found && path != FALLBACK_LEVEL) {
        Log::Warn("Levels", "Playing ", FALLBACK_LEVEL, " in place of ", path, ".");
        found = ReadPlayableLevel(FALLBACK_LEVEL);
    }
    if (!found) {
        Log::Warn("Levels", "Playing the built-in level in place of ", FALLBACK_LEVEL, ".");
        found = Json::parse(BUILT_IN_LEVEL);
    }
    return Normalized(std::move(*found));
}

std::vector<std::string> Utils::SplitRows(const std::string& bricks) {
    std::string text = Strip(bricks);
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1)
        rows.push_back(text.substr(start, dot - start));
    rows.push_back(text.substr(start));
    return rows;
}

std::vector<std::string> Utils::SplitTokens(const std::string& row) {
    std::istringstream in(row);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) tokens.push_back(token);
    return tokens;
}

std::vector<Vector2> Utils::GetPositions(const std::vector<std::string>& rows) {
    std::vector<Vector2> positions;
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        std::vector<std::string> tokens = SplitTokens(rows[i]);
        for (int j = 0; j < static_cast<int>(tokens.size()); ++j)
            if (tokens[j] == "x") positions.emplace_back(static_cast<float>(j), static_cast<float>(n - 1 - i));
    }
    return positions;
}

int Utils::GetNumLevels(int world) { return Resources::Count("World_" + std::to_string(world)); }

int Utils::GetTotalLevels() {
    int total = 0;
    for (int w = 1; w <= Const::NUM_WORLD; ++w) total += GetNumLevels(w);
    return total;
}

int Utils::GetDifficulty() { return PrefStore::GetInt(PrefKeys::DIFFICULTY_INDEX, 1); }

void Utils::SetDifficulty(int value) { PrefStore::SetInt(PrefKeys::DIFFICULTY_INDEX, value); }

int Utils::GetHighScore() { return PrefStore::GetInt(PrefKeys::HIGH_SCORE, 0); }

void Utils::SetHighScore(int value) { PrefStore::SetInt(PrefKeys::HIGH_SCORE, value); }

int Utils::GetHighLine() { return PrefStore::GetInt(PrefKeys::HIGH_LINE, 0); }

void Utils::SetHighLine(int value) { PrefStore::SetInt(PrefKeys::HIGH_LINE, value); }

int Utils::GetGameMode() { return PrefStore::GetInt(PrefKeys::GAME_MODE, 0); }

void Utils::SetGameMode(int value) { PrefStore::SetInt(PrefKeys::GAME_MODE, value); }

int Utils::CalculateTotalStar() {
    const int unlockedWorld = LevelController::GetUnlockWorld();
    int total = 0;
    for (int w = 1; w <= unlockedWorld && w <= Const::NUM_WORLD; ++w) {
        const int unlockedLevel = LevelController::GetUnlockLevel(w);
        // The level count is asked again for every level, as the folder may change under us.
        for (int l = 1; l <= unlockedLevel && l <= GetNumLevels(w); ++l) total += LevelController::GetNumStar(w, l);
    }
    return total;
}

}  // namespace Corvale
