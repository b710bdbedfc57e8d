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
    // --quit-after-frames N: the window run ends once N frames have been presented, and says on
    // stderr when the first one was (for timing the start-up from outside); 0 runs on.
    long quitAfterFrames = 0;
    std::string error;
    // What is left of the command line, for CommandLine::Parse.
    std::vector<const char*> rest;

    static PlayOptions Take(int argc, const char* const* argv);
    // The lines --help adds for these options.
    static std::string Usage();
    // The line the window run prints when its first frame has been presented: the monotonic
    // clock (CLOCK_MONOTONIC) in nanoseconds, so that a program that started it can subtract.
    static std::string FirstFrameLine();
};
