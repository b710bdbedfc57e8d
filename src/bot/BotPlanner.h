#pragma once

#include <vector>

#include "bot/BoardEvaluator.h"
#include "bot/BotBoard.h"

// Chooses where the current piece should go: every number of quarter turns and every column the
// piece can reach from where it is, with and without the hold box, each scored by the board it
// leaves and by the best place it leaves for the piece after it.
class BotPlanner {
public:
    // One reachable resting place: the turns pressed, the origin column after them, the row the
    // piece rests on and its cells in that orientation.
    struct Placement {
        int turns = 0;
        int x = 0;
        int y = 0;
        BotShape shape;
    };

    // What the bot sees of a piece and the queue when it plans.
    struct Situation {
        BotBoard board;
        // The current piece: shape number, its cell offsets now, and its origin.
        int type = 0;
        BotShape shape;
        int x = 0, y = 0;
        // The hold box: whether the current piece may be held, and the held shape (-1 when empty).
        bool holdable = false;
        int held = -1;
        // The two preview shapes.
        int next = 0, next2 = 0;
        // Row new pieces start on after this landing (ignoring its own height).
        int spawnRow = 19;
        bool challenge = false;
    };

    // The chosen move: hold first or not, then turns, then the column, then the drop.
    struct Plan {
        bool hold = false;
        int turns = 0;
        int targetX = 0;
        int landY = 0;
        double score = -1e18;
        bool valid = false;
    };

    // How many of the best first placements are looked at with the next piece.
    static constexpr int LOOKAHEAD_WIDTH = 8;

    static Plan Choose(const Situation& s);

    // The shape number's cells in its starting orientation.
    static BotShape SpawnShape(int type);
    // One quarter turn clockwise, as the game turns the shape.
    static BotShape Turned(int type, const BotShape& s);
    // Every resting place the piece reaches from (x, y) by turning first and then moving across.
    static std::vector<Placement> Reachable(const BotBoard& board, int type, const BotShape& start, int x, int y);
};
