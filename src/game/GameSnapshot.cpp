/*
 * Publishes the state of the running game as Json through a snapshot provider registered between
 * OnCreate and OnDestroy. Fill only reads the live controller and its pieces, so a snapshot leaves
 * the game unchanged. Cells go out as whole-number column and row pairs.
 */
#include "game/GameSnapshot.h"

#include <cmath>

#include "engine/Snapshot.h"
#include "engine/Text.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"

namespace {

const char* StateName(MainController::GAMESTATE state) {
    switch (state) {
        case MainController::GAMESTATE::PLAYING: return "PLAYING";
        case MainController::GAMESTATE::PAUSED: return "PAUSED";
        case MainController::GAMESTATE::ENDGAME: return "ENDGAME";
    }
    return "?";
}

// Clock values to the microsecond, so that float noise never shows in the output.
double Seconds(float v) { return std::round(double(v) * 1e6) / 1e6; }

// Origin plus offset gives the board cell: a piece at (4, 18) with a cell at (1, -1) yields [5,
// 17].
Json Cells(const Brick* b) {
    Json cells = Json::array();
    for (const BrickPart* p : b->parts)
        cells.push_back({CellIndex(b->brickPos.x + p->pos.x), CellIndex(b->brickPos.y + p->pos.y)});
    return cells;
}

}  // namespace

void GameSnapshot::OnCreate() { Snapshot::AddProvider(PROVIDER, Fill); }

void GameSnapshot::OnDestroy() { Snapshot::RemoveProvider(PROVIDER); }

void GameSnapshot::Fill(Json& s) {
    const MainController* mc = MainController::instance;
    if (!mc) return;
    s["state"] = StateName(mc->gameState);
    s["mode"] = mc->gameMode;
    s["score"] = mc->totalScore;
    s["lines"] = mc->clearedLine;
    s["diff"] = mc->currDiff;
    s["goal"] = mc->goal;
    s["levelGoal"] = mc->levelGoal;
    s["topRow"] = mc->topRow;
    s["passTime"] = Seconds(mc->passTime);
    s["remainTime"] = Seconds(mc->remainTime);
    s["timer"] = mc->timerTxt ? mc->timerTxt->text : "";

    // A landed piece stays current, no longer movable, until the next spawn, unless a clear
    // empties it first.
    if (const Brick* c = mc->currentBrick.Get()) {
        s["current"] = {{"type", c->brickType},
                        {"pos", {CellIndex(c->brickPos.x), CellIndex(c->brickPos.y)}},
                        {"cells", Cells(c)},
                        {"movable", c->movable}};
    } else {
        s["current"] = nullptr;
    }
    s["ghost"] = {{"cells", mc->shadowBrick ? Cells(mc->shadowBrick) : Json::array()}};
    // An empty box still has a brickType, and 0 is a real shape, so the cells decide and -1 means
    // empty.
    s["hold"] = mc->holdBrick && !mc->holdBrick->parts.empty() ? mc->holdBrick->brickType : -1;
    s["next"] = {mc->nextBrick ? mc->nextBrick->brickType : -1, mc->next2Brick ? mc->next2Brick->brickType : -1};

    // Includes the falling piece, which joins bricks as it spawns; layout cells still hidden below
    // the well have negative rows.
    Json board = Json::array();
    for (const Brick* b : mc->bricks)
        for (const BrickPart* p : b->parts)
            board.push_back({CellIndex(b->brickPos.x + p->pos.x), CellIndex(b->brickPos.y + p->pos.y), b->brickType});
    s["board"] = std::move(board);
}
