#include "platform/DisplayWait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A resting loop sleeps on the display's connection alone, so it must hear a controller plugged
// in itself: a node made in the devices' folder ends the wait, and is said once.
TEST(DisplayWaitTest, ADeviceComingOrGoingEndsTheWait) {
    const fs::path folder = fs::temp_directory_path() / ("brickwell-devices-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    DisplayWait wait;
    if (!wait.WatchDevices(folder.c_str())) GTEST_SKIP() << "no display wait on this system";
    EXPECT_FALSE(wait.DevicesUnheard());
    EXPECT_FALSE(wait.Wait(0)) << "nothing yet";
    EXPECT_FALSE(wait.DevicesChanged());
    for (const char* change : {"plugged", "unplugged"}) {
        SCOPED_TRACE(change);
        if (std::string(change) == "plugged") std::ofstream(folder / "event7") << "";
        else fs::remove(folder / "event7");
        // Ten seconds unless the change ends it at once.
        EXPECT_TRUE(wait.Wait(10000));
        EXPECT_TRUE(wait.DevicesChanged());
        EXPECT_FALSE(wait.DevicesChanged()) << "said once";
        EXPECT_FALSE(wait.Wait(0)) << "all of it read";
    }
    fs::remove_all(folder);

    // Without the folder there is nothing to hear, and no device can come unheard.
    DisplayWait none;
    EXPECT_FALSE(none.WatchDevices((folder / "missing").c_str()));
    EXPECT_FALSE(none.DevicesUnheard());
}

}  // namespace
