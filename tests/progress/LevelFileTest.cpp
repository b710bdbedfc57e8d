/*
 * Checks what Utils::LoadLevelJson hands back: the level asked for, else World_1/level_1, else a
 * level built into the game. Each loading test writes its files into a ContentFolder, loads
 * through the fixture's Load, and looks at the JSON, at what was said on stderr, or at both. The
 * last test leaves loading aside and compares the level counts with the folders.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContentFolder.h"
#include "progress/Utils.h"

using Corvale::Utils;

namespace {

// Layout, time and difficulty differ from those of the other levels written here, so a test can
// tell that the fallback was taken.
const char* const FIRST_LEVEL = R"({"bricks": "x x o x. x x x o", "time": 90, "difficulty": 2})";

class LevelFileTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no test shares this object with another.
    ContentFolder content;

    // Loads a level and keeps what the loader said on stderr.
    Json Load(int world, int level) {
        ::testing::internal::CaptureStderr();
        // GetCapturedStderr ends the capture that CaptureStderr began, so the two must stay paired
        // around the call.
        Json json = Utils::LoadLevelJson(world, level);
        said = ::testing::internal::GetCapturedStderr();
        return json;
    }
    // Replaced by each Load, so it holds the messages of the latest one.
    std::string said;
};

TEST_F(LevelFileTest, ReadsTheLevelOfThatWorld) {
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    // The unknown key "note" must not draw a message: the test ends by expecting an empty stderr.
    content.Write("World_2/level_7.json", R"({"bricks": "o x", "time": 45, "difficulty": 7, "note": "kept"})");
    Json level = Load(2, 7);
    EXPECT_EQ(level["bricks"], "o x");
    EXPECT_EQ(level["time"], 45);
    EXPECT_EQ(level["difficulty"], 7);
    EXPECT_EQ(said, "");
}

TEST_F(LevelFileTest, MissingLevelFallsBackToTheFirstLevel) {
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    Json level = Load(2, 7);
    EXPECT_EQ(level["bricks"], "x x o x. x x x o");
    EXPECT_EQ(level["time"], 90);
    EXPECT_NE(said.find("World_2/level_7"), std::string::npos) << said;
}

// Files that exist but cannot be played are treated like missing ones, and the reason names the
// file.
TEST_F(LevelFileTest, UnplayableFilesFallBackNamingTheFile) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "parse"},
        {"{\"bricks\": ", "parse"},
        {"[1, 2]", "not a JSON object"},
        {"\"x x\"", "not a JSON object"},
        {R"({"time": 60, "difficulty": 1})", "missing key \"bricks\""},
        {R"({"bricks": 12, "time": 60, "difficulty": 1})", "\"bricks\" is not a text"},
        {R"({"bricks": "o o. X xx", "time": 60, "difficulty": 1})", "no cell"},
        {R"({"bricks": "o o o o o o o o o o x", "time": 60, "difficulty": 1})", "row 1: 11 tokens"},
    };
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is overwritten in each round, so a loader that remembered an earlier
        // reading would report the wrong reason.
        content.Write("World_3/level_2.json", c.text);
        Json level = Load(3, 2);
        EXPECT_EQ(level["bricks"], "x x o x. x x x o");
        EXPECT_NE(said.find("World_3/level_2"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

TEST_F(LevelFileTest, BrokenFirstLevelPlaysTheBuiltInLevel) {
    content.Write("World_1/level_1.json", "{}");
    // Two ways to the built-in level: 1/1 is asked for directly and is broken, while 2/3 is
    // missing and falls back to the broken 1/1.
    for (auto [world, level] : {std::pair{1, 1}, std::pair{2, 3}}) {
        Json json = Load(world, level);
        ASSERT_TRUE(json["bricks"].is_string());
        EXPECT_FALSE(Utils::GetPositions(Utils::SplitRows(json["bricks"].get<std::string>())).empty());
        EXPECT_GT(json["time"].get<int>(), 0);
        EXPECT_NE(said.find("built-in"), std::string::npos) << said;
    }
}

// The game reads "time" and "difficulty" as ints: whatever the file holds, they come back as ints,
// 0 when absent or not a whole number, and a difficulty within the range a level may have.
TEST_F(LevelFileTest, TimeAndDifficultyAlwaysReadAsInts) {
    // The members start with a comma because they are appended after "bricks". The number
    // 2147483647 still fits an int and is lowered to 15, while 99999999999 does not fit and reads
    // as 0, as does a time of 1e12. The whole value 90.0 is accepted as 90.
    struct Case {
        const char* members;
        int time, difficulty;
    } cases[] = {
        {"", 0, 0},
        {R"(, "time": "90", "difficulty": true)", 0, 0},
        {R"(, "time": 90.5, "difficulty": null)", 0, 0},
        {R"(, "time": 90.0, "difficulty": -3)", 90, 0},
        {R"(, "time": 90, "difficulty": 16)", 90, 15},
        {R"(, "time": 90, "difficulty": 2147483647)", 90, 15},
        {R"(, "time": 1e12, "difficulty": 99999999999)", 0, 0},
        {R"(, "time": [90], "difficulty": {"v": 1})", 0, 0},
    };
    content.Write("World_1/level_1.json", FIRST_LEVEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        content.Write("World_1/level_2.json", std::string(R"({"bricks": "x o")") + c.members + "}");
        Json level = Load(1, 2);
        // The file's own layout comes back, so a bad time or difficulty does not trigger the
        // fallback, although LevelCheck rejects such a file.
        EXPECT_EQ(level["bricks"], "x o");
        // Checked before get<int>, which would also convert a fraction and so hide a wrong type.
        ASSERT_TRUE(level["time"].is_number_integer());
        ASSERT_TRUE(level["difficulty"].is_number_integer());
        EXPECT_EQ(level["time"].get<int>(), c.time);
        EXPECT_EQ(level["difficulty"].get<int>(), c.difficulty);
    }
}

TEST_F(LevelFileTest, LevelCountsFollowTheFolders) {
    EXPECT_EQ(Utils::GetNumLevels(1), 0);
    for (int w = 1; w <= 4; ++w) content.Levels(w, 12);
    content.Levels(5, 3);  // beyond the last world: never counted
    EXPECT_EQ(Utils::GetNumLevels(2), 12);
    // Four worlds of 12 levels give 48; the three in World_5 are left out.
    EXPECT_EQ(Utils::GetTotalLevels(), 48);
    EXPECT_EQ(Utils::GetNumLevels(0), 0);
    // Counted anew on every call.
    content.Write("World_2/level_13.json", FIRST_LEVEL);
    EXPECT_EQ(Utils::GetNumLevels(2), 13);
    EXPECT_EQ(Utils::GetTotalLevels(), 49);
}

}  // namespace
