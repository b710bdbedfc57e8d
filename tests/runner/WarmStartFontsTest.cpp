// The real program in a window (SDL's dummy video and sound drivers), as a player starts it again
// in a data folder a game was played in: the bot plays a game drawing every text from the texts
// kept in the folder, never loading SDL2_ttf; and a start that did load it lets it go again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "engine/TextCache.h"
#include "runner/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// What SDL2_ttf brings with it, as mapped into a process.
const char* const FONT_LIBRARIES[] = {"libSDL2_ttf", "libharfbuzz", "libfreetype", "DejaVuSans"};

class WarmStartFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::string(BRICKWELL_BINARY_DIR) + "/brickwell";
        if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
        folder = fs::temp_directory_path() / ("brickwell-warm-fonts-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The font libraries the game has mapped now (empty when none, or it is gone).
    static std::vector<std::string> FontsMapped(pid_t pid) {
        const std::string maps = ReadFile("/proc/" + std::to_string(pid) + "/maps");
        std::vector<std::string> found;
        for (const char* name : FONT_LIBRARIES)
            if (maps.find(name) != std::string::npos) found.push_back(name);
        return found;
    }
    // Runs the game with `args` until `done` holds for its process (or `limit` passes), then quits
    // it as Ctrl+C does; returns what it said on stderr.
    std::string Play(const std::vector<std::string>& extra, const std::function<bool(pid_t)>& done,
                     std::chrono::seconds limit) {
        std::vector<std::string> args = {game, "--data-dir", (folder / "data").string(), "--seed", "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGameUntil(args, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, folder / "stderr.txt", done,
                            limit);
    }

    std::string game;
    fs::path folder;
};

}  // namespace

TEST_F(WarmStartFontsTest, AGamePlayedAgainInTheFolderNeverLoadsTheFontLibrary) {
    // The first start draws its texts with SDL2_ttf and keeps them as the bot plays a while.
    bool loaded = false;
    const auto start = std::chrono::steady_clock::now();
    std::string said = Play({"--autoplay"},
                            [&](pid_t pid) {
                                loaded = loaded || !FontsMapped(pid).empty();
                                return std::chrono::steady_clock::now() - start > std::chrono::seconds(20);
                            },
                            std::chrono::seconds(40));
    EXPECT_TRUE(loaded) << said;
    ASSERT_TRUE(fs::exists(folder / "data" / TextCache::FILE_NAME)) << said;

    // The second plays a third as long, from the home screen on (the same pieces: the same seed),
    // so that it meets no text the first did not: nothing of SDL2_ttf is ever mapped.
    std::vector<std::string> seen;
    const auto again = std::chrono::steady_clock::now();
    said = Play({"--autoplay"},
                [&](pid_t pid) {
                    if (seen.empty()) seen = FontsMapped(pid);
                    return !seen.empty() || std::chrono::steady_clock::now() - again > std::chrono::seconds(6);
                },
                std::chrono::seconds(30));
    EXPECT_TRUE(seen.empty()) << "mapped: " << (seen.empty() ? "" : seen.front()) << "\n" << said;
    EXPECT_EQ(said.find("TextCache"), std::string::npos) << said;
}

TEST_F(WarmStartFontsTest, TheFontLibraryLoadedForAFreshStartIsLetGoOfWhenIdle) {
    // A fresh folder: the home screen's texts need SDL2_ttf; idle on it, the game lets it go, with
    // the libraries it brought and the font files.
    bool loaded = false, gone = false;
    std::string said = Play({},
                            [&](pid_t pid) {
                                const bool now = !FontsMapped(pid).empty();
                                loaded = loaded || now;
                                gone = loaded && !now;
                                return gone;
                            },
                            std::chrono::seconds(60));
    EXPECT_TRUE(loaded) << said;
    EXPECT_TRUE(gone) << said;
    EXPECT_TRUE(fs::exists(folder / "data" / TextCache::FILE_NAME)) << said;
}
