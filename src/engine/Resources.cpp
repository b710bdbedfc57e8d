/*
 * Turns a short resource path into the text of a file under one shared root folder, and counts the
 * files in a folder there. FindRoot and SetRoot change that root, and later lookups start from it.
 * The logging LoadText hands its work to the one with a limit and warns only when a problem is
 * reported, so a resource that is simply absent passes in silence.
 */
#include "engine/Resources.h"

#include <filesystem>

#include "engine/DurableFile.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
std::string root = BRICKWELL_SOURCE_DIR "/content";
// Extensions tried, in order, for a path given without one.
const char* const TEXT_EXTENSIONS[] = {".json", ".txt", ""};
}  // namespace

void Resources::SetRoot(const std::string& folder) { root = folder; }
const std::string& Resources::Root() { return root; }

bool Resources::FindRoot(const std::string& exePath) {
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(exePath), ec);
    fs::path dir = exe.parent_path();
    // The first of these that is a folder wins: for /opt/x/bin/game that is /opt/x/bin/content,
    // then one under /opt/x/share. When none exists the root stays as it was.
    const fs::path candidates[] = {
        dir / "content",
        dir.parent_path() / "share" / "brickwell" / "content",
        fs::path(BRICKWELL_SOURCE_DIR) / "content",
    };
    for (auto& c : candidates) {
        if (fs::is_directory(c, ec)) {
            root = c.string();
            return true;
        }
    }
    return false;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    std::string problem;
    std::optional<std::string> text = LoadText(path, MAX_TEXT_BYTES, problem);
    if (!problem.empty()) Log::Warn("Resources", path, " ", problem);
    return text;
}

std::optional<std::string> Resources::LoadText(const std::string& path, uintmax_t maxBytes, std::string& problem) {
    problem.clear();
    // Resource paths stay inside the content folder.
    if (path.empty() || path.find("..") != std::string::npos || path[0] == '/') return std::nullopt;
    // The empty last entry lets a path that already carries its extension match as written.
    for (const char* ext : TEXT_EXTENSIONS) {
        fs::path p = fs::path(root) / (path + ext);
        std::error_code ec;
        if (!fs::exists(p, ec) || fs::is_directory(p, ec)) continue;
        std::string text;
        switch (DurableFile::Read(p.string(), maxBytes, text, problem)) {
            case DurableFile::ReadStatus::Ok:
                return text;
            case DurableFile::ReadStatus::Missing:
                problem.clear();
                continue;
            // A file that exists but cannot be taken ends the search with its problem kept; no
            // later extension is tried instead.
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

int Resources::Count(const std::string& folder) {
    if (folder.find("..") != std::string::npos) return 0;
    std::error_code ec;
    fs::path p = fs::path(root) / folder;
    if (!fs::is_directory(p, ec)) return 0;
    int n = 0;
    for (auto& entry : fs::directory_iterator(p, ec))
        if (entry.is_regular_file(ec)) ++n;
    return n;
}
