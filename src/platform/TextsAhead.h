#pragma once

#include <sys/types.h>

#include <string>

// The texts of the game's screens made ahead for a window's size: the game's own program run in
// the background, at the lowest priority, as `--headless --make-texts` (see TextsTour) on a folder
// of its own, whose texts cache the window's then takes in. It goes with the game: it is stopped
// when the game quits first, and ends itself if the game dies.
class TextsAhead {
public:
    TextsAhead() = default;
    ~TextsAhead();
    TextsAhead(const TextsAhead&) = delete;
    TextsAhead& operator=(const TextsAhead&) = delete;

    // Starts the run for a window of `width` x `height` pixels, keeping its texts in `folder`;
    // false when it cannot be started here (no such program, or a system without processes).
    bool Start(const std::string& folder, int width, int height);
    // Whether a run was started and has not been stopped or seen to end.
    bool Running() const { return pid > 0; }
    // Whether the run has ended by itself now (its texts are then in the folder); once true it no
    // longer runs. False while it runs, or when none was started.
    bool Ended();
    // Ends the run at once, whatever it has made.
    void Stop();

private:
    pid_t pid = -1;
};
