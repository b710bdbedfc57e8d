// A player's first start in a fresh folder only shows the home screen; the texts of the game's
// other screens are made meanwhile for its window's size. The second start plays a game by keys,
// pauses it (the card drawn as it pops in, and at rest) and plays it to its result card without
// ever loading SDL2_ttf.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/Json.h"
#include "engine/JsonReader.h"
#include "engine/TextCache.h"
#include "runner/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// Whether the process is gone (a zombie waiting for its parent, or no more).
bool Over(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    return end == std::string::npos || (end + 2 < stat.size() && stat[end + 2] == 'Z');
}

// A game as a player plays it after the first start: Enter at home plays, a key clears the
// first game's card, a few moves, Escape pauses and resumes, then piece after piece is dropped
// until the well is full.
Json SecondStart() {
    Json events = Json::array();
    auto key = [&](int frame, const char* name) {
        events.push_back({{"frame", frame}, {"key", name}, {"down", true}});
        events.push_back({{"frame", frame + 1}, {"key", name}, {"down", false}});
    };
    key(30, "Return");
    key(150, "Left");
    key(200, "Right");
    key(220, "Up");
    events.push_back({{"frame", 260}, {"screenshot", "play.png"}});
    key(300, "Escape");
    // The pause card as it pops in (each frame's sizes are its own), then at rest.
    for (int f = 302; f <= 320; f += 3) events.push_back({{"frame", f}, {"screenshot", "popping.png"}});
    events.push_back({{"frame", 380}, {"screenshot", "pause.png"}});
    key(400, "Escape");
    for (int f = 440; f <= 1300; f += 12) key(f, "Space");
    events.push_back({{"frame", 1500}, {"screenshot", "result.png"}});
    return {{"seed", 7}, {"frames", 1510}, {"events", events}, {"snapshots", {380, 1500}}};
}

}  // namespace

TEST(TextsAheadTest, ASecondStartPlaysPausesAndEndsAGameWithoutTheFontLibrary) {
    const std::string game = std::string(BRICKWELL_BINARY_DIR) + "/brickwell";
    if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
    const fs::path root = fs::temp_directory_path() / ("brickwell-texts-ahead-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path data = root / "data";
    fs::create_directories(data);

    // The first start stays on the home screen until the texts made ahead are taken in (their
    // own folder comes and goes).
    bool seen = false, taken = false;
    std::string said = RunGameUntil(
        {game, "--data-dir", data.string(), "--window", "540x960"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
        root / "first.txt",
        [&](pid_t) {
            const bool there = fs::exists(data / "texts-ahead");
            seen = seen || there;
            taken = seen && !there;
            return taken;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(taken) << said;
    ASSERT_TRUE(fs::exists(data / TextCache::FILE_NAME)) << said;

    // The second start, told by the dynamic loader to name every library it loads.
    const fs::path script = root / "second.json";
    std::ofstream(script) << SecondStart().dump();
    const fs::path out = root / "second.jsonl";
    said = RunGameUntil({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --window 540x960 --data-dir \"$3\" --script \"$4\" > \"$5\"",
                         "sh", root.string(), game, data.string(), script.string(), out.string()},
                        {"LD_DEBUG=files"}, root / "second.txt", Over, std::chrono::seconds(120));
    std::vector<Json> snapshots;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::string problem;
        snapshots.push_back(JsonReader::Parse(line, problem));
    }
    ASSERT_EQ(snapshots.size(), 3u) << said.substr(0, 2000);
    auto shows = [](const Json& snapshot, const std::string& text) {
        for (const Json& t : snapshot["texts"])
            if (t.is_string() && t.get<std::string>() == text) return true;
        return false;
    };
    EXPECT_EQ(snapshots[0]["state"], "PAUSED");
    EXPECT_TRUE(shows(snapshots[0], "PAUSED")) << snapshots[0].dump();
    EXPECT_EQ(snapshots[1]["state"], "ENDGAME");
    EXPECT_TRUE(shows(snapshots[1], "GAME OVER")) << snapshots[1].dump();
    for (const char* picture : {"play.png", "popping.png", "pause.png", "result.png"})
        EXPECT_TRUE(fs::exists(root / picture)) << picture;
    EXPECT_EQ(said.find("libSDL2_ttf"), std::string::npos) << "SDL2_ttf was loaded";
    EXPECT_NE(said.find("libSDL2_image"), std::string::npos) << "the loader named no library";
    fs::remove_all(root);
}
