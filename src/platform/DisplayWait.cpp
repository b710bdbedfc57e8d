#include "platform/DisplayWait.h"

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
#include <SDL_syswm.h>
#include <poll.h>
#define BRICKWELL_DISPLAY_WAIT 1
#endif

void DisplayWait::Attach(SDL_Window* window) {
    fd = -1;
#ifdef BRICKWELL_DISPLAY_WAIT
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        fd = ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
}

bool DisplayWait::Wait(int ms) const {
#ifdef BRICKWELL_DISPLAY_WAIT
    pollfd display{fd, POLLIN, 0};
    // A signal ends the sleep as the display would: the caller looks at the queue either way.
    return ::poll(&display, 1, ms) != 0;
#else
    (void)ms;
    return false;
#endif
}
