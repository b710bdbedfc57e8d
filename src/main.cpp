// Brickwell: reads the command line, then runs the game in a window or headless.
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "platform/CommandLine.h"
#include "platform/HeadlessRunner.h"
#include "platform/SdlAudio.h"
#include "platform/SdlBackend.h"
#include "scenes/GameSetup.h"

namespace {

// The folder the program runs from, for finding the content beside it.
std::string ExecutablePath(const char* argv0) {
    char* base = SDL_GetBasePath();
    if (!base) return argv0 ? argv0 : "brickwell";
    std::string path = std::string(base) + "brickwell";
    SDL_free(base);
    return path;
}

int RunWindow(const CommandLine& options) {
    SdlBackend backend;
    std::string problem;
    switch (backend.Start(options.windowWidth, options.windowHeight, problem)) {
        case SdlBackend::StartResult::Started:
            break;
        case SdlBackend::StartResult::NoDisplay:
            std::cerr
                << "brickwell: no display to open a window on (" << problem
                << "); run it under a virtual one with 'xvfb-run -s \"-screen 0 1080x1920x24\" brickwell', "
                   "or without a window with 'brickwell --headless --script FILE.json'"
                << std::endl;
            return 1;
        case SdlBackend::StartResult::Failed:
            std::cerr << "brickwell: cannot start: " << problem << std::endl;
            return 1;
    }
    SdlAudio audio;
    audio.Open();

    GameSetup();
    char* prefPath = SDL_GetPrefPath("Brickwell", "Brickwell");
    if (!prefPath)
        std::cerr << "brickwell: no folder for saved records (" << SDL_GetError() << ")" << std::endl;
    PrefStore::Open(prefPath ? prefPath : "");
    SDL_free(prefPath);

    Random::Seed(options.seed ? *options.seed : std::random_device{}());
    if (SceneManager::SceneCount() == 0) {
        std::cerr << "brickwell: the game has no scenes" << std::endl;
        return 1;
    }
    SceneManager::LoadSceneNow(0);
    backend.Run();
    SceneManager::Clear();
    audio.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::Parse(argc, argv);
    if (!options.error.empty()) {
        std::cerr << "brickwell: " << options.error << "\n" << CommandLine::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << "brickwell " << BRICKWELL_VERSION << std::endl;
        return 0;
    }
    if (!Resources::FindRoot(ExecutablePath(argc > 0 ? argv[0] : nullptr)))
        std::cerr << "brickwell: no content folder found beside the program; using " << Resources::Root()
                  << std::endl;

    if (options.headless) {
        HeadlessRunner runner(std::cin, std::cout, std::cerr);
        return runner.Run(options, GameSetup);
    }
    return RunWindow(options);
}
