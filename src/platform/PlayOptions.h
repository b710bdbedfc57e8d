#pragma once

#include <string>
#include <vector>

// The command-line options of the bot and of recording, taken out of the command line before the
// rest is read: --autoplay lets the bot play (a demo in a window; any key or click takes over),
// --record FILE records the game played in the window as a replay script.
class PlayOptions {
public:
    bool autoplay = false;
    std::string record;
    std::string error;
    // What is left of the command line, for CommandLine::Parse.
    std::vector<const char*> rest;

    static PlayOptions Take(int argc, const char* const* argv);
    // The lines --help adds for these options.
    static std::string Usage();
};
