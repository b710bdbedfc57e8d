#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/GameObject.h"
#include "game/Brick.h"
#include "game/MainController.h"

// Lays `count` landed cells on the board of the running game, row by row from the floor, one hole
// per row so that no row is ever full, as whole pieces of four cells the way real play leaves them.
inline void FillBoard(int count) {
    MainController& mc = *MainController::instance;
    std::vector<GridPos> cells;
    for (int row = 0; int(cells.size()) < count; ++row)
        for (int col = 0; col < MainController::NUM_COL && int(cells.size()) < count; ++col)
            if (col != (row * 3) % MainController::NUM_COL) cells.push_back({float(col), float(row)});
    for (size_t i = 0; i < cells.size(); i += 4) {
        std::vector<GridPos> group(cells.begin() + std::ptrdiff_t(i),
                                   cells.begin() + std::ptrdiff_t(std::min(cells.size(), i + 4)));
        Brick* b = Instantiate<Brick>(mc.brickTemplate, mc.brickRegion);
        b->SpawnStaticBrick(group);
        b->brickType = int(i / 4) % 7;
        b->movable = false;
        b->UpdateCorner();
        mc.bricks.insert(mc.bricks.begin(), b);
    }
}
