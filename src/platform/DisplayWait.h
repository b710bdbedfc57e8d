#pragma once

#include <SDL.h>

// The loop's sleep between frames, on the display's own connection: X sends the window's input
// and its window events down one socket, so a sleep until that socket has something to read (or
// the time is up) hears everything SDL would, with none of the work SDL's own wait does around
// it (it reads the display's queue and looks at the controllers' devices three or four times for
// each sleep, and sends itself a message through the display to wake once more for input that
// came while it slept).
class DisplayWait {
public:
    // Finds the connection of the display the window is on; without one (another window system)
    // the loop keeps SDL's own wait.
    void Attach(SDL_Window* window);
    bool Usable() const { return fd >= 0; }
    // Sleeps until the display has something to say or `ms` milliseconds have gone by; false when
    // the time ran out.
    bool Wait(int ms) const;

private:
    int fd = -1;
};
