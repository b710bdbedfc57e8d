"""A plain challenge-mode simulator and a greedy player, used to check that a level can be won in
its time. It follows the game's rules for a challenge level: pieces drop straight down from the
top, full rows 0..20 clear, every cell drops by the cleared rows beneath it, loose pieces settle as
wholes in waves, the layout is lifted while rows of it wait below the floor, a landing that clears
nothing with its top at row 20 or above loses. The player only drops pieces from above (it never
slides a piece under an overhang), so a level it wins is within reach of a careful person.
"""

import random

NUM_COL = 10
CLEAR_ROWS = 21  # rows 0..20 are counted and cleared
TOP_OUT_ROW = 20
LIFT_ROW = 12

# The seven shapes as cell offsets; every quarter turn is tried by the player.
SHAPES = [
    [(0, 0), (1, 0), (2, 0), (3, 0)],  # I
    [(0, 0), (1, 0), (0, 1), (1, 1)],  # O
    [(0, 0), (1, 0), (2, 0), (1, 1)],  # T
    [(0, 0), (1, 0), (1, 1), (2, 1)],  # S
    [(1, 0), (2, 0), (0, 1), (1, 1)],  # Z
    [(0, 0), (1, 0), (2, 0), (0, 1)],  # L
    [(0, 0), (1, 0), (2, 0), (2, 1)],  # J
]


def _normalize(cells):
    mx = min(x for x, _ in cells)
    my = min(y for _, y in cells)
    return tuple(sorted((x - mx, y - my) for x, y in cells))


def _orientations(shape):
    seen, result, cells = set(), [], shape
    for _ in range(4):
        n = _normalize(cells)
        if n not in seen:
            seen.add(n)
            result.append(n)
        cells = [(y, -x) for x, y in cells]
    return result


ORIENTATIONS = [_orientations(s) for s in SHAPES]

# Seconds a piece costs beyond the player's own moves: the lock delay (0.5), the landing
# highlight (0.2) and the delay before the next piece (0.2).
PIECE_OVERHEAD = 0.9
CLEAR_PAUSE = 0.4
LIFT_WAIT = 0.2


def layout_positions(rows):
    """Cells of a layout given as text rows of '#' and '.', top row first: (x, layout row)."""
    n = len(rows)
    return [(x, n - 1 - i) for i, row in enumerate(rows) for x, ch in enumerate(row) if ch == '#']


class Board:
    def __init__(self, rows):
        n = len(rows)
        base = min(0, LIFT_ROW - n)
        self.owner = {}  # (x, y) -> piece id
        self.pieces = {}  # id -> set of cells, in creation order (dicts keep it)
        self.layout = 0
        self.pieces[0] = set()
        for x, y in layout_positions(rows):
            self.pieces[0].add((x, y + base))
            self.owner[(x, y + base)] = 0
        self.next_id = 1
        self.top_row = -1

    def copy(self):
        b = Board.__new__(Board)
        b.owner = dict(self.owner)
        b.pieces = {k: set(v) for k, v in self.pieces.items()}
        b.layout = self.layout
        b.next_id = self.next_id
        b.top_row = self.top_row
        return b

    def spawn_row(self):
        return max(self.top_row + 2, 19)

    def drop_position(self, cells, x0):
        """Row where a piece of these offsets at column x0 comes to rest, or None."""
        y = self.spawn_row()
        if any((x0 + dx, y + dy) in self.owner for dx, dy in cells):
            return None
        while y > 0 and not any((x0 + dx, y + dy - 1) in self.owner for dx, dy in cells):
            y -= 1
        return y

    def place(self, cells, x0, y0):
        pid = self.next_id
        self.next_id += 1
        absolute = {(x0 + dx, y0 + dy) for dx, dy in cells}
        self.pieces[pid] = absolute
        for c in absolute:
            self.owner[c] = pid
        return pid

    def full_rows(self):
        counts = [0] * CLEAR_ROWS
        for (_, y) in self.owner:
            if 0 <= y < CLEAR_ROWS:
                counts[y] += 1
        return [r for r in range(CLEAR_ROWS) if counts[r] >= NUM_COL]

    def clear(self, rows):
        rows = sorted(rows)
        new_owner = {}
        for pid in list(self.pieces):
            kept = set()
            for (x, y) in self.pieces[pid]:
                if y in rows:
                    continue
                below = sum(1 for r in rows if r < y)
                kept.add((x, y - below))
            if kept:
                self.pieces[pid] = kept
                for c in kept:
                    new_owner[c] = pid
            else:
                del self.pieces[pid]
        self.owner = new_owner

    def can_fall(self, pid):
        cells = self.pieces[pid]
        if min(y for _, y in cells) <= 0:
            return False
        return all(self.owner.get((x, y - 1), pid) == pid for x, y in cells)

    def move(self, pid, dy):
        cells = self.pieces[pid]
        for c in cells:
            del self.owner[c]
        moved = {(x, y + dy) for x, y in cells}
        self.pieces[pid] = moved
        for c in moved:
            self.owner[c] = pid

    def settle(self):
        """Waves of loose pieces falling as wholes; returns the number of waves."""
        waves = 0
        while True:
            falling = [pid for pid in self.pieces if self.can_fall(pid)]
            if not falling:
                return waves
            waves += 1
            while falling:
                still = []
                for pid in falling:
                    if self.can_fall(pid):
                        self.move(pid, -1)
                        still.append(pid)
                falling = still

    def lift(self):
        if self.layout not in self.pieces:
            return 0
        ys = [y for _, y in self.pieces[self.layout]]
        top, bottom = max(ys), min(ys)
        if top < LIFT_ROW - 1 and bottom < 0:
            row = min(LIFT_ROW - 1 - top, -bottom)
            for pid in list(self.pieces):
                self.move(pid, row)
            return row
        return 0

    def resolve(self, pid):
        """Resolves a landing; returns (outcome, clears, seconds) with outcome 'win', 'lose' or None."""
        top = max(y for _, y in self.pieces[pid])
        self.top_row = max(self.top_row, top)
        clears, seconds = 0, 0.0
        while True:
            rows = self.full_rows()
            if not rows:
                break
            clears += 1
            seconds += CLEAR_PAUSE
            self.clear(rows)
            if self.layout not in self.pieces:
                return 'win', clears, seconds
            self.settle()
        if pid in self.pieces and max(y for _, y in self.pieces[pid]) >= TOP_OUT_ROW:
            return 'lose', clears, seconds
        if clears and self.lift():
            seconds += LIFT_WAIT
        return None, clears, seconds

    def layout_cells(self):
        return len(self.pieces.get(self.layout, ()))

    def features(self):
        """Row transitions, column transitions, holes and well depth over the visible rows."""
        occ = self.owner
        heights = [0] * NUM_COL
        for (x, y) in occ:
            if 0 <= y < CLEAR_ROWS:
                heights[x] = max(heights[x], y + 1)
        top = max(heights)
        row_t = col_t = holes = wells = 0
        for y in range(top):
            prev = True
            for x in range(NUM_COL):
                filled = (x, y) in occ
                if filled != prev:
                    row_t += 1
                prev = filled
            if not prev:
                row_t += 1
        for x in range(NUM_COL):
            prev = True
            for y in range(top + 1):
                filled = (x, y) in occ
                if filled != prev:
                    col_t += 1
                if not filled and y < heights[x]:
                    holes += 1
                prev = filled
        for x in range(NUM_COL):
            left = heights[x - 1] if x > 0 else CLEAR_ROWS
            right = heights[x + 1] if x < NUM_COL - 1 else CLEAR_ROWS
            depth = min(left, right) - heights[x]
            if depth > 0:
                wells += depth * (depth + 1) // 2
        return row_t, col_t, holes, wells, top


def evaluate(board, outcome, clears, landing):
    if outcome == 'win':
        return 1e9
    if outcome == 'lose':
        return -1e9
    row_t, col_t, holes, wells, top = board.features()
    return (-12.0 * board.layout_cells() + 4.0 * clears - 4.5 * landing - 3.2 * row_t - 9.3 * col_t
            - 7.9 * holes - 3.4 * wells - 10.0 * max(0, top - 16))


def moves(board, shape):
    """Every drop of a shape: (board after the landing, outcome, seconds, score)."""
    for cells in ORIENTATIONS[shape]:
        width = max(x for x, _ in cells) + 1
        for x0 in range(NUM_COL - width + 1):
            y0 = board.drop_position(cells, x0)
            if y0 is None:
                continue
            b = board.copy()
            pid = b.place(cells, x0, y0)
            outcome, clears, seconds = b.resolve(pid)
            yield b, outcome, seconds, evaluate(b, outcome, clears, y0)


def best_move(board, shape, preview=None):
    """The best drop of a shape, looking one piece ahead when the next shape is known."""
    best = None
    for b, outcome, seconds, score in moves(board, shape):
        total = score
        if preview is not None and outcome is None:
            follow = [s2 for _, _, _, s2 in moves(b, preview)]
            total = max(follow) if follow else -1e9
        if best is None or total > best[0]:
            best = (total, b, outcome, seconds)
    return best


def play(rows, seed, think, time_limit, max_pieces=400):
    """Plays a level; returns (won, seconds used, pieces used)."""
    rng = random.Random(seed)
    board = Board(rows)
    current, upcoming, hold = rng.randrange(7), rng.randrange(7), None
    seconds, pieces = 0.0, 0
    while pieces < max_pieces and seconds <= time_limit:
        options = [('play', current, upcoming)]
        if hold is None:
            options.append(('hold', upcoming, None))
        elif hold != current:
            options.append(('swap', hold, upcoming))
        results = []
        for kind, shape, preview in options:
            found = best_move(board, shape, preview)
            if found:
                results.append((found[0], kind, found))
        if not results:
            return False, seconds, pieces
        _, kind, (score, board, outcome, extra) = max(results, key=lambda r: r[0])
        pieces += 1
        seconds += think + PIECE_OVERHEAD + extra
        if kind == 'play':
            current, upcoming = upcoming, rng.randrange(7)
        elif kind == 'hold':
            hold = current
            current, upcoming = rng.randrange(7), rng.randrange(7)
        else:
            hold = current
            current, upcoming = upcoming, rng.randrange(7)
        if outcome == 'win':
            return seconds <= time_limit, seconds, pieces
        if outcome == 'lose':
            return False, seconds, pieces
    return False, seconds, pieces
