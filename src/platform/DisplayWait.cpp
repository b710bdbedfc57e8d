/*
 * Sleeps in poll on the X11 connection and, once WatchDevices succeeds, on an inotify descriptor
 * as well. Attach supplies the connection; Wait drains device events and sets a flag that stays up
 * until DevicesChanged reads and clears it. Builds without X11 support never get a descriptor, and
 * their Wait returns false at once.
 */
#include "platform/DisplayWait.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#define BRICKWELL_DISPLAY_WAIT 1
#endif

DisplayWait::~DisplayWait() {
#ifdef BRICKWELL_DISPLAY_WAIT
    if (devices >= 0) ::close(devices);
#endif
}

void DisplayWait::Attach(SDL_Window* window) {
    fd = -1;
#ifdef BRICKWELL_DISPLAY_WAIT
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        fd = ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
}

bool DisplayWait::WatchDevices(const char* folder) {
#ifdef BRICKWELL_DISPLAY_WAIT
    if (devices >= 0) return true;
    struct stat there{};
    devicesUnheard = ::stat(folder, &there) == 0;
    if (!devicesUnheard) return false;
    devices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A node made, taken away, or given its owner and rights (a device becomes usable then).
    if (devices >= 0 && ::inotify_add_watch(devices, folder, IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVE) < 0) {
        ::close(devices);
        // Back to -1, so Wait polls only the display and a later call may try again.
        devices = -1;
    }
    devicesUnheard = devices < 0;
    return devices >= 0;
#else
    (void)folder;
    devicesUnheard = true;
    return false;
#endif
}

bool DisplayWait::DevicesChanged() {
    const bool changed = devicesChanged;
    devicesChanged = false;
    return changed;
}

bool DisplayWait::Wait(int ms) {
#ifdef BRICKWELL_DISPLAY_WAIT
    pollfd watched[2] = {{fd, POLLIN, 0}, {devices, POLLIN, 0}};
    // A signal ends the sleep as the display would: the caller looks at the queue either way.
    const int ready = ::poll(watched, devices >= 0 ? 2 : 1, ms < 0 ? -1 : ms);
    // With one entry polled, the second's revents keeps its initial 0. The queue is read until
    // empty, or the next poll would return immediately.
    if (ready > 0 && (watched[1].revents & POLLIN)) {
        alignas(inotify_event) char said[4096];
        while (::read(devices, said, sizeof said) > 0) {
        }
        devicesChanged = true;
    }
    // A failed poll gives -1 and so returns true; only a timeout's 0 gives false.
    return ready != 0;
#else
    (void)ms;
    (void)devices;
    return false;
#endif
}
