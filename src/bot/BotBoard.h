#pragma once

#include <array>
#include <cstdint>
#include <vector>

class MainController;

// One orientation of a piece as the bot sees it: four cell offsets from the piece's origin.
struct BotShape {
    std::array<int, 4> x{};
    std::array<int, 4> y{};
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    // Recomputes the box from the offsets.
    void Fit();
};

// The well as the bot plans on it: one bit per cell, a row per 16-bit word, row 0 at the bottom.
// It copies the landed cells out of the controller and then lets the bot try placements on its
// own copy, so planning never touches the game's pieces.
class BotBoard {
public:
    // Board width, rows the bot keeps, and the rows that can clear (the width and the clearing rows
    // are the game's, checked against MainController where the board is read).
    static constexpr int COLS = 10;
    static constexpr int ROWS = 64;
    static constexpr int CLEAR_ROWS = 21;
    static constexpr uint16_t FULL = (1u << COLS) - 1;

    // Every cell of every piece on the board except `skip` (the current piece), and the grey
    // cells of the challenge layout apart in `grey`.
    static BotBoard FromGame(const MainController& mc, const void* skip);

    bool Filled(int col, int row) const;
    void Set(int col, int row, bool grey = false);
    // Whether the shape at origin (ox, oy) lies within the walls, above the floor and on free cells.
    bool Fits(const BotShape& s, int ox, int oy) const;
    // Row the shape comes to rest on when it falls straight down from `oy`; INT_MIN when it does
    // not fit where it starts.
    int DropRow(const BotShape& s, int ox, int oy) const;
    // Puts the shape's cells on the board.
    void Place(const BotShape& s, int ox, int oy);
    // Clears every full row among the clearable ones, as the game does, shifting the rows above
    // down. Returns the number of rows cleared; `rowsMask` gets one bit per cleared row.
    int ClearFull(uint32_t* rowsMask = nullptr);
    // Height of the highest filled cell plus one (0 for an empty well).
    int Height() const;
    int ColumnHeight(int col) const;
    int GreyCount() const { return greyCells; }

    // Cells set in a row word. Written out because the build targets processors without a
    // population-count instruction, where the library call costs more than this.
    static constexpr int Bits(uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        v = (v + (v >> 4)) & 0x0f0f0f0fu;
        return int((v * 0x01010101u) >> 24);
    }

    std::array<uint16_t, ROWS> rows{};
    std::array<uint16_t, ROWS> grey{};
    int greyCells = 0;
};
