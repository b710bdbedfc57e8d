#include <gtest/gtest.h>

#include <cstdlib>

// Every test runs without a screen or a sound card: the platform layer picks SDL's dummy
// drivers when these are set before it starts.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
