#!/usr/bin/env python3
"""Writes the challenge levels to content/World_<w>/level_<l>.json and prints their figures.

    tools/make_levels.py            write the files and print the table
    tools/make_levels.py --verify   also let the simulated player try every level (tools/level_sim.py)

Each layout is drawn below with '#' for a grey cell and '.' for an empty position, top row first.
Time limits come from the number of grey cells and the number of empty positions the player has
to fill, at per-world rates that tighten from world to world and within a world.
"""

import json
import math
import os
import statistics
import sys
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import level_sim  # noqa: E402

CONTENT = os.path.join(os.path.dirname(HERE), "content")


def sky(*heights):
    """A layout of column heights: every empty position is open to the top."""
    n = max(heights)
    return ["".join("#" if h > y else "." for h in heights) for y in range(n - 1, -1, -1)]


def wall(n, first="##..##..##", second="..##..##.."):
    """n rows of an alternating pattern, starting with `first` at the top."""
    return [first if i % 2 == 0 else second for i in range(n)]


def checker(n, start=0):
    return wall(n, "#.#.#.#.#." if start == 0 else ".#.#.#.#.#", ".#.#.#.#.#" if start == 0 else "#.#.#.#.#.")


# World, then its levels in order: (difficulty, rows).
WORLDS = [
    # BEGINNER: short skylines, every empty position open from above.
    [
        (1, sky(2, 2, 2, 1, 0, 0, 1, 2, 2, 2)),
        (1, sky(2, 1, 2, 2, 2, 2, 2, 2, 0, 0)),
        (1, sky(3, 3, 2, 1, 0, 0, 1, 2, 3, 3)),
        (2, sky(0, 1, 2, 3, 3, 3, 3, 2, 1, 0)),
        (2, sky(4, 4, 3, 3, 0, 2, 2, 4, 4, 1)),
        (2, sky(2, 3, 4, 4, 0, 4, 4, 3, 2, 1)),
        (3, sky(5, 4, 3, 2, 1, 0, 1, 2, 3, 4)),
        (3, sky(5, 5, 0, 4, 4, 3, 3, 2, 5, 5)),
        (3, sky(6, 5, 5, 4, 0, 0, 4, 5, 5, 6)),
        (4, sky(6, 6, 3, 3, 6, 6, 0, 2, 2, 6)),
        (4, sky(7, 6, 5, 0, 4, 4, 0, 5, 6, 7)),
        (4, sky(7, 7, 6, 5, 4, 0, 3, 6, 7, 7)),
    ],
    # ADVANCED: gaps inside rows, overhangs, and the first layouts taller than the well's start.
    [
        (3, [
            "##.....###",
            "###...####",
            "###..#####",
            "####.####.",
            "####.###..",
            "###..##...",
        ]),
        (3, [
            "#........#",
            "##......##",
            "###.##.###",
            "###.##.###",
            "##..##..##",
            "##.####.##",
            "#..####..#",
        ]),
        (4, [
            "###....###",
            "####..####",
            "####..####",
            "#.######.#",
            "#.######.#",
            "#..####..#",
            "##.####.##",
            "##..##..##",
        ]),
        (4, [
            "....######",
            "#....#####",
            "##....####",
            "###....###",
            "####....##",
            "#####....#",
            "######....",
            "#######...",
        ]),
        (5, [
            "#.......##",
            "##.....###",
            "##.#.#.###",
            "##.#.#.###",
            "#..#.#..##",
            "#.##.##.##",
            "#.##.##.##",
            "#.##.##..#",
            "..##.###.#",
        ]),
        (5, [
            "........##",
            "#.....####",
            "##..######",
            "##.#######",
            "##.####..#",
            "##.###...#",
            "#..##..###",
            "#.##..####",
            "#....#####",
            "##..######",
        ]),
        (5, [
            "##......##",
            "###....###",
            "####..####",
            "####..####",
            "###....###",
            "##..##..##",
            "##.####.##",
            "#..####..#",
            "#.######.#",
            "#.######.#",
            "..######..",
        ]),
        (6, [
            "#........#",
            "##......##",
            "###....###",
            "###.##.###",
            "##..##..##",
            "##.####.##",
            "##.####.##",
            "#..####..#",
            "#.######.#",
            "#.######.#",
            "#.######.#",
            "..######..",
            "...####...",
        ]),
        (6, [
            "##......##",
            "####..####",
            "####..####",
            "###....###",
            "##..##..##",
            "#..####..#",
            "..######..",
            "..######..",
            "#..####..#",
            "##..##..##",
            "###....###",
            "####..####",
            "####..####",
            "###....###",
        ]),
        (6, sky(10, 9, 9, 8, 0, 7, 8, 9, 9, 10) + [
            "####.#####",
            "###...####",
            "##.....###",
            "##.....###",
        ]),
        (7, [
            "###....###",
            "###.##.###",
            "##..##..##",
            "##.####.##",
            "#..####..#",
            "#.##..##.#",
            "#.#....#.#",
            "#.#....#.#",
            "#.##..##.#",
            "#..####..#",
            "##.####.##",
            "##..##..##",
            "###.##.###",
            "###....###",
            "####..####",
        ]),
        (7, sky(9, 8, 7, 6, 0, 0, 6, 7, 8, 9) + [
            "###.##.###",
            "##..##..##",
            "#..####..#",
            "..######..",
            "#..####..#",
            "##..##..##",
            "###.##.###",
        ]),
    ],
    # MASTER: holes closed from above, caves, a brick-wall or checkerboard band, tall layouts.
    [
        (5, [
            "###....###",
            "####..####",
            "####..####",
            "###.##.###",
            "###.##.###",
            "##.####.##",
            "##.####.##",
            "#..####..#",
            "#.######.#",
        ]),
        (6, [
            "#...######",
            "##..######",
            "##.#######",
            "##.#...###",
            "##.#.#####",
            "##...##..#",
            "######...#",
            "#####..###",
            "####..####",
            "###..#####",
        ]),
        (6, wall(2) + [
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
        ]),
        (7, [
            "##......##",
            "##.####.##",
            "##.#..#.##",
            "##.#..#.##",
            "##...##..#",
            "#####.####",
            "####...###",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            ".########.",
        ]),
        (7, [
            "#.######.#",
            "#..####..#",
            "##..##..##",
            "###....###",
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "###....###",
        ]),
        (8, checker(2) + [
            "###.##.###",
            "####..####",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.########",
            "..########",
            "#.#####..#",
            "##.###.###",
            "###.#.####",
            "####.#####",
        ]),
        (8, [
            "#...##...#",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "###....###",
        ]),
        (8, wall(2, "###..###..", "..###..###") + [
            "#####.####",
            "####.#.###",
            "###.###.##",
            "##.#####.#",
            "#.#######.",
            "##.#####.#",
            "###.###.##",
            "####.#.###",
            "#####.####",
            "####...###",
            "###.....##",
            "####...###",
            "#####.####",
        ]),
        (9, [
            "##......##",
            "##.####.##",
            "##.#..#.##",
            "##.#.##.##",
            "##...##..#",
            "######.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.#######.",
            "##.#####.#",
            "###.###.##",
            "####.#.###",
            "#####.####",
            "####...###",
        ]),
        (9, wall(2) + [
            "####..####",
            "###.##.###",
            "##..##..##",
            "#..####..#",
            "#.######.#",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "###....###",
            "####..####",
            "#####.####",
            "####.#####",
            "###.######",
            "##..######",
        ]),
        (10, [
            "#...##...#",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "#.##..##.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "#####.####",
            "####.#####",
            "###..#####",
            "##..######",
        ]),
        (10, wall(2) + [
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            ".########.",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "###....###",
            "##..##..##",
            "###....###",
            "####..####",
            "###....###",
        ]),
    ],
    # EXPERT: everything at once, fast pieces, the tallest layouts.
    [
        (8, checker(2) + [
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "###.######",
            "##.#######",
            "#..#######",
        ]),
        (8, [
            "#...######",
            "#.#.######",
            "#.#...####",
            "#.###.####",
            "#.....###.",
            "########..",
            "#######.##",
            "######.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##..######",
        ]),
        (9, wall(2, "###..###..", "..###..###") + [
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "..######..",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "#####.####",
            "####.#####",
        ]),
        (9, [
            "#.#.#.#.#.",
            ".#.#.#.#.#",
            "###.##.###",
            "##.####.##",
            "#.##..##.#",
            "#.#.##.#.#",
            "#...##...#",
            "######.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.########",
            "..########",
        ]),
        (10, [
            "##......##",
            "##.####.##",
            "##.#..#.##",
            "##.#.##.##",
            "##...##..#",
            "######.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.#######.",
            "##.#####.#",
            "###.###.##",
            "####.#.###",
            "#####.####",
        ]),
        (10, checker(2) + [
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.##..##.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "#####.####",
            "####.#.###",
            "###.###.##",
            "##.#####.#",
            "###.####.#",
            "####..####",
            "###..#####",
            "##..######",
        ]),
        (10, [
            "#...##...#",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "#####.####",
            "####.#.###",
            "###.###.##",
            "##.#####.#",
            "#.#######.",
            "##.#####.#",
            "###.###.##",
            "####.#.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##..######",
        ]),
        (11, wall(2) + [
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.##..##.#",
            "#.#.##.#.#",
            "#...##...#",
            "######.###",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.########",
            "..########",
            "#.#####..#",
            "##.###.###",
            "###.#.####",
        ]),
        (11, [
            "##......##",
            "##.####.##",
            "##.#..#.##",
            "##.#.##.##",
            "##...##..#",
            "######.###",
            "#####.####",
            "####.#.###",
            "###.###.##",
            "##.#####.#",
            "#.#######.",
            "##.#####.#",
            "###.###.##",
            "####.#.###",
            "#####.####",
            "####..####",
            "###.##.###",
            "##.####.##",
        ]),
        (12, checker(2) + [
            "###.##.###",
            "##.####.##",
            "#.######.#",
            ".########.",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "#####.####",
            "####.#####",
            "###.######",
            "##.#######",
            "#.########",
            "..########",
            "#.#####..#",
            "##.###.###",
            "###.#.####",
        ]),
        (12, [
            "#...##...#",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "####..####",
            "###.##.###",
            "##.####.##",
            "#.######.#",
            "##.####.##",
            "###.##.###",
            "####..####",
            "#####.####",
            "####..####",
            "###..#####",
            "##..######",
            "#..#######",
            "##..######",
            "###..#####",
            "####..####",
        ]),
        (12, [
            "##......##",
            "###.##.###",
            "#...##...#",
            "#.######.#",
            "#.#....#.#",
            "#.#.##.#.#",
            "#...##...#",
            "######.###",
            "#####..###",
            "####..####",
            "###..#####",
            "##..######",
            "###..#####",
            "####..####",
            "#####..###",
            "######..##",
            "#####..###",
            "####..####",
            "###.##.###",
            "##.####.##",
            "#..####..#",
            "..######..",
        ]),
    ],
]

# Seconds per grey cell at the first and last level of each world, and the least time per empty
# position to fill, so that layouts with many holes still leave room to work.
GREY_RATE = [(3.5, 2.5), (2.5, 2.1), (2.1, 1.9), (2.0, 1.7)]
EMPTY_RATE = [4.0, 3.5, 3.4, 3.6]
# Seconds a good player needs to steer one piece at each world's speeds, for the simulated player.
THINK = [1.6, 1.5, 1.4, 1.3]


def figures(w, l, difficulty, rows):
    grey = sum(r.count("#") for r in rows)
    empty = sum(r.count(".") for r in rows)
    first, last = GREY_RATE[w]
    count = len(WORLDS[w])
    rate = first + (last - first) * (l / (count - 1) if count > 1 else 0)
    time = max(grey * rate, empty * EMPTY_RATE[w])
    time = int(math.ceil(time / 5.0) * 5)
    return {"grey": grey, "empty": empty, "rate": rate, "time": time, "rows": len(rows),
            "difficulty": difficulty}


def problems(rows):
    found = []
    for i, row in enumerate(rows):
        if len(row) != 10 or set(row) - set("#."):
            found.append(f"row {i + 1} is not 10 positions of '#' and '.'")
        elif "." not in row:
            found.append(f"row {i + 1} is full")
        elif "#" not in row:
            found.append(f"row {i + 1} holds no cell")
    return found


def bricks_text(rows):
    return ".\n".join(" ".join("x" if c == "#" else "o" for c in row) for row in rows)


def verify(job):
    w, l, rows, time, seeds = job
    think = THINK[w]
    results = [level_sim.play(rows, seed * 7919 + w * 100 + l, think, time) for seed in range(seeds)]
    return w, l, time, results


def main():
    verify_runs = any(a.startswith("--verify") for a in sys.argv)
    only = [int(x) for a in sys.argv if a.startswith("--verify=") for x in a.split("=")[1].split(",")]
    seeds = 12
    bad = False
    jobs = []
    print(f"{'level':>6} {'rows':>4} {'diff':>4} {'grey':>4} {'empty':>5} {'time':>5} {'s/grey':>6} {'s/empty':>7}")
    for w, levels in enumerate(WORLDS):
        folder = os.path.join(CONTENT, f"World_{w + 1}")
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        for l, (difficulty, rows) in enumerate(levels):
            for p in problems(rows):
                print(f"World_{w + 1}/level_{l + 1}: {p}")
                bad = True
            f = figures(w, l, difficulty, rows)
            print(f"{w + 1:>3}-{l + 1:<2} {f['rows']:>4} {difficulty:>4} {f['grey']:>4} {f['empty']:>5} {f['time']:>5} "
                  f"{f['time'] / f['grey']:>6.2f} {f['time'] / f['empty']:>7.2f}")
            level = {"bricks": bricks_text(rows), "time": f["time"], "difficulty": difficulty}
            with open(os.path.join(folder, f"level_{l + 1}.json"), "w") as out:
                json.dump(level, out, indent=2)
                out.write("\n")
            if not only or w + 1 in only:
                jobs.append((w, l, rows, f["time"], seeds))
    if verify_runs:
        print("\nsimulated player, %d games per level: wins, median and worst seconds used of the limit" % seeds)
        with ProcessPoolExecutor() as pool:
            for w, l, time, results in pool.map(verify, jobs):
                wins = [r for r in results if r[0]]
                used = [r[1] for r in wins]
                median = statistics.median(used) if used else float("nan")
                worst = max(used) if used else float("nan")
                pieces = statistics.median([r[2] for r in wins]) if wins else 0
                # The simulated player is weaker than a good player: it never slides a piece under an
                # overhang and looks only one piece ahead. Expert levels may beat it now and then.
                need = (2 / 3 if w == len(WORLDS) - 1 else 5 / 6) * len(results)
                flag = "" if len(wins) >= need and median <= 0.85 * time else "  <-- check"
                print(f"{w + 1:>3}-{l + 1:<2} wins {len(wins):>2}/{len(results)}  median {median:6.1f}s  "
                      f"worst {worst:6.1f}s  of {time:>4}s  pieces {pieces:5.1f}{flag}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
