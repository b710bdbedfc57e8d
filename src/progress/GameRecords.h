#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "progress/GameSummary.h"
#include "progress/Replay.h"

// The records of classic games kept beside the store in the data folder: the summaries of the
// last games played ("history.json"), the best games ("best.json") and the replays of the best
// games ("replay-<id>.json"). Each file is written whole and crash-safely, and each stands on its
// own: a damaged or hand-edited one is set aside as "<name>.bad" with a line on stderr, and only
// what it held is lost. The files are read when first needed after the store opened its folder;
// without a folder the records live in memory. A copy of the game that does not hold the data
// folder's lock (PrefStore::ReadOnly) reads the records but writes, moves and removes nothing there.
class GameRecords {
public:
    // Games kept in the history, and best games kept with their replays.
    static constexpr size_t MAX_HISTORY = 200;
    static constexpr size_t MAX_BEST = 10;
    // Games the chart shows.
    static constexpr size_t CHART_GAMES = 30;

    // The last games, oldest first.
    static const std::vector<GameSummary>& History();
    // The best games, best first (GameSummary::Better).
    static const std::vector<GameSummary>& Best();
    // The best games a player sees as records: without those whose replay no longer reaches
    // their score.
    static std::vector<GameSummary> Records();
    // Adds a finished game with its recording (none when too long to keep) and writes the files.
    // Returns the summary as kept, with its id.
    static GameSummary AddClassicGame(GameSummary game, std::optional<Replay> replay);
    // The replay of a best game; none with `problem` when it is not kept or its file is damaged.
    static std::optional<Replay> LoadReplay(int64_t id, std::string& problem);
    // Reads and checks the replay file of every best game not checked since the files were read:
    // one that cannot be played (damaged, of another version or other rules, the replay of another
    // game) is set aside with a line on stderr, and its game stays among the best without a replay
    // to watch. Whether a replay still reaches its score is known only once it is played.
    static void CheckReplays();
    // Marks a best game whose replay did not reach its score.
    static void MarkNotReproducing(int64_t id);

    // The top of the chart's scale for these scores: a round value at or above the highest, and
    // never 0, so bars of any scores fit and an empty chart still has a scale.
    static int ChartTop(const std::vector<int>& scores);
    // The scores of the last CHART_GAMES games, oldest first.
    static std::vector<int> ChartScores();

    static std::string ReplayFileName(int64_t id);
    // Forgets what was read (tests; the next use reads the folder again).
    static void Reset();
};
