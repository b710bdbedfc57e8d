#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/PrefStore.h"
#include "game/GameFixture.h"
#include "progress/ContentFolder.h"
#include "progress/LevelController.h"
#include "progress/Utils.h"
#include "runner/RunnerScript.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using Corvale::Utils;
using nlohmann::json;
using namespace std::string_literals;

// Outside input at its worst, each case with the behaviour it gets: no crash, a safe default,
// nothing saved lost, and a line on stderr that says what was wrong in words.
namespace {

const char* const FIRST_LEVEL = R"({"bricks": "x x o x. x x x o", "time": 90, "difficulty": 2})";

std::string Rows(int rows, const std::string& row) {
    std::string out;
    for (int i = 0; i < rows; ++i) out += (i ? "." : "") + row;
    return out;
}

std::string Tokens(int count) {
    std::string out = "x";
    for (int i = 1; i < count; ++i) out += i % 2 ? " o" : " x";
    return out;
}

std::string Level(const std::string& bricks, const std::string& members = R"("time": 60, "difficulty": 1)") {
    return R"({"bricks": )" + json(bricks).dump() + ", " + members + "}";
}

// ---- Level files -----------------------------------------------------------------------------------

// A level file the game cannot play is replaced by the first level, and the line names the file
// and the reason.
TEST(BadInput, UnplayableLevelFilesFallBackToTheFirstLevelSayingWhy) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "parse"},
        {"not JSON", "level one, please", "parse"},
        {"non-UTF-8 bytes", "{\"bricks\": \"x \xff\xfe x\", \"time\": 60}", "parse"},
        {"an array", "[1, 2, 3]", "not a JSON object"},
        {"a number", "42", "not a JSON object"},
        {"no layout", R"({"time": 60, "difficulty": 1})", "missing key \"bricks\""},
        {"layout of the wrong type", R"({"bricks": ["x", "o"], "time": 60})", "\"bricks\" is not a text"},
        {"row of 11 tokens", Level("x x x x x x x x x x x"), "11 tokens"},
        {"row of 1000 tokens", Level(Tokens(1000)), "1000 tokens"},
        {"no cell", Level("o o o. o o"), "no cell"},
        {"a row without a cell", Level("x o. o o. x"), "row 2: row has no cell"},
        {"a closing dot", Level("x o. x x."), "row 3: row has no cell"},
        {"101 rows", Level(Rows(101, "x o o o o o o o o x")), "101 rows, more than 100"},
        {"1,000,000 one-cell rows", Level(Rows(1000000, "x")), "at most 65536 are read) for a level file"},
        {"nested 20,000 deep", Level("x o", R"("time": 60, "difficulty": )" + std::string(20000, '[') +
                                             std::string(20000, ']')),
         "more than 64 deep"},
    };
    ContentFolder content;
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content.Write("World_2/level_4.json", c.text);
        ::testing::internal::CaptureStderr();
        Json level = Utils::LoadLevelJson(2, 4);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(level["bricks"], "x x o x. x x x o");
        EXPECT_NE(said.find("World_2/level_4"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

// A level whose layout the game can play is played, whatever else is odd about it; its time and
// difficulty always come back as ints, the difficulty within the range a level may have. A time
// that is not above 0 (the clock runs out at once) and a difficulty that is missing, not a whole
// number or out of range are named on stderr with the file, the first time that file is loaded.
TEST(BadInput, OddButPlayableLevelsKeepTheirLayout) {
    struct Case {
        const char* name;
        std::string text;
        int time, difficulty;
        std::vector<std::string> said;
    } cases[] = {
        {"missing time and difficulty", R"({"bricks": "x o"})", 0, 0,
         {"missing key \"time\"", "missing key \"difficulty\"; playing it at difficulty 0"}},
        {"keys of the wrong type", R"({"bricks": "x o", "time": "60", "difficulty": [1]})", 0, 0,
         {"\"time\" is not a whole number", "\"difficulty\" is not a whole number"}},
        {"huge numbers", R"({"bricks": "x o", "time": 1e300, "difficulty": 123456789012345678901234567890})", 0, 0,
         {"\"time\" is not a whole number", "\"difficulty\" is not a whole number"}},
        {"negative time and difficulty", R"({"bricks": "x o", "time": -30, "difficulty": -2})", -30, 0,
         {"\"time\" is -30", "\"difficulty\" is -2, it must be from 0 to 15; playing it at difficulty 0"}},
        {"zero time", R"({"bricks": "x o", "time": 0, "difficulty": 1})", 0, 1, {"\"time\" is 0"}},
        {"difficulty past the last", R"({"bricks": "x o", "time": 60, "difficulty": 2147483647})", 60, 15,
         {"\"difficulty\" is 2147483647, it must be from 0 to 15; playing it at difficulty 15"}},
        {"every row full", Level(Rows(3, "x x x x x x x x x x")), 60, 1, {}},
        {"100 rows", Level(Rows(100, "x o o o o o o o o x")), 60, 1, {}},
    };
    ContentFolder content;
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content.Write("World_3/level_1.json", c.text);
        ::testing::internal::CaptureStderr();
        Json level = Utils::LoadLevelJson(3, 1);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(level["bricks"], json::parse(c.text)["bricks"]);
        ASSERT_TRUE(level["time"].is_number_integer() && level["difficulty"].is_number_integer());
        EXPECT_EQ(level["time"].get<int>(), c.time);
        EXPECT_EQ(level["difficulty"].get<int>(), c.difficulty);
        EXPECT_FALSE(Utils::GetPositions(Utils::SplitRows(level["bricks"].get<std::string>())).empty());
        for (const std::string& line : c.said)
            EXPECT_NE(said.find("World_3/level_1: " + line), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), long(c.said.size())) << said;
        // Played again (a replay), the same file says nothing more.
        ::testing::internal::CaptureStderr();
        Utils::LoadLevelJson(3, 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// The extreme layouts played in the real game scene: one within the limits starts, builds the
// layout and runs on; one past them is refused at once and the first level is played instead.
class BadLevelGameTest : public GameFixture {};

TEST_F(BadLevelGameTest, ExtremeLayoutsStartAndRun) {
    const std::string firstLayout = json::parse(FIRST_LEVEL)["bricks"];
    struct Case {
        std::string bricks;
        bool played;
    } cases[] = {
        {Rows(100, "x o o o o o o o o x"), true},
        {Rows(3, "x x x x x x x x x x"), true},
        {Rows(101, "x o o o o o o o o x"), false},
        {Rows(1000000, "x"), false},
        {Rows(5000000, "x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bricks.substr(0, 24) + "... " + std::to_string(c.bricks.size()) + " bytes");
        ContentFolder content;
        content.Write("World_1/level_1.json", FIRST_LEVEL);
        content.Write("World_1/level_2.json", Level(c.bricks));
        Engine::Reset();
        SceneManager::Register(2, "Game", BuildGameScene);
        PrefStore::SetInt("game_mode", GameMode::CHALLENGE_MODE);
        LevelController::SetCurrentWorld(1);
        LevelController::SetCurrentLevel(1, 2);
        ::testing::internal::CaptureStderr();
        SceneManager::LoadSceneNow(2);
        Frames(1);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(MainController::instance, nullptr);
        ASSERT_NE(mc().staticBrick.Get(), nullptr);
        const std::string& layout = c.played ? c.bricks : firstLayout;
        EXPECT_EQ(mc().staticBrick->parts.size(), size_t(Utils::GetPositions(Utils::SplitRows(layout)).size()));
        EXPECT_EQ(said.find("World_1/level_2") != std::string::npos, !c.played) << said.substr(0, 400);
        Tap(KeyCode::Space);
        Frames(120);
        EXPECT_NE(MainController::instance, nullptr);
    }
}

// ---- Preference files ------------------------------------------------------------------------------

class BadStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Reset();
        folder = fs::temp_directory_path() / ("brickwell_bad_store_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        PrefStore::Reset();
        fs::remove_all(folder);
    }
    void Write(const std::string& text) { WriteFile(folder / "prefs.json", text); }
    std::string Read(const char* name) { return ReadFile(folder / name); }
    static std::string Sealed(json body) {
        body["checksum"] = PrefStore::Checksum(body.dump());
        return body.dump();
    }
    fs::path folder;
};

// A store file that cannot be taken whole: the game starts on defaults, the file is kept beside
// for whoever wants it, and the line says what was wrong with it.
TEST_F(BadStoreTest, UnreadableStoreFilesStartOnDefaultsAndAreKept) {
    PrefStore::Open(folder.string());
    PrefStore::SetInt("high_score", 1200);
    ASSERT_TRUE(PrefStore::Save());
    const std::string good = Read("prefs.json");
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 3), "not valid JSON"},
        {"zero-length", "", "empty"},
        {"random bytes", "\x8f\x02\xd7\x00\x41\xfe\x13\x99"s, "not valid JSON"},
        {"another program's JSON", R"({"volume": 7})", "not a preference store file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Write(c.text);
        PrefStore::Reset();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrefStore::Open(folder.string()), PrefStore::LoadResult::Corrupt);
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("start"), std::string::npos) << said;
        EXPECT_EQ(PrefStore::GetInt("high_score", -1), -1);
        EXPECT_EQ(Read("prefs.json.bad"), c.text);
    }
}

// Entries whose value cannot be read start from their defaults and are named; the rest loads.
TEST_F(BadStoreTest, EntriesThatDoNotDecodeReadTheirDefaultsTheRestLoads) {
    Write(Sealed({{"format", 1},
                  {"entries",
                   {{"difficulty_index", {{"k", "c"}, {"t", "i"}, {"v", 4}}},
                    {"music", {{"k", "c"}, {"t", "i"}, {"v", "on"}}},
                    {"coins", {{"k", "p"}, {"t", "i"}, {"v", "not*base64"}}},
                    {"high_score", {{"k", "p"}, {"t", "i"}, {"v", "QUJD"}}}}}}));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PrefStore::Open(folder.string()), PrefStore::LoadResult::Loaded);
    std::string said = ::testing::internal::GetCapturedStderr();
    for (const char* key : {"\"music\"", "\"coins\"", "\"high_score\"", "defaults"})
        EXPECT_NE(said.find(key), std::string::npos) << key << " in " << said;
    EXPECT_EQ(PrefStore::GetPlainInt("difficulty_index"), 4);
    EXPECT_EQ(PrefStore::GetPlainInt("music", 1), 1);
    EXPECT_EQ(PrefStore::GetInt("coins", 0), 0);
    EXPECT_EQ(PrefStore::GetInt("high_score", 0), 0);
}

// ---- Headless scripts ------------------------------------------------------------------------------

TEST(BadInput, ScriptsAreRefusedNamingTheFieldOrRunInFrameOrder) {
    struct Case {
        const char* script;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {R"({"seed": 1, "colour": "red"})", "unknown field \"colour\""},
        {R"({"events": [{"frame": 5, "tap": "a", "speed": 2}]})", "unknown event field \"speed\""},
        {R"({"frames": -60})", "\"frames\" must be"},
        {R"({"events": [{"frame": -1, "key": "Left", "down": true}]})", "\"frame\" must be"},
        {R"({"snapshots": [0]})", "\"snapshots\""},
        {R"({"frames": 10, "snapshots": [20]})", "past the last frame"},
        {R"({"events": [{"frame": 30, "tap": "b"}, {"frame": 10, "tap": "a"}, {"frame": 10, "tap": "c"}]})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunnerScript script;
        std::string problem;
        bool ok = RunnerScript::Parse(Json::parse(c.script), script, problem);
        if (c.problem) {
            EXPECT_FALSE(ok);
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        } else {
            ASSERT_TRUE(ok) << problem;
            // Events out of order run by frame, those of one frame as written.
            ASSERT_EQ(script.events.size(), 3u);
            EXPECT_EQ(script.events[0].target, "a");
            EXPECT_EQ(script.events[1].target, "c");
            EXPECT_EQ(script.events[2].target, "b");
        }
    }
}

}  // namespace
