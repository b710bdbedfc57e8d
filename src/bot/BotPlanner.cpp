#include "bot/BotPlanner.h"

#include <algorithm>
#include <climits>

#include "game/Brick.h"
#include "game/GridPos.h"

namespace {

// Whether any cell of the shape at (ox, oy) lands on a taken cell; walls and floor are not cells.
bool OnTakenCell(const BotBoard& board, const BotShape& s, int ox, int oy) {
    for (size_t i = 0; i < 4; ++i) {
        int c = ox + s.x[i], r = oy + s.y[i];
        if (c >= 0 && c < BotBoard::COLS && r >= 0 && board.Filled(c, r)) return true;
    }
    return false;
}

// A press of the turn key: the game refuses a turn that goes under the floor or onto a cell,
// kicks the turned piece off the walls, and undoes a kick that lands on a cell.
bool PressTurn(const BotBoard& board, int type, BotShape& shape, int& x, int y) {
    BotShape t = BotPlanner::Turned(type, shape);
    if (y + t.minY < 0 || OnTakenCell(board, t, x, y)) return false;
    int nx = x;
    if (nx + t.minX < 0) nx -= nx + t.minX;
    if (nx + t.maxX > BotBoard::COLS - 1) nx -= nx + t.maxX - (BotBoard::COLS - 1);
    if (OnTakenCell(board, t, nx, y)) return true;  // turned back, but the press was spent
    shape = t;
    x = nx;
    return true;
}

// The same cells in any order: turning the square only makes its cells trade places.
bool SameShape(const BotShape& a, const BotShape& b) {
    for (size_t i = 0; i < 4; ++i) {
        bool found = false;
        for (size_t j = 0; j < 4 && !found; ++j) found = a.x[i] == b.x[j] && a.y[i] == b.y[j];
        if (!found) return false;
    }
    return true;
}

struct Scored {
    BotPlanner::Placement p;
    BotBoard after;
    double score;
};

std::vector<Scored> ScoreAll(const BotBoard& board, int type, const BotShape& start, int x, int y,
                             const BoardEvaluator::Weights& w) {
    std::vector<Scored> out;
    for (const auto& p : BotPlanner::Reachable(board, type, start, x, y)) {
        Scored s{p, {}, 0};
        s.score = BoardEvaluator::Score(BoardEvaluator::Measure(board, p.shape, p.x, p.y, s.after), w);
        out.push_back(s);
    }
    std::sort(out.begin(), out.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.p.turns < b.p.turns;
    });
    return out;
}

// Best score the following piece can reach on a board, from its start at the top.
double BestFollowing(const BotBoard& board, int type, int spawnRow, const BoardEvaluator::Weights& w) {
    double best = -1e18;
    BotShape start = BotPlanner::SpawnShape(type);
    for (const auto& p : BotPlanner::Reachable(board, type, start, 5, spawnRow)) {
        BotBoard after;
        best = std::max(best, BoardEvaluator::Score(BoardEvaluator::Measure(board, p.shape, p.x, p.y, after), w));
    }
    return best;
}

}  // namespace

BotShape BotPlanner::SpawnShape(int type) {
    BotShape s;
    const auto& cells = Brick::BRICK_POS[size_t(std::clamp(type, 0, 6))];
    for (size_t i = 0; i < 4; ++i) {
        s.x[i] = CellIndex(cells[i].x);
        s.y[i] = CellIndex(cells[i].y);
    }
    s.Fit();
    return s;
}

BotShape BotPlanner::Turned(int type, const BotShape& s) {
    // About a cell centre (0, 0): (x, y) -> (y, -x); about a cell corner (0.5, 0.5): (y, 1 - x).
    bool corner = Brick::ROTATE_POINTS[size_t(std::clamp(type, 0, 6))].x != 0;
    BotShape t;
    for (size_t i = 0; i < 4; ++i) {
        t.x[i] = s.y[i];
        t.y[i] = (corner ? 1 : 0) - s.x[i];
    }
    t.Fit();
    return t;
}

std::vector<BotPlanner::Placement> BotPlanner::Reachable(const BotBoard& board, int type, const BotShape& start,
                                                         int x, int y) {
    std::vector<Placement> out;
    std::vector<BotShape> seen;
    BotShape shape = start;
    int ox = x;
    for (int turns = 0; turns < 4; ++turns) {
        if (turns > 0 && !PressTurn(board, type, shape, ox, y)) break;
        if (!board.Fits(shape, ox, y)) break;
        bool repeat = std::any_of(seen.begin(), seen.end(), [&](const BotShape& s) { return SameShape(s, shape); });
        if (repeat) continue;
        seen.push_back(shape);
        for (int dir : {0, -1, 1}) {
            for (int tx = ox + (dir == 0 ? 0 : dir);; tx += dir) {
                if (!board.Fits(shape, tx, y)) break;
                int landY = board.DropRow(shape, tx, y);
                out.push_back({turns, tx, landY, shape});
                if (dir == 0) break;
            }
        }
    }
    return out;
}

BotPlanner::Plan BotPlanner::Choose(const Situation& s) {
    BoardEvaluator::Weights w = s.challenge ? BoardEvaluator::Challenge() : BoardEvaluator::Classic();
    Plan best;

    auto consider = [&](bool hold, int type, const BotShape& start, int x, int y, int following) {
        std::vector<Scored> first = ScoreAll(s.board, type, start, x, y, w);
        // Only the most promising first placements are worth a look at the piece after them.
        if (first.size() > size_t(LOOKAHEAD_WIDTH)) first.resize(size_t(LOOKAHEAD_WIDTH));
        for (const Scored& f : first) {
            double total = f.score;
            if (f.score > -1e8) {
                int top = f.p.y + f.p.shape.maxY;
                int spawn = std::max(s.spawnRow, top + 2);
                total += BestFollowing(f.after, following, spawn, w);
            }
            if (!best.valid || total > best.score) {
                best = {hold, f.p.turns, f.p.x, f.p.y, total, true};
            }
        }
    };

    consider(false, s.type, s.shape, s.x, s.y, s.next);
    if (s.holdable && s.held != s.type) {
        int played = s.held >= 0 ? s.held : s.next;
        int following = s.held >= 0 ? s.next : s.next2;
        // A held piece comes back at the top in its starting orientation.
        Plan keep = best;
        consider(true, played, SpawnShape(played), 5, s.spawnRow, following);
        // Holding costs a little time; prefer not to unless it is clearly better.
        if (best.hold && best.score < keep.score + 1) best = keep;
    }
    return best;
}
