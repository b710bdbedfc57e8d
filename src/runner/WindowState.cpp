/*
 * Keeps the window's place and size as one line of JSON in the data folder and reads it back at
 * the next start. Loading hands out a state only when all four numbers are present and in range,
 * so a caller gets a whole place or none. Saving writes the members as they stand; the ranges are
 * checked on the way in.
 */
#include "runner/WindowState.h"

#include <filesystem>

#include "engine/DurableFile.h"
#include "engine/Json.h"
#include "engine/JsonReader.h"
#include "runner/CommandLine.h"

namespace fs = std::filesystem;

namespace {

// A window's place is a line of text; anything much larger is not one.
constexpr uintmax_t MAX_FILE_SIZE = 4096;

// Window coordinates further off than this are not a place any display has.
constexpr int MAX_COORDINATE = 1 << 16;

// Compares as a long long before narrowing, so 5000000000 is refused instead of being cut down to
// an int that might pass. 800.0 is refused too, as it is stored as a float. `out` changes only on
// success.
bool ReadInt(const Json& json, const char* key, int low, int high, int& out) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return false;
    auto value = it->get<long long>();
    if (value < low || value > high) return false;
    out = int(value);
    return true;
}

}  // namespace

std::optional<WindowState> WindowState::Load(const std::string& folder, std::string& problem) {
    if (folder.empty()) return std::nullopt;
    fs::path path = fs::path(folder) / FILE_NAME;
    std::string text, readProblem;
    const DurableFile::ReadStatus read = DurableFile::Read(path.string(), MAX_FILE_SIZE, text, readProblem);
    if (read == DurableFile::ReadStatus::Missing) return std::nullopt;
    // A failed read becomes a discarded value, so the one check below catches it together with
    // text that does not parse.
    Json json = read == DurableFile::ReadStatus::Ok ? JsonReader::Parse(text, readProblem) : Json(Json::value_t::discarded);
    WindowState state;
    if (json.is_discarded() || !json.is_object() ||
        !ReadInt(json, "x", -MAX_COORDINATE, MAX_COORDINATE, state.x) ||
        !ReadInt(json, "y", -MAX_COORDINATE, MAX_COORDINATE, state.y) ||
        !ReadInt(json, "width", CommandLine::MIN_SIDE, CommandLine::MAX_SIDE, state.width) ||
        !ReadInt(json, "height", CommandLine::MIN_SIDE, CommandLine::MAX_SIDE, state.height)) {
        problem = path.string() + " " + (read == DurableFile::ReadStatus::Ok ? "does not hold a window place and size" : readProblem);
        return std::nullopt;
    }
    return state;
}

bool WindowState::Save(const std::string& folder, std::string& problem) const {
    if (folder.empty()) {
        problem = "there is no data folder";
        return false;
    }
    const fs::path path = fs::path(folder) / FILE_NAME;
    const std::string text = Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}}.dump() + '\n';
    std::string error;
    if (!DurableFile::Write(path.string(), text, error)) {
        problem = error;
        return false;
    }
    return true;
}
