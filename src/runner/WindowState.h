#pragma once

#include <optional>
#include <string>

// Where the window was and how big, kept in "window.json" in the data folder so the next start
// opens it the same way. It is a comfort, not a record: a missing or unreadable file just means
// the default window.
struct WindowState {
    static constexpr const char* FILE_NAME = "window.json";

    int x = 0, y = 0;
    int width = 0, height = 0;

    // The state kept in a folder; nothing (and `problem` set when the file is there but unusable).
    static std::optional<WindowState> Load(const std::string& folder, std::string& problem);
    // Writes the state into a folder (through a temporary file, so a crash leaves the old one).
    bool Save(const std::string& folder, std::string& problem) const;
};
