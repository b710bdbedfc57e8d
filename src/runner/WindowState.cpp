#include "runner/WindowState.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Json.h"
#include "runner/CommandLine.h"

namespace fs = std::filesystem;

namespace {

// Window coordinates further off than this are not a place any display has.
constexpr int MAX_COORDINATE = 1 << 16;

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
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json json = Json::parse(text.str(), nullptr, false);
    WindowState state;
    if (!in || json.is_discarded() || !json.is_object() ||
        !ReadInt(json, "x", -MAX_COORDINATE, MAX_COORDINATE, state.x) ||
        !ReadInt(json, "y", -MAX_COORDINATE, MAX_COORDINATE, state.y) ||
        !ReadInt(json, "width", CommandLine::MIN_SIDE, CommandLine::MAX_SIDE, state.width) ||
        !ReadInt(json, "height", CommandLine::MIN_SIDE, CommandLine::MAX_SIDE, state.height)) {
        problem = path.string() + " does not hold a window place and size";
        return std::nullopt;
    }
    return state;
}

bool WindowState::Save(const std::string& folder, std::string& problem) const {
    if (folder.empty()) {
        problem = "there is no data folder";
        return false;
    }
    fs::path path = fs::path(folder) / FILE_NAME;
    fs::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}}.dump() << '\n';
        out.flush();
        if (!out) {
            problem = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        problem = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}
