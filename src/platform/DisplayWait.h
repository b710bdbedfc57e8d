#pragma once

#include <SDL.h>

// The loop's sleep between frames, on the display's own connection: X sends the window's input
// and its window events down one socket, so a sleep until that socket has something to read (or
// the time is up) hears everything SDL would, with none of the work SDL's own wait does around
// it (it reads the display's queue and looks at the controllers' devices three or four times for
// each sleep, and sends itself a message through the display to wake once more for input that
// came while it slept). It also hears input devices come and go (a controller plugged in), which
// SDL finds only when it next looks at its queue.
class DisplayWait {
public:
    DisplayWait() = default;
    ~DisplayWait();
    DisplayWait(const DisplayWait&) = delete;
    DisplayWait& operator=(const DisplayWait&) = delete;

    // Finds the connection of the display the window is on; without one (another window system)
    // the loop keeps SDL's own wait.
    void Attach(SDL_Window* window);
    bool Usable() const { return fd >= 0; }
    // Watches the folder of the input devices' nodes, so that a wait ends when a device comes or
    // goes. False when it cannot be watched: without the folder there are no devices to come.
    bool WatchDevices(const char* folder = "/dev/input");
    // Whether devices can come without a wait hearing it (the folder is there but not watched).
    bool DevicesUnheard() const { return devicesUnheard; }
    // Whether a wait heard the devices change since the last call.
    bool DevicesChanged();
    // Sleeps until the display has something to say, a device came or went, or `ms` milliseconds
    // have gone by (forever when negative); false when the time ran out.
    bool Wait(int ms);

private:
    int fd = -1;
    int devices = -1;
    bool devicesUnheard = false, devicesChanged = false;
};
