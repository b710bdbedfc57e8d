/*
 * Validates level files and collects readable problems instead of stopping at the first bad file.
 * CheckContent walks the world folders and passes each well-named level to CheckFile, which reads
 * it for CheckText, which parses it for CheckJson, where the rules on keys and layout are applied.
 * Each problem carries a row, 0 meaning the whole file, and a flag telling whether the level can
 * still be played. Playable and Format then work on the resulting list.
 */
#include "progress/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>

#include "engine/DurableFile.h"
#include "engine/JsonReader.h"
#include "progress/Const.h"
#include "progress/Utils.h"

namespace fs = std::filesystem;

namespace {

const char* const KEY_BRICKS = "bricks";
const char* const KEY_TIME = "time";
const char* const KEY_DIFFICULTY = "difficulty";

// "World_<n>" gives n; anything else gives 0.
int WorldNumber(const std::string& name) {
    const std::string prefix = "World_";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit on n is tested before the next digit is added, so n stays near a million at
        // most and cannot overflow. "World_1234567" is refused at its seventh digit, when n is
        // 123456.
        if (name[i] < '0' || name[i] > '9' || n > 100000) return 0;
        n = n * 10 + (name[i] - '0');
    }
    // Numbers are written without leading zeros.
    return std::to_string(n) == name.substr(prefix.size()) ? n : 0;
}

// "level_<n>.json" gives n; anything else gives 0.
int LevelNumber(const std::string& name) {
    const std::string prefix = "level_", suffix = ".json";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most six digits reach std::stoi, so it can neither throw nor overflow.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    int n = std::stoi(digits);
    // Refuses leading zeros: "level_07.json" gives 7, which is written "7" and not "07", so the
    // result is 0.
    return std::to_string(n) == digits ? n : 0;
}

}  // namespace

bool LevelCheck::ReadWholeNumber(const Json& level, const char* key, int& value) {
    // Every failing path leaves value at 0, so a caller that ignores the result still has a
    // defined number.
    value = 0;
    if (!level.is_object()) return false;
    auto it = level.find(key);
    if (it == level.end()) return false;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned values are handled first because is_number_integer also accepts them, and a huge
    // one would not fit the int64_t used there.
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) return false;
        value = static_cast<int>(v);
        return true;
    }
    if (it->is_number_integer()) {
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        value = static_cast<int>(v);
        return true;
    }
    if (it->is_number_float()) {
        // 90.0 is a whole number written with a decimal point.
        double v = it->get<double>();
        // The range is tested before the cast, since converting a double outside int's range is
        // undefined. 90.0 passes and gives 90; 90.5 differs from its floor and is refused.
        if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > hi) return false;
        value = static_cast<int>(v);
        return true;
    }
    return false;
}

// Gathers as many problems as it can in one pass. It returns early only where later checks would
// have nothing to work on, such as a missing or non-text layout, or where the layout is already
// rejected as a whole.
std::vector<LevelCheck::Problem> LevelCheck::CheckJson(const std::string& file, const Json& level) {
    std::vector<Problem> problems;
    auto add = [&](int row, std::string reason, bool unplayable) {
        problems.push_back({file, row, std::move(reason), unplayable});
    };
    if (!level.is_object()) {
        add(0, "not a JSON object", true);
        return problems;
    }

    // Problems with these two keys are reported but do not make the level unplayable.
    for (const char* key : {KEY_TIME, KEY_DIFFICULTY}) {
        int value = 0;
        if (!level.contains(key))
            add(0, std::string("missing key \"") + key + "\"", false);
        else if (!ReadWholeNumber(level, key, value))
            add(0, std::string("\"") + key + "\" is not a whole number", false);
        else if (std::string_view(key) == KEY_TIME && value <= 0)
            add(0, "\"time\" is " + std::to_string(value) + ", it must be above 0", false);
        else if (std::string_view(key) == KEY_DIFFICULTY && (value < MIN_DIFFICULTY || value > MAX_DIFFICULTY))
            add(0,
                "\"difficulty\" is " + std::to_string(value) + ", it must be from " + std::to_string(MIN_DIFFICULTY) +
                    " to " + std::to_string(MAX_DIFFICULTY),
                false);
    }

    auto bricks = level.find(KEY_BRICKS);
    if (bricks == level.end()) {
        add(0, "missing key \"bricks\"", true);
        return problems;
    }
    if (!bricks->is_string()) {
        add(0, "\"bricks\" is not a text", true);
        return problems;
    }

    std::vector<std::string> rows = Corvale::Utils::SplitRows(bricks->get<std::string>());
    // Too many rows end the check here, so an oversized layout does not add a further problem for
    // each of its rows.
    if (rows.size() > size_t(MAX_ROWS)) {
        add(0, "layout has " + std::to_string(rows.size()) + " rows, more than " + std::to_string(MAX_ROWS), true);
        return problems;
    }
    int cells = 0;
    std::vector<int> emptyRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are numbered from 1 in reports, because 0 stands for the file as a whole.
        int row = static_cast<int>(i) + 1;
        std::vector<std::string> tokens = Corvale::Utils::SplitTokens(rows[i]);
        // Only a token that is exactly "x" counts as a cell; any other token takes up a column
        // without filling it.
        int rowCells = static_cast<int>(std::count(tokens.begin(), tokens.end(), "x"));
        cells += rowCells;
        // The width is tested first, so a row that is too wide gets that one problem even when it
        // holds no cell. A full row is only a warning, while the other two cases make the level
        // unplayable.
        if (tokens.size() > MAX_TOKENS)
            add(row,
                std::to_string(tokens.size()) + " tokens, more than the " + std::to_string(MAX_TOKENS) +
                    " columns of the well",
                true);
        else if (rowCells == MAX_TOKENS)
            add(row, "row is already full", false);
        else if (rowCells == 0)
            emptyRows.push_back(row);
    }
    // A layout without cells gets this one problem instead of a second one about its empty rows.
    if (cells == 0) {
        add(0, "layout has no cell", true);
        return problems;
    }
    // A row without a cell breaks the lift: a clear takes the layout's top down past it, and the
    // board would rise by more rows than were cleared, into the next piece.
    if (!emptyRows.empty()) {
        // Empty rows share one problem placed at the first of them: rows 2, 5 and 6 are reported
        // at row 2 with "nor have 2 more rows below it".
        size_t more = emptyRows.size() - 1;
        add(emptyRows[0],
            more == 0 ? "row has no cell"
                      : "row has no cell (nor have " + std::to_string(more) + " more rows below it)",
            true);
    }
    return problems;
}

std::vector<LevelCheck::Problem> LevelCheck::CheckText(const std::string& file, const std::string& text) {
    // The size is tested again here because text can be passed in directly, without the limit
    // CheckFile gives to the read.
    if (text.size() > MAX_FILE_BYTES)
        return {{file, 0,
                 "is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(MAX_FILE_BYTES) +
                     " a level file may hold",
                 true}};
    std::string problem;
    Json level = JsonReader::Parse(text, problem);
    if (level.is_discarded()) return {{file, 0, "not a JSON object (the text " + problem + ")", true}};
    return CheckJson(file, level);
}

std::vector<LevelCheck::Problem> LevelCheck::CheckFile(const std::string& path) {
    std::string text, problem;
    // A file that cannot be read becomes an unplayable problem under its path, so the caller
    // handles it like a faulty level.
    switch (DurableFile::Read(path, MAX_FILE_BYTES, text, problem)) {
        case DurableFile::ReadStatus::Ok:
            return CheckText(path, text);
        case DurableFile::ReadStatus::TooLarge:
            return {{path, 0, problem + " for a level file", true}};
        default:
            return {{path, 0, "cannot be read: it " + problem, true}};
    }
}

std::vector<LevelCheck::Problem> LevelCheck::CheckContent(const std::string& contentDir) {
    std::vector<Problem> problems;
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) return {{contentDir, 0, "is not a folder", true}};

    // Directory order is unspecified, so the map sorts worlds by number and keeps the report in a
    // stable order. Folders whose names give 0 are skipped without a problem.
    std::map<int, fs::path> worlds;
    for (auto& entry : fs::directory_iterator(contentDir, ec))
        if (entry.is_directory(ec))
            if (int w = WorldNumber(entry.path().filename().string())) worlds[w] = entry.path();
    for (int w = 1; w <= Const::NUM_WORLD; ++w)
        if (!worlds.count(w)) problems.push_back({(fs::path(contentDir) / ("World_" + std::to_string(w))).string(), 0,
                                                  "world folder is missing", true});

    // Goes through the folders found, so a world numbered above NUM_WORLD is checked too.
    for (auto& [w, folder] : worlds) {
        std::map<int, fs::path> levels;
        int files = 0;
        // A folder that cannot be opened gives no entries here and is then reported as holding no
        // level.
        for (auto& entry : fs::directory_iterator(folder, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            // Counted before the name is checked, so misnamed files raise the expected number of
            // levels. With level_1.json and notes.txt, files is 2: notes.txt is reported, and so
            // is a missing level_2.json.
            ++files;
            int l = LevelNumber(entry.path().filename().string());
            if (l == 0)
                problems.push_back({entry.path().string(), 0,
                                    "not a level file name: a world folder holds only level_<n>.json", true});
            else
                levels[l] = entry.path();
        }
        if (files == 0) problems.push_back({folder.string(), 0, "world folder holds no level", true});
        // The game counts the files of a folder and plays level_1 up to that count.
        for (int l = 1; l <= files; ++l)
            if (!levels.count(l))
                problems.push_back({(folder / ("level_" + std::to_string(l) + ".json")).string(), 0,
                                    "is missing: levels must run from level_1 to level_" + std::to_string(files) +
                                        " without a gap",
                                    true});
        // Levels beyond a gap are still checked: with only level_1 and level_3 present, level_2 is
        // reported missing and level_3 is read as well.
        for (auto& [l, path] : levels) {
            auto found = CheckFile(path.string());
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    return problems;
}

// One unplayable problem is enough to fail; an empty list, or one of mere warnings, passes.
bool LevelCheck::Playable(const std::vector<Problem>& problems) {
    return std::none_of(problems.begin(), problems.end(), [](const Problem& p) { return p.unplayable; });
}

std::string LevelCheck::Format(const Problem& problem) {
    std::string line = problem.file + ": ";
    // The row is named only when there is one, as in "level_4.json: row 3: row is already full".
    if (problem.row > 0) line += "row " + std::to_string(problem.row) + ": ";
    return line + problem.reason;
}
