#pragma once

#include "bot/BotBoard.h"

// Scores a placement by what it leaves behind: higher is better. The features are the usual
// measures of a tidy well (how high the piece came to rest, the rows it cleared, holes, row and
// column transitions, wells) plus, in a challenge game, the grey layout cells still standing.
class BoardEvaluator {
public:
    // What one placement did and left behind.
    struct Features {
        double landingHeight = 0;
        int rowsCleared = 0;
        // Rows cleared times the piece's own cells in them.
        int erodedCells = 0;
        int rowTransitions = 0;
        int columnTransitions = 0;
        int holes = 0;
        // Sum over wells of 1 + 2 + ... + depth.
        int wellSums = 0;
        int height = 0;
        int greyLeft = 0;
        int greyCleared = 0;
        // The landing ends the game: its top is at the top-out row and it cleared nothing.
        bool topOut = false;
    };

    // Weights of each feature; a challenge game adds the grey terms.
    struct Weights {
        double landingHeight = -4.5;
        double erodedCells = 3.4;
        double rowTransitions = -3.2;
        double columnTransitions = -9.3;
        double holes = -7.9;
        double wellSums = -3.4;
        // Height beyond the safe zone costs this much per row, squared.
        double danger = -30;
        int safeHeight = 14;
        double greyLeft = 0;
        double greyCleared = 0;
    };

    // Weights for classic games, and for challenge games where the grey cells must go.
    static Weights Classic();
    static Weights Challenge();

    // The features of placing `shape` at (ox, oy) on `before`; `after` receives the board with the
    // piece placed and the full rows cleared.
    static Features Measure(const BotBoard& before, const BotShape& shape, int ox, int oy, BotBoard& after);
    static double Score(const Features& f, const Weights& w);
};
