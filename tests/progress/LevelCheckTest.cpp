/*
 * Checks the level file checker at three sizes: one text through CheckText, a whole content tree
 * through CheckContent, and one problem line through Format. A problem carries a file, a row and a
 * reason; the tests compare these parts, or search the joined text that Lines makes of them. The
 * ShippedLevels fixture then points Resources at the content folder of the source tree, so that
 * Utils loads the real levels, and puts the previous root back afterwards. Its tests hold those
 * levels to stricter rules than the checker does, such as exactly ten tokens in a row.
 */
#include "progress/LevelCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentFolder.h"
#include "engine/Resources.h"
#include "progress/Const.h"
#include "progress/Utils.h"

namespace fs = std::filesystem;
using Corvale::Utils;

namespace {

// Gives one formatted problem per line and an empty text for an empty list, so the result serves
// both for searching and as the message of a failed expectation.
std::string Lines(const std::vector<LevelCheck::Problem>& problems) {
    std::string text;
    for (const auto& p : problems) text += LevelCheck::Format(p) + "\n";
    return text;
}

TEST(LevelCheck, AcceptsAGoodLevel) {
    // Both rows have ten tokens, the widest that fits (11 is rejected below), and difficulty 0 is
    // the lowest accepted. The extra key "by" and the line break after the '.' must not count as
    // problems.
    auto problems = LevelCheck::CheckText(
        "good", R"({"bricks": "x o o o o o o o o o.\n x x x x x x x x x o", "time": 30, "difficulty": 0, "by": "me"})");
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// Each bad file is rejected once, with the row (counted from 1 at the top, 0 for the whole file)
// and a reason a level designer understands.
TEST(LevelCheck, RejectsBadFilesWithRowAndReason) {
    // Builds a level of n rows with one cell each: rows(3) holds "x. x. x". Since each further row
    // adds three characters, rows(40000) has a layout of 1 + 3 * 39999 = 119998 bytes. That is
    // past both the size and the row limit, yet one problem about the bytes is expected.
    auto rows = [](int n) {
        std::string out = "x";
        for (int i = 1; i < n; ++i) out += ". x";
        return R"({"bricks": ")" + out + R"(", "time": 30, "difficulty": 1})";
    };
    // The reason is a fragment to be found in the message, so the message may say more. Runs of
    // empty rows count as one problem: "x. . .. x" splits into five rows, of which 2, 3 and 4 have
    // no cell, and the report names row 2 and "2 more rows".
    struct Case {
        std::string text;
        int row;
        const char* reason;
    } cases[] = {
        {"", 0, "not a JSON object"},
        {"not json", 0, "not a JSON object"},
        {"[]", 0, "not a JSON object"},
        {"7", 0, "not a JSON object"},
        {R"({"time": 30, "difficulty": 1})", 0, "missing key \"bricks\""},
        {R"({"bricks": ["x"], "time": 30, "difficulty": 1})", 0, "\"bricks\" is not a text"},
        {R"({"bricks": "x o", "difficulty": 1})", 0, "missing key \"time\""},
        {R"({"bricks": "x o", "time": 30})", 0, "missing key \"difficulty\""},
        {R"({"bricks": "x o", "time": "30", "difficulty": 1})", 0, "\"time\" is not a whole number"},
        {R"({"bricks": "x o", "time": 30.5, "difficulty": 1})", 0, "\"time\" is not a whole number"},
        {R"({"bricks": "x o", "time": 30, "difficulty": false})", 0, "\"difficulty\" is not a whole number"},
        {R"({"bricks": "x o", "time": 0, "difficulty": 1})", 0, "\"time\" is 0, it must be above 0"},
        {R"({"bricks": "x o", "time": -5, "difficulty": 1})", 0, "\"time\" is -5"},
        {R"({"bricks": "x o. o o o o o o o o o o o", "time": 30, "difficulty": 1})", 2, "11 tokens"},
        {R"({"bricks": "x o. x x x x x x x x x x. o x", "time": 30, "difficulty": 1})", 2, "row is already full"},
        {R"({"bricks": "o o. X xx.", "time": 30, "difficulty": 1})", 0, "layout has no cell"},
        {R"({"bricks": "  ", "time": 30, "difficulty": 1})", 0, "layout has no cell"},
        {R"({"bricks": "x o. o o o. x", "time": 30, "difficulty": 1})", 2, "row has no cell"},
        {R"({"bricks": "x. . .. x", "time": 30, "difficulty": 1})", 2, "row has no cell (nor have 2 more rows"},
        {R"({"bricks": "x o", "time": 30, "difficulty": 16})", 0, "\"difficulty\" is 16, it must be from 0 to 15"},
        {R"({"bricks": "x o", "time": 30, "difficulty": -1})", 0, "\"difficulty\" is -1"},
        {rows(101), 0, "layout has 101 rows, more than 100"},
        {rows(40000), 0, "bytes, more than the 65536 a level file may hold"},
        {R"({"bricks": "x o", "time": 30, "difficulty": 1, "notes": )" + std::string(100, '[') +
             std::string(100, ']') + "}",
         0, "nests arrays and objects more than 64 deep"},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters because the longest text here has over 100000.
        SCOPED_TRACE(c.text.substr(0, 80));
        auto problems = LevelCheck::CheckText("World_9/level_1.json", c.text);
        // Must stop the test on a mismatch, since problems[0] is read next. A count of exactly one
        // also shows that a fault does not draw follow-up reports: in "o o. X xx." no row has a
        // cell, but just the layout is named.
        ASSERT_EQ(problems.size(), 1u) << Lines(problems);
        EXPECT_EQ(problems[0].file, "World_9/level_1.json");
        EXPECT_EQ(problems[0].row, c.row);
        EXPECT_NE(problems[0].reason.find(c.reason), std::string::npos) << problems[0].reason;
    }
}

// Row 0 stands for the whole file, so Format leaves the row part out instead of printing "row 0".
TEST(LevelCheck, FormatNamesFileRowAndReason) {
    EXPECT_EQ(LevelCheck::Format({"a.json", 3, "row is already full", false}), "a.json: row 3: row is already full");
    EXPECT_EQ(LevelCheck::Format({"a.json", 0, "layout has no cell", true}), "a.json: layout has no cell");
}

// Worlds 1 to 3 start with levels 1 and 2; then World_2 gets a level_4 without a level_3, and
// World_3 a file that is no level.
TEST(LevelCheck, ContentFoldersMustRunWithoutGap) {
    ContentFolder content;
    for (int w = 1; w <= 3; ++w) content.Levels(w, 2);
    content.Write("World_2/level_4.json", R"({"bricks": "x o", "time": 9, "difficulty": 1})");
    content.Write("World_3/notes.txt", "hello");
    auto problems = LevelCheck::CheckContent(content.root.string());
    std::string text = Lines(problems);
    EXPECT_NE(text.find("World_4: world folder is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("World_2/level_3.json: is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("World_3/notes.txt: not a level file name"), std::string::npos) << text;
    // The game counts every file of a folder, so the stray file also asks for a level_3.
    EXPECT_NE(text.find("World_3/level_3.json: is missing"), std::string::npos) << text;
    // The four lines searched for above are the whole report, so World_2/level_4.json is accepted
    // although its single row has just two tokens.
    EXPECT_EQ(problems.size(), 4u) << text;
}

// The levels that ship with the game.
class ShippedLevels : public ::testing::Test {
protected:
    std::string root = BRICKWELL_SOURCE_DIR "/content";
    // Initialised when gtest builds the fixture, which comes before SetUp, so it holds the root
    // from before the switch.
    std::string previousRoot = Resources::Root();
    void SetUp() override { Resources::SetRoot(root); }
    void TearDown() override { Resources::SetRoot(previousRoot); }

    // LoadLevelJson answers with a fallback level when a file is unplayable, so these rows are
    // those of the named file only as long as EveryLevelPassesTheCheck holds.
    std::vector<std::string> Rows(int world, int level) {
        Json json = Utils::LoadLevelJson(world, level);
        return Utils::SplitRows(json["bricks"].get<std::string>());
    }
};

TEST_F(ShippedLevels, EveryLevelPassesTheCheck) {
    auto problems = LevelCheck::CheckContent(root);
    EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST_F(ShippedLevels, CountsMatchTheFiles) {
    int files = 0;
    for (int w = 1; w <= Const::NUM_WORLD; ++w) {
        // Counts the entries directly in the folder, whatever their names, so a stray file raises
        // this number as well.
        int inFolder = static_cast<int>(std::distance(fs::directory_iterator(root + "/World_" + std::to_string(w)),
                                                      fs::directory_iterator()));
        EXPECT_GE(inFolder, 12) << "World_" << w;
        EXPECT_EQ(Utils::GetNumLevels(w), inFolder);
        files += inFolder;
    }
    EXPECT_EQ(Utils::GetTotalLevels(), files);
}

// Fair layouts: every row holds a cell and a gap and fits the well, so the layout stands on the
// floor and no row is impossible; the lift is left for the later worlds.
TEST_F(ShippedLevels, LayoutsAreFairAndGrowWithTheWorlds) {
    // Holds the most rows seen in a world, with world w at index w - 1.
    int tallest[Const::NUM_WORLD] = {};
    for (int w = 1; w <= Const::NUM_WORLD; ++w) {
        for (int l = 1; l <= Utils::GetNumLevels(w); ++l) {
            SCOPED_TRACE("World_" + std::to_string(w) + "/level_" + std::to_string(l));
            std::vector<std::string> rows = Rows(w, l);
            for (const std::string& row : rows) {
                std::vector<std::string> tokens = Utils::SplitTokens(row);
                EXPECT_EQ(tokens.size(), 10u) << row;
                // Only a token that is exactly "x" is a cell; "X" and "xx" count as gaps, as in
                // the game's own reading.
                int cells = static_cast<int>(std::count(tokens.begin(), tokens.end(), "x"));
                EXPECT_GT(cells, 0) << row;
                EXPECT_LT(cells, 10) << row;
            }
            tallest[w - 1] = std::max(tallest[w - 1], static_cast<int>(rows.size()));
        }
    }
    // The first world stays within 12 rows throughout, while a later world needs just one layout
    // of 13 rows or more to pass.
    EXPECT_LE(tallest[0], 12);
    for (int w = 2; w <= Const::NUM_WORLD; ++w) EXPECT_GT(tallest[w - 1], 12) << "World_" << w;
}

}  // namespace
