// Brickwell: reads the command line, then runs the game in a window or headless.
#include <iostream>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Log.h"
#include "engine/Resources.h"
#include "platform/SystemFolders.h"
#include "runner/CommandLine.h"
#ifndef __EMSCRIPTEN__
#include "runner/HeadlessRunner.h"
#endif
#include "runner/PlayOptions.h"
#include "runner/WindowRun.h"
#include "scenes/GameSetup.h"

namespace {

// The folder the program runs from, for finding the content beside it.
std::string ExecutablePath(const char* argv0) {
    const std::string base = SystemFolders::ProgramFolder();
    if (base.empty()) return argv0 ? argv0 : "brickwell";
    return base + "brickwell";
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Every thread allocates from the one heap. Left to itself the C library gives each thread that
    // allocates at the same time as another a heap of its own, and keeps what is freed in each: the
    // pictures painted and the screen built beside the window's opening left a second heap with
    // 0.4-1.5 MiB of freed memory resident for the rest of the game (which thread got which heap
    // changed from start to start). The threads besides the game's own allocate little once started.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The bot's and the recorder's options are taken out first; the rest is the usual command line.
    PlayOptions play = PlayOptions::Take(argc, argv);
    CommandLine options = CommandLine::Parse(int(play.rest.size()), play.rest.data());
    if (options.error.empty() && !play.error.empty()) options.error = play.error;
    if (options.error.empty() && options.headless && (!play.record.empty() || play.quitAfterFrames > 0))
        options.error = "--record and --quit-after-frames need a window: leave out --headless";
    if (!options.error.empty()) {
        Log::Warn("brickwell", options.error);
        std::cerr << CommandLine::Usage() << PlayOptions::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << CommandLine::Usage() << PlayOptions::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << "brickwell " << BRICKWELL_VERSION << std::endl;
        return 0;
    }
    if (!Resources::FindRoot(ExecutablePath(argc > 0 ? argv[0] : nullptr)))
        Log::Warn("brickwell", "no content folder found beside the program; using ", Resources::Root());

#ifndef __EMSCRIPTEN__
    if (options.headless) {
        HeadlessRunner runner(std::cin, std::cout, std::cerr);
        runner.SetAutoplay(play.autoplay);
        return runner.Run(options, GameSetup);
    }
#endif
    return WindowRun::Run(options, play);
}
