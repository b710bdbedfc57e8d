/*
 * Holds the bit-row arithmetic behind the bot's planning. FromGame fills a board through Set; a
 * trial then finds its resting row with DropRow, writes the cells with Place and removes full rows
 * with ClearFull. Set and ClearFull both keep greyCells equal to the number of bits in the grey
 * rows.
 */
#include "bot/BotBoard.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"

static_assert(BotBoard::COLS == MainController::NUM_COL, "the bot plans on the game's well");
static_assert(BotBoard::CLEAR_ROWS == MainController::CLEAR_ROWS, "the bot clears the rows the game clears");
static_assert(BotBoard::COLS <= 16 && BotBoard::CLEAR_ROWS <= BotBoard::ROWS, "a row is one 16-bit word");

void BotShape::Fit() {
    minX = *std::min_element(x.begin(), x.end());
    maxX = *std::max_element(x.begin(), x.end());
    minY = *std::min_element(y.begin(), y.end());
    maxY = *std::max_element(y.begin(), y.end());
}

BotBoard BotBoard::FromGame(const MainController& mc, const void* skip) {
    BotBoard board;
    for (const Brick* b : mc.bricks) {
        if (b == skip) continue;
        bool isGrey = b->brickType == Brick::STATIC_TYPE;
        for (const BrickPart* p : b->parts)
            board.Set(CellIndex(b->brickPos.x + p->pos.x), CellIndex(b->brickPos.y + p->pos.y), isGrey);
    }
    return board;
}

// Walls and floor count as filled, while the space above the kept rows counts as empty.
bool BotBoard::Filled(int col, int row) const {
    if (col < 0 || col >= COLS || row < 0) return true;
    if (row >= ROWS) return false;
    return rows[size_t(row)] >> col & 1;
}

void BotBoard::Set(int col, int row, bool isGrey) {
    // Hidden layout rows under the floor never meet a falling piece; they are left out.
    if (col < 0 || col >= COLS || row < 0 || row >= ROWS) return;
    uint16_t bit = uint16_t(1u << col);
    // Counting only a newly set bit keeps greyCells right when the same cell is set twice.
    if (isGrey && !(grey[size_t(row)] & bit)) {
        grey[size_t(row)] |= bit;
        ++greyCells;
    }
    rows[size_t(row)] |= bit;
}

bool BotBoard::Fits(const BotShape& s, int ox, int oy) const {
    // Checking the box first keeps the shifts and row indices below from going negative, so Fit
    // must have run since the offsets last changed.
    if (ox + s.minX < 0 || ox + s.maxX >= COLS || oy + s.minY < 0) return false;
    for (size_t i = 0; i < 4; ++i) {
        int r = oy + s.y[i];
        if (r < ROWS && (rows[size_t(r)] >> (ox + s.x[i]) & 1)) return false;
    }
    return true;
}

// Steps down one row at a time, so the shape stops on the first obstacle and never passes through
// to a gap beneath. The floor check in Fits ends the loop.
int BotBoard::DropRow(const BotShape& s, int ox, int oy) const {
    if (!Fits(s, ox, oy)) return INT_MIN;
    while (Fits(s, ox, oy - 1)) --oy;
    return oy;
}

void BotBoard::Place(const BotShape& s, int ox, int oy) {
    assert(Fits(s, ox, oy) && "the planner places only where a piece can rest");
    for (size_t i = 0; i < 4; ++i) Set(ox + s.x[i], oy + s.y[i]);
}

int BotBoard::ClearFull(uint32_t* rowsMask) {
    int cleared = 0;
    uint32_t mask = 0;
    int write = 0;
    // Kept rows are copied down over cleared ones. With rows 0 and 2 full, row 1 moves to 0 and
    // row 3 to 1; the mask is 5 and the result 2. As write never passes read, each row is read
    // before it is overwritten.
    for (int read = 0; read < ROWS; ++read) {
        if (read < CLEAR_ROWS && rows[size_t(read)] == FULL) {
            ++cleared;
            mask |= 1u << read;
            greyCells -= Bits(grey[size_t(read)]);
            continue;
        }
        rows[size_t(write)] = rows[size_t(read)];
        grey[size_t(write)] = grey[size_t(read)];
        ++write;
    }
    // The rows left over at the top still hold old copies and must be emptied.
    for (; write < ROWS; ++write) rows[size_t(write)] = grey[size_t(write)] = 0;
    if (rowsMask) *rowsMask = mask;
    return cleared;
}

int BotBoard::Height() const {
    for (int r = ROWS; r-- > 0;)
        if (rows[size_t(r)]) return r + 1;
    return 0;
}

// Gives the top filled cell plus one, so holes beneath it do not lower the result.
int BotBoard::ColumnHeight(int col) const {
    for (int r = ROWS; r-- > 0;)
        if (rows[size_t(r)] >> col & 1) return r + 1;
    return 0;
}
