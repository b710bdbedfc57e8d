#include "engine/Time.h"

#include <chrono>
#include <ctime>

namespace {

// Local time in seconds since 1970, read once at start-up and then advanced by a monotonic
// clock, so a clock or time-zone change during a run never makes the game jump or stall.
double SteadyLocalClock() {
    using namespace std::chrono;
    static const auto startSteady = steady_clock::now();
    static const double startLocal = [] {
        auto now = system_clock::now();
        std::time_t t = system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&t, &local);
        double utc = duration<double>(now.time_since_epoch()).count();
        return utc + double(local.tm_gmtoff);
    }();
    return startLocal + duration<double>(steady_clock::now() - startSteady).count();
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
