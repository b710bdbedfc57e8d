#pragma once

class CommandLine;
class PlayOptions;

// The game in a window: the data folder and the picture cache, the window at its last place, the
// sound device, the bot and the recorder when asked for, and the window's place kept at the end.
class WindowRun {
public:
    // Plays until the window closes; the program's exit status (non-zero when no window opens).
    static int Run(const CommandLine& options, const PlayOptions& play);
};
