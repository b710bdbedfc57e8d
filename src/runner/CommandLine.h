#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The options Brickwell starts with, read from its command line. Parsing never exits: the caller
// looks at `error`, `help` and `version` and decides.
class CommandLine {
public:
    // Largest window or surface side accepted by --window, in pixels.
    static constexpr int MAX_SIDE = 8192;
    static constexpr int MIN_SIDE = 16;

    bool help = false;
    bool version = false;
    bool headless = false;
    bool interactive = false;
    // Set by --make-texts: a headless tour of the game's screens that only draws their texts into
    // the data folder's texts cache (the window starts it in the background, see TextsAhead).
    bool makeTexts = false;
    // Set by --list; `listFrame` is the frame to list at, 0 for the last frame of the run.
    bool list = false;
    int listFrame = 0;
    std::optional<uint64_t> seed;
    std::string script;
    // Set by --replay: a recorded game to play (in the window, or headless to its end).
    std::string replay;
    int windowWidth = 540;
    int windowHeight = 960;
    // Whether --window set the size (otherwise the window opens as it was last time).
    bool windowGiven = false;
    bool fullscreen = false;
    // Set by --data-dir: the folder of the store instead of the per-user one.
    std::string dataDir;
    // What was wrong with the command line; empty when it parsed.
    std::string error;

    static CommandLine Parse(int argc, const char* const* argv);
    // The text --help prints.
    static std::string Usage();
};
