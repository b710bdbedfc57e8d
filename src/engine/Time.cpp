#include "engine/Time.h"

#include <time.h>

#include <chrono>
#include <ctime>

namespace {

// Seconds of a clock that only ever moves forward and keeps counting while the machine sleeps:
// Linux's boot clock (CLOCK_BOOTTIME) where it exists, so that after a suspend the game's clock
// and the action timers are at the real time again; the monotonic clock, which stops during a
// suspend, elsewhere (or where the boot clock cannot be read, as in a browser).
double ElapsedSeconds() {
#ifdef CLOCK_BOOTTIME
    static const bool hasBootClock = [] {
        timespec probe{};
        return clock_gettime(CLOCK_BOOTTIME, &probe) == 0;
    }();
    if (hasBootClock) {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
#endif
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Local time in seconds since 1970, read once at start-up and then advanced by the clock above,
// so a clock or time-zone change during a run never makes the game jump or stall.
double SteadyLocalClock() {
    using namespace std::chrono;
    static const double startElapsed = ElapsedSeconds();
    static const double startLocal = [] {
        auto now = system_clock::now();
        std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        double utc = duration<double>(now.time_since_epoch()).count();
        return utc + double(local.tm_gmtoff);
    }();
    return startLocal + (ElapsedSeconds() - startElapsed);
}

std::function<double()>& Source() {
    static std::function<double()> source = SteadyLocalClock;
    return source;
}

}  // namespace

double Time::WallClock() { return Source()(); }

void Time::SetWallClock(std::function<double()> source) {
    Source() = source ? std::move(source) : std::function<double()>(SteadyLocalClock);
}

std::function<double()> Time::GetWallClock() { return Source(); }

void Time::Reset() {
    time = unscaledTime = 0;
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    frameCount = 0;
}
