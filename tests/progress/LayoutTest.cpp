#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/Utils.h"

using Corvale::Utils;

namespace {

struct LayoutCase {
    const char* name;
    std::string bricks;
    std::vector<Vector2> cells;
    size_t rows;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The layout text as the game controller hands it over: cut into rows, then read into cells.
TEST_P(LayoutTest, ReadsCellsTopRowFirst) {
    const LayoutCase& c = GetParam();
    std::vector<std::string> rows = Utils::SplitRows(c.bricks);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(Utils::GetPositions(rows), c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTest,
    ::testing::Values(
        LayoutCase{"ThreeRows", "x o o. o x o. x x x", {{0, 2}, {1, 1}, {0, 0}, {1, 0}, {2, 0}}, 3},
        // A closing '.' adds an empty bottom row, which lifts the rows above it by one.
        LayoutCase{"ClosingDot", "x x. x x.", {{0, 2}, {1, 2}, {0, 1}, {1, 1}}, 3},
        LayoutCase{"RunsOfBlanksAndTabs", "x \t  o\t\tx", {{0, 0}, {2, 0}}, 1},
        LayoutCase{"LeadingBlanksStartAtColumnZero", "   o x.\n\t x", {{1, 1}, {0, 0}}, 2},
        LayoutCase{"UpperCaseAndDoubledAreEmpty", "X xx x", {{2, 0}}, 1},
        LayoutCase{"SurroundingWhiteSpaceIgnored", "\n  x o  \n", {{0, 0}}, 1},
        LayoutCase{"EmptyTextIsOneEmptyRow", "", {}, 1},
        LayoutCase{"EmptyMiddleRowCounts", "x.. x", {{0, 2}, {0, 0}}, 3}),
    [](const auto& test) { return std::string(test.param.name); });

// Rows wider than the well are read as they stand; keeping them out of the game is the level
// loader's work.
TEST(LayoutRows, WideRowKeepsItsColumns) {
    EXPECT_EQ(Utils::GetPositions({"o o o o o o o o o o x"}), (std::vector<Vector2>{{10, 0}}));
}

}  // namespace
