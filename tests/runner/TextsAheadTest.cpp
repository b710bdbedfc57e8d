// A player's first start in a fresh folder only shows the home screen; the texts of the game's
// other screens are made meanwhile for its window's size. Later starts play a game by keys,
// pause it (the card drawn as it pops in, and at rest) and play it to its result card, watch the
// bot clear rows, or open the sheets and a dialog, without ever loading SDL2_ttf.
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

// A bot's game from the home screen's classic speed: it clears one, two and three rows at once
// and goes up two speeds. Every frame of the speed's banner and of the points of a three-row clear
// is drawn as they pop (each frame's sizes its own); the snapshots come once each has gone (a
// snapshot measures the texts it reads, which a window never does).
Json BotGame() {
    Json events = Json::array();
    for (int f = 2337; f <= 2352; ++f) events.push_back({{"frame", f}, {"screenshot", "speed.png"}});
    for (int f = 3924; f <= 3942; ++f) events.push_back({{"frame", f}, {"screenshot", "clear.png"}});
    for (int f = 4554; f <= 4570; ++f) events.push_back({{"frame", f}, {"screenshot", "speed.png"}});
    return {{"seed", 47},
            {"prefs", {{"is_guide_FirstGameControls_done", true}, {"game_mode", 0}}},
            {"scene", 2},
            {"autoplay", true},
            {"frames", 4660},
            {"events", events},
            {"snapshots", {2440, 3990, 4660}}};
}

// The sheets the home screen opens and a game's leave question, each drawn at every frame as it
// pops in and shrinks away (each frame's sizes and widths its own): how to play turned a page,
// the records, and the question asked from the pause card.
Json SheetsAndADialog() {
    Json events = Json::array();
    auto frames = [&](int from, int to, const char* picture) {
        for (int f = from; f <= to; ++f) events.push_back({{"frame", f}, {"screenshot", picture}});
    };
    events.push_back({{"frame", 30}, {"tap", "howToPlayBtn"}});
    frames(30, 46, "sheet.png");
    events.push_back({{"frame", 90}, {"tap", "nextPageBtn"}});
    events.push_back({{"frame", 150}, {"tap", "howToPlayCloseBtn"}});
    frames(150, 164, "sheet.png");
    events.push_back({{"frame", 200}, {"tap", "recordsBtn"}});
    frames(200, 216, "sheet.png");
    events.push_back({{"frame", 270}, {"tap", "recordsCloseBtn"}});
    frames(270, 284, "sheet.png");
    events.push_back({{"frame", 320}, {"tap", "playBtn"}});
    events.push_back({{"frame", 420}, {"key", "Escape"}, {"down", true}});
    events.push_back({{"frame", 421}, {"key", "Escape"}, {"down", false}});
    events.push_back({{"frame", 480}, {"tap", "menuBtn"}});
    frames(480, 497, "dialog.png");
    events.push_back({{"frame", 540}, {"key", "Escape"}, {"down", true}});
    events.push_back({{"frame", 541}, {"key", "Escape"}, {"down", false}});
    frames(540, 554, "dialog.png");
    return {{"seed", 7},
            {"prefs", {{"Privacy", 1}, {"is_guide_FirstGameControls_done", true}}},
            {"frames", 600},
            {"events", events},
            {"snapshots", {240, 520, 590}}};
}

bool Shows(const Json& snapshot, const std::string& text) {
    for (const Json& t : snapshot["texts"])
        if (t.is_string() && t.get<std::string>() == text) return true;
    return false;
}

class TextsAheadTest : public testing::Test {
protected:
    // The first start, shared: it stays on the home screen until the texts made ahead are taken
    // in (their own folder comes and goes).
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("brickwell-texts-ahead-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path data = root / "data";
        fs::create_directories(data);
        if (!fs::exists(Game())) return;
        bool seen = false, taken = false;
        firstSaid = RunGameUntil(
            {Game(), "--data-dir", data.string(), "--window", "540x960"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
            root / "first.txt",
            [&](pid_t) {
                const bool there = fs::exists(data / "texts-ahead");
                seen = seen || there;
                taken = seen && !there;
                return taken;
            },
            std::chrono::seconds(120));
        warm = taken && fs::exists(data / TextCache::FILE_NAME);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    void SetUp() override {
        if (!fs::exists(Game())) GTEST_SKIP() << Game() << " is not built";
        ASSERT_TRUE(warm) << firstSaid;
    }
    static std::string Game() { return std::string(BRICKWELL_BINARY_DIR) + "/brickwell"; }

    // Plays `script` headless from a copy of the warm folder, in a folder of its own named `name`,
    // with the dynamic loader naming every library it loads; returns what it said on stderr and
    // fills `snapshots` with its output.
    static std::string Play(const std::string& name, const Json& script, std::vector<Json>& snapshots) {
        const fs::path dir = root / name;
        fs::create_directories(dir);
        fs::copy(root / "data", dir / "data", fs::copy_options::recursive);
        std::ofstream(dir / "script.json") << script.dump();
        const fs::path out = dir / "out.jsonl";
        std::string said = RunGameUntil(
            {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" --headless --window 540x960 --data-dir data --script script.json > out.jsonl",
             "sh", dir.string(), Game()},
            {"LD_DEBUG=files"}, dir / "said.txt", Over, std::chrono::seconds(120));
        std::ifstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::string problem;
            snapshots.push_back(JsonReader::Parse(line, problem));
        }
        return said;
    }

    static inline fs::path root;
    static inline std::string firstSaid;
    static inline bool warm = false;
};

}  // namespace

TEST_F(TextsAheadTest, ASecondStartPlaysPausesAndEndsAGameWithoutTheFontLibrary) {
    std::vector<Json> snapshots;
    const std::string said = Play("second", SecondStart(), snapshots);
    ASSERT_EQ(snapshots.size(), 3u) << said.substr(0, 2000);
    EXPECT_EQ(snapshots[0]["state"], "PAUSED");
    EXPECT_TRUE(Shows(snapshots[0], "PAUSED")) << snapshots[0].dump();
    EXPECT_EQ(snapshots[1]["state"], "ENDGAME");
    EXPECT_TRUE(Shows(snapshots[1], "GAME OVER")) << snapshots[1].dump();
    for (const char* picture : {"play.png", "popping.png", "pause.png", "result.png"})
        EXPECT_TRUE(fs::exists(root / "second" / picture)) << picture;
    EXPECT_EQ(said.find("libSDL2_ttf"), std::string::npos) << "SDL2_ttf was loaded";
    EXPECT_NE(said.find("libSDL2_image"), std::string::npos) << "the loader named no library";
}

// The tour's own games clear fewer rows at once and reach only the next speed: the digits of any
// clear's points are there at every size a pop passes through, and the letters of every speed's
// banner.
TEST_F(TextsAheadTest, TheBotsBigClearAndItsSpeedUpPopWithoutTheFontLibrary) {
    std::vector<Json> snapshots;
    const std::string said = Play("bot", BotGame(), snapshots);
    ASSERT_EQ(snapshots.size(), 4u) << said.substr(0, 2000);
    EXPECT_EQ(snapshots[0]["diff"], 2) << snapshots[0].dump();
    // Three rows at once: 15 -> 20.
    EXPECT_EQ(snapshots[1]["score"], 20) << snapshots[1].dump();
    EXPECT_EQ(snapshots[2]["diff"], 3) << snapshots[2].dump();
    EXPECT_EQ(said.find("libSDL2_ttf"), std::string::npos) << "SDL2_ttf was loaded";
    EXPECT_NE(said.find("libSDL2_image"), std::string::npos) << "the loader named no library";
}

// The how-to-play and records sheets and a dialog, popping in and shrinking away.
TEST_F(TextsAheadTest, TheSheetsAndADialogPopInAndAwayWithoutTheFontLibrary) {
    std::vector<Json> snapshots;
    const std::string said = Play("sheets", SheetsAndADialog(), snapshots);
    ASSERT_EQ(snapshots.size(), 4u) << said.substr(0, 2000);
    EXPECT_EQ(snapshots[0]["dialogs"], Json::array({"Records"})) << snapshots[0].dump();
    EXPECT_EQ(snapshots[1]["dialogs"], Json::array({"YesNo"})) << snapshots[1].dump();
    EXPECT_EQ(snapshots[2]["dialogs"], Json::array()) << snapshots[2].dump();
    EXPECT_EQ(snapshots[2]["state"], "PAUSED");
    EXPECT_EQ(said.find("libSDL2_ttf"), std::string::npos) << "SDL2_ttf was loaded";
    EXPECT_NE(said.find("libSDL2_image"), std::string::npos) << "the loader named no library";
}
