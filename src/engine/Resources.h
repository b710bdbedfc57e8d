#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Text resources under the content folder, addressed by a path without extension
// ("World_1/level_3"), and the number of resources in a folder.
class Resources {
public:
    // Sets the content folder; by default the game looks beside its executable, in the installed
    // share folder and in the source tree.
    static void SetRoot(const std::string& folder);
    static const std::string& Root();
    // Finds the content folder for an executable at `exePath`; returns false when none is found.
    static bool FindRoot(const std::string& exePath);
    // The most any text resource may hold; a larger file is no resource of the game's.
    static constexpr uintmax_t MAX_TEXT_BYTES = 16u << 20;
    // The whole text of the resource, or nothing when there is none.
    static std::optional<std::string> LoadText(const std::string& path);
    // The same, reading at most `maxBytes`: a resource that is there but cannot be taken (larger,
    // not a regular file, unreadable) gives nothing, with `problem` saying why (empty otherwise).
    static std::optional<std::string> LoadText(const std::string& path, uintmax_t maxBytes, std::string& problem);
    // Number of resources (files) directly in a folder; 0 when there is no such folder.
    static int Count(const std::string& folder);
};
