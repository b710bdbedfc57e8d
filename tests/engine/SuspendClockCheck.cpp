// The game's wall clock across a suspend of the machine. A suspend cannot be made on demand, so
// this program stands in for the system's clock_gettime: the boot clock, which keeps counting
// while the machine sleeps, jumps ahead as after a suspend, and the monotonic clock, which stops
// during one, does not. Its own program, since the stand-in serves every clock read in it.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "engine/Time.h"

namespace {
std::atomic<long> sleptSeconds{0};
}  // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec* ts) {
    if (syscall(SYS_clock_gettime, id, ts) != 0) return -1;
#ifdef CLOCK_BOOTTIME
    if (id == CLOCK_BOOTTIME) ts->tv_sec += sleptSeconds.load();
#endif
    return 0;
}

TEST(SuspendClock, TheWallClockCountsTheTimeTheMachineSlept) {
    const double before = Time::WallClock();
    sleptSeconds += 3600;  // an hour asleep
    const double after = Time::WallClock();
    EXPECT_NEAR(after - before, 3600, 1.0);
    // And it goes on from there, second for second.
    EXPECT_GE(Time::WallClock(), after);
    EXPECT_LT(Time::WallClock() - after, 1.0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
