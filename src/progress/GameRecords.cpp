#include "progress/GameRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/DurableFile.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* HISTORY_FILE = "history.json";
constexpr const char* BEST_FILE = "best.json";
constexpr const char* HISTORY_FORMAT = "brickwell-history";
constexpr const char* BEST_FORMAT = "brickwell-best";
constexpr int VERSION = 1;
// A records file larger than this is no file the game wrote; a replay may be larger.
constexpr uintmax_t MAX_LIST_BYTES = 1 << 20;
constexpr uintmax_t MAX_REPLAY_BYTES = 8 << 20;

struct State {
    bool loaded = false;
    std::string folder;
    std::vector<GameSummary> history;
    std::vector<GameSummary> best;
    int64_t lastId = 0;
    // Another copy of the game holds the data folder (the store's lock): the records are read
    // from there, kept in memory, and nothing in the folder is written, moved or removed.
    bool readOnly = false;
    // Best games whose replay file was read and found good since the files were read.
    std::set<int64_t> checked;
};

State& S() {
    static State s;
    return s;
}

fs::path PathOf(const std::string& name) { return fs::path(S().folder) / name; }

bool Writable() { return !S().folder.empty() && !S().readOnly; }

// The text of a records file; none when it is missing, and `problem` set when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path, uintmax_t limit, std::string& problem) {
    std::string text;
    switch (DurableFile::Read(path.string(), limit, text, problem)) {
        case DurableFile::ReadStatus::Ok:
            return text;
        case DurableFile::ReadStatus::Missing:
            problem.clear();
            return std::nullopt;
        default:
            return std::string();
    }
}

// Keeps a damaged file out of the way, under the next free "<name>.bad" name, for the player to look at.
void SetAside(const fs::path& path, const std::string& problem, const char* goesOn = "the game goes on without what it held") {
    if (S().readOnly) {
        Log::Warn("Records", path.string(), " ", problem, "; ", goesOn,
                  " (the file is left as it is for the other copy of the game using the folder)");
        return;
    }
    fs::path bad = path;
    bad += ".bad";
    std::error_code ec;
    for (int n = 1; fs::exists(bad, ec) && n < 100; ++n) {
        bad = path;
        bad += ".bad." + std::to_string(n);
    }
    fs::rename(path, bad, ec);
    Log::Warn("Records", path.string(), " ", problem, "; it is kept as ", bad.filename().string(), " and ", goesOn);
}

// Reads one list file: its games in file order, or none (a missing file is an empty list).
std::vector<GameSummary> ReadList(const char* name, const char* format) {
    fs::path path = PathOf(name);
    std::string problem;
    std::optional<std::string> text = ReadFile(path, MAX_LIST_BYTES, problem);
    if (!text) return {};
    std::vector<GameSummary> games;
    if (problem.empty()) {
        std::string why;
        Json j = JsonReader::Parse(*text, why);
        if (j.is_discarded() || !j.is_object()) problem = "is not a JSON object (damaged or cut short)";
        else if (!j.contains("format") || j["format"] != format) problem = std::string("is not a ") + format + " file";
        else if (!j.contains("version") || j["version"] != VERSION) problem = "was written by another version";
        else if (!j.contains("games") || !j["games"].is_array()) problem = "has no list of games";
        else
            for (const Json& g : j["games"]) {
                GameSummary s;
                std::string gameProblem;
                if (!GameSummary::FromJson(g, s, gameProblem)) {
                    problem = "holds a game that cannot be read (" + gameProblem + ")";
                    break;
                }
                games.push_back(s);
            }
    }
    if (!problem.empty()) {
        SetAside(path, problem);
        return {};
    }
    return games;
}

bool WriteList(const char* name, const char* format, const std::vector<GameSummary>& games) {
    if (!Writable()) return true;
    Json list = Json::array();
    for (const GameSummary& g : games) list.push_back(g.ToJson());
    Json root = {{"format", format}, {"version", VERSION}, {"games", list}};
    std::string error;
    if (DurableFile::Write(PathOf(name).string(), root.dump(1, ' ') + "\n", error)) return true;
    Log::Warn("Records", "cannot keep ", name, ", ", error);
    return false;
}

void Load() {
    State& s = S();
    const std::string& folder = PrefStore::Folder();
    if (s.loaded && s.folder == folder) return;
    s = State{};
    s.loaded = true;
    s.folder = folder;
    if (folder.empty()) return;
    s.readOnly = PrefStore::ReadOnly();
    if (s.readOnly)
        Log::Warn("Records", "another copy of the game is using ", folder,
                  "; the games played here are shown but not kept in it");
    s.history = ReadList(HISTORY_FILE, HISTORY_FORMAT);
    if (s.history.size() > GameRecords::MAX_HISTORY)
        s.history.erase(s.history.begin(), s.history.end() - std::ptrdiff_t(GameRecords::MAX_HISTORY));
    s.best = ReadList(BEST_FILE, BEST_FORMAT);
    std::stable_sort(s.best.begin(), s.best.end(), GameSummary::Better);
    if (s.best.size() > GameRecords::MAX_BEST) s.best.resize(GameRecords::MAX_BEST);
    for (const GameSummary& g : s.history) s.lastId = std::max(s.lastId, g.id);
    for (const GameSummary& g : s.best) s.lastId = std::max(s.lastId, g.id);
    // A best game whose replay file is gone keeps its place, without a replay to watch.
    for (GameSummary& g : s.best) {
        std::error_code ec;
        if (g.hasReplay && !fs::exists(PathOf(GameRecords::ReplayFileName(g.id)), ec)) g.hasReplay = false;
    }
}

}  // namespace

const std::vector<GameSummary>& GameRecords::History() {
    Load();
    return S().history;
}

const std::vector<GameSummary>& GameRecords::Best() {
    Load();
    return S().best;
}

std::vector<GameSummary> GameRecords::Records() {
    std::vector<GameSummary> out;
    for (const GameSummary& g : Best())
        if (g.reproduces) out.push_back(g);
    return out;
}

std::string GameRecords::ReplayFileName(int64_t id) { return "replay-" + std::to_string(id) + ".json"; }

GameSummary GameRecords::AddClassicGame(GameSummary game, std::optional<Replay> replay) {
    Load();
    State& s = S();
    game.id = ++s.lastId;
    game.hasReplay = false;
    game.reproduces = true;
    s.history.push_back(game);
    if (s.history.size() > MAX_HISTORY) s.history.erase(s.history.begin());
    WriteList(HISTORY_FILE, HISTORY_FORMAT, s.history);

    auto at = std::upper_bound(s.best.begin(), s.best.end(), game, GameSummary::Better);
    if (size_t(at - s.best.begin()) >= MAX_BEST) return game;
    if (replay && Writable()) {
        replay->outcome = game;
        replay->outcome.hasReplay = true;
        std::string error;
        if (DurableFile::Write(PathOf(ReplayFileName(game.id)).string(), replay->ToText(), error)) {
            game.hasReplay = true;
            s.checked.insert(game.id);
        } else {
            Log::Warn("Records", "the replay of this game is not kept, ", error);
        }
    }
    // Without a data folder of its own (a store kept in memory, or a folder another copy of the
    // game holds) no replay is kept: there is nowhere to play it from.
    s.best.insert(at, game);
    while (s.best.size() > MAX_BEST) {
        std::error_code ec;
        if (Writable()) fs::remove(PathOf(ReplayFileName(s.best.back().id)), ec);
        s.best.pop_back();
    }
    WriteList(BEST_FILE, BEST_FORMAT, s.best);
    return game;
}

namespace {

// Reads and checks the replay file of best game `g`. A file that cannot be played (damaged, of
// another version or other rules, or the replay of another game) is set aside; the game keeps its
// place among the best, without a replay to watch.
std::optional<Replay> ReadReplay(GameSummary& g, std::string& problem) {
    problem.clear();
    if (!g.hasReplay || S().folder.empty()) {
        problem = "no replay is kept of that game";
        return std::nullopt;
    }
    fs::path path = PathOf(GameRecords::ReplayFileName(g.id));
    std::optional<std::string> text = ReadFile(path, MAX_REPLAY_BYTES, problem);
    std::optional<Replay> replay;
    if (!text) problem = "its file is gone";
    else if (problem.empty()) replay = Replay::FromText(*text, problem);
    // The replay must be the one of this game: a file swapped or edited by hand is no record.
    if (replay && (replay->outcome.id != g.id || replay->outcome.score != g.score || replay->outcome.lines != g.lines)) {
        problem = "it is the replay of another game";
        replay.reset();
    }
    if (replay) {
        S().checked.insert(g.id);
        return replay;
    }
    const std::string game = "the game of " + std::to_string(g.score) + " points stays among the best games, without a replay to watch";
    if (text)
        SetAside(path, "cannot be played: " + problem, game.c_str());
    else
        Log::Warn("Records", path.string(), " is gone; ", game);
    g.hasReplay = false;
    S().checked.erase(g.id);
    return std::nullopt;
}

}  // namespace

std::optional<Replay> GameRecords::LoadReplay(int64_t id, std::string& problem) {
    problem.clear();
    Load();
    auto it = std::find_if(S().best.begin(), S().best.end(), [id](const GameSummary& g) { return g.id == id; });
    if (it == S().best.end()) {
        problem = "no replay is kept of that game";
        return std::nullopt;
    }
    const bool had = it->hasReplay;
    std::optional<Replay> replay = ReadReplay(*it, problem);
    if (!replay && had) WriteList(BEST_FILE, BEST_FORMAT, S().best);
    return replay;
}

void GameRecords::CheckReplays() {
    Load();
    bool lost = false;
    for (GameSummary& g : S().best) {
        if (!g.hasReplay || S().checked.contains(g.id)) continue;
        std::string problem;
        if (!ReadReplay(g, problem)) lost = true;
    }
    if (lost) WriteList(BEST_FILE, BEST_FORMAT, S().best);
}

void GameRecords::MarkNotReproducing(int64_t id) {
    Load();
    for (GameSummary& g : S().best)
        if (g.id == id && g.reproduces) {
            g.reproduces = false;
            WriteList(BEST_FILE, BEST_FORMAT, S().best);
        }
}

int GameRecords::ChartTop(const std::vector<int>& scores) {
    int64_t high = 0;
    for (int s : scores) high = std::max<int64_t>(high, s);
    // 1, 2 or 5 times a power of ten, from 10 up: the scale's lines fall on round numbers.
    for (int64_t step = 10; step <= 1'000'000'000; step *= 10)
        for (int64_t m : {1, 2, 5})
            if (high <= m * step) return int(m * step);
    return int(high);
}

std::vector<int> GameRecords::ChartScores() {
    const auto& h = History();
    std::vector<int> out;
    size_t from = h.size() > CHART_GAMES ? h.size() - CHART_GAMES : 0;
    for (size_t i = from; i < h.size(); ++i) out.push_back(h[i].score);
    return out;
}

void GameRecords::Reset() { S() = State{}; }
