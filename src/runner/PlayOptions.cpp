/*
 * Splits the command line in one pass into the bot, recording and frame-limit options and the
 * remaining arguments, going on after a bad value with a message in `error`, where a later message
 * replaces an earlier one.
 */
#include "runner/PlayOptions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

PlayOptions PlayOptions::Take(int argc, const char* const* argv) {
    PlayOptions o;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (i > 0 && std::strcmp(a, "--autoplay") == 0) {
            o.autoplay = true;
        } else if (i > 0 && std::strcmp(a, "--record") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') o.error = "--record needs a file name";
            else o.record = argv[++i];
        } else if (i > 0 && std::strncmp(a, "--record=", 9) == 0) {
            o.record = a + 9;
            if (o.record.empty()) o.error = "--record needs a file name";
        } else if (i > 0 && std::strcmp(a, "--quit-after-frames") == 0) {
            char* end = nullptr;
            // strtol leaves `end` at the first character it did not use, so "12x" stops at the x
            // and is refused, as is "0" for being below 1.
            long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || !end || *end || n < 1) o.error = "--quit-after-frames needs a number of frames, 1 or more";
            else o.quitAfterFrames = n;
            // The value is skipped even when it was bad, so that it does not land in `rest` as an
            // argument of its own.
            ++i;
        } else {
            // argv[0] lands here too, since the tests above ask for i > 0. The pointers are the
            // caller's, not copies of the text.
            o.rest.push_back(a);
        }
    }
    return o;
}

std::string PlayOptions::Usage() {
    return "  --autoplay          the bot plays classic games (in a window: any key or click takes over)\n"
           "  --record FILE       window: record the game as a script that --headless --script FILE\n"
           "                      plays back to the same end (the end is written to FILE.end.json)\n"
           "  --quit-after-frames N\n"
           "                      window: quit once N frames have run, the first of them shown (start-up timing)\n";
}

std::string PlayOptions::FirstFrameLine() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication: 5 s and 20 ns give 5000000020,
    // more than 32 bits hold.
    return "brickwell: first frame presented at monotonic " + std::to_string(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + " ns";
}
