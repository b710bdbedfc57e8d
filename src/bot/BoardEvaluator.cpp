#include "bot/BoardEvaluator.h"

#include <array>
#include <bit>

#include "game/MainController.h"

namespace {

// Transitions between filled and empty along each row up to the stack's height; the walls count
// as filled.
int RowTransitions(const BotBoard& b, int height) {
    int n = 0;
    for (int r = 0; r < height; ++r) {
        // Wall bits on both sides, then count changes between neighbouring bits.
        uint32_t row = uint32_t(b.rows[size_t(r)]) << 1 | 1u | 1u << (BotBoard::COLS + 1);
        n += BotBoard::Bits((row ^ (row >> 1)) & ((1u << (BotBoard::COLS + 1)) - 1));
    }
    return n;
}

// Transitions between filled and empty up each column; the floor counts as filled and the open
// top as empty.
int ColumnTransitions(const BotBoard& b, int height) {
    int n = 0;
    uint16_t below = BotBoard::FULL;
    for (int r = 0; r <= height && r < BotBoard::ROWS; ++r) {
        uint16_t row = b.rows[size_t(r)];
        n += BotBoard::Bits(uint32_t(row ^ below));
        below = row;
    }
    return n;
}

int Holes(const BotBoard& b, int height) {
    int n = 0;
    uint16_t covered = 0;
    for (int r = height; r-- > 0;) {
        uint16_t row = b.rows[size_t(r)];
        n += BotBoard::Bits(uint32_t(covered & ~row & BotBoard::FULL));
        covered |= row;
    }
    return n;
}

int WellSums(const BotBoard& b, int height) {
    // A well cell is empty with both neighbours filled (the walls count as filled); each column's
    // run of well cells adds 1 + 2 + ... + depth, and a filled cell ends the run.
    int sum = 0;
    std::array<int, BotBoard::COLS> depth{};
    for (int r = height; r-- > 0;) {
        uint32_t row = b.rows[size_t(r)];
        uint32_t left = row << 1 | 1u, right = row >> 1 | 1u << (BotBoard::COLS - 1);
        for (uint32_t wells = ~row & left & right & BotBoard::FULL; wells; wells &= wells - 1) {
            int c = std::countr_zero(wells);
            sum += ++depth[size_t(c)];
        }
        for (uint32_t filled = row; filled; filled &= filled - 1) depth[size_t(std::countr_zero(filled))] = 0;
    }
    return sum;
}

}  // namespace

BoardEvaluator::Weights BoardEvaluator::Classic() { return Weights{}; }

BoardEvaluator::Weights BoardEvaluator::Challenge() {
    Weights w;
    // Rows that take grey cells away are what wins a level; rows of the player's own cells alone
    // only buy time.
    w.greyLeft = -1.5;
    w.greyCleared = 6;
    w.erodedCells = 2;
    // Tall layouts leave little room above them: the stack counts as high two rows sooner
    // (measured over every level on ten seeds: one lost game in 480 instead of three).
    w.safeHeight = 12;
    return w;
}

BoardEvaluator::Features BoardEvaluator::Measure(const BotBoard& before, const BotShape& shape, int ox, int oy,
                                                 BotBoard& after) {
    Features f;
    after = before;
    after.Place(shape, ox, oy);
    f.landingHeight = oy + (shape.minY + shape.maxY) / 2.0;
    int greyBefore = before.GreyCount();
    uint32_t mask = 0;
    f.rowsCleared = after.ClearFull(&mask);
    if (f.rowsCleared > 0) {
        int own = 0;
        for (size_t i = 0; i < 4; ++i) {
            int r = oy + shape.y[i];
            if (r >= 0 && r < 32 && (mask >> r & 1)) ++own;
        }
        f.erodedCells = f.rowsCleared * own;
    }
    f.topOut = f.rowsCleared == 0 && oy + shape.maxY >= MainController::TOP_OUT_ROW;
    f.greyLeft = after.GreyCount();
    f.greyCleared = greyBefore - f.greyLeft;
    f.height = after.Height();
    f.rowTransitions = RowTransitions(after, f.height);
    f.columnTransitions = ColumnTransitions(after, f.height);
    f.holes = Holes(after, f.height);
    f.wellSums = WellSums(after, f.height);
    return f;
}

double BoardEvaluator::Score(const Features& f, const Weights& w) {
    if (f.topOut) return -1e9;
    double over = f.height > w.safeHeight ? f.height - w.safeHeight : 0;
    return w.landingHeight * f.landingHeight + w.erodedCells * f.erodedCells + w.rowTransitions * f.rowTransitions +
           w.columnTransitions * f.columnTransitions + w.holes * f.holes + w.wellSums * f.wellSums +
           w.danger * over * over + w.greyLeft * f.greyLeft + w.greyCleared * f.greyCleared;
}
