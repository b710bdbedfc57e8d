#include "bot/Bot.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "game/Brick.h"
#include "game/BrickPart.h"
#include "game/MainController.h"
#include "progress/GameMode.h"

namespace {

BotShape ShapeOf(const Brick& b) {
    BotShape s;
    for (size_t i = 0; i < 4 && i < b.parts.size(); ++i) {
        s.x[i] = CellIndex(b.parts[i]->pos.x);
        s.y[i] = CellIndex(b.parts[i]->pos.y);
    }
    s.Fit();
    return s;
}

bool SameCells(const BotShape& a, const BotShape& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

BotPlanner::Situation Bot::Look(const MainController& mc, const Brick& current) {
    BotPlanner::Situation s;
    s.board = BotBoard::FromGame(mc, &current);
    s.type = current.brickType;
    s.shape = ShapeOf(current);
    s.x = CellIndex(current.brickPos.x);
    s.y = CellIndex(current.brickPos.y);
    s.holdable = mc.holdable;
    s.held = mc.holdBrick && !mc.holdBrick->parts.empty() ? mc.holdBrick->brickType : -1;
    s.next = mc.nextBrick ? mc.nextBrick->brickType : 0;
    s.next2 = mc.next2Brick ? mc.next2Brick->brickType : 0;
    s.spawnRow = std::max(mc.topRow + 2, MainController::SPAWN_ROW);
    s.challenge = mc.gameMode == GameMode::CHALLENGE_MODE;
    return s;
}

void Bot::Press(KeyCode key) {
    Input::KeyEvent(key, true);
    held.push_back(key);
}

bool Bot::JustReleased(KeyCode key) const {
    return std::find(released.begin(), released.end(), key) != released.end();
}

void Bot::ReleaseAll() {
    for (KeyCode k : held) Input::KeyEvent(k, false);
    held.clear();
}

void Bot::Replan(const MainController& mc, const Brick& current, bool allowHold) {
    BotPlanner::Situation s = Look(mc, current);
    if (!allowHold) s.holdable = false;
    plan = BotPlanner::Choose(s);
    targetShape = s.shape;
    // The orientation the plan's turns lead to, from the piece's cells now.
    for (int i = 0; i < plan.turns; ++i) targetShape = BotPlanner::Turned(s.type, targetShape);
    turnPresses = 0;
    stuck = 0;
    lastMove = KeyCode::None;
}

bool Bot::BeforeFrame() {
    // Every press lasts one frame.
    released = held;
    ReleaseAll();

    // A key pressed now is let go in the next frame; a piece on its way to its place takes a
    // press every other frame. Else the bot waits for the game: a new piece, which the game shows.
    MainController* mc = MainController::instance;
    if (!mc || !mc->IsPlaying()) return false;
    Brick* c = mc->currentBrick.Get();
    if (!c || !c->movable || c->gameObject->IsDestroyed() || c->parts.size() != 4) return false;

    if (piece.Get() != c) {
        piece = c;
        ++piecesSeen;
        dropped = false;
        replans = 0;
        Replan(*mc, *c, true);
    }
    if (dropped || !plan.valid) return false;

    if (plan.hold) {
        if (!mc->holdable) {
            Replan(*mc, *c, false);
        } else {
            if (!JustReleased(KeyCode::F)) Press(KeyCode::F);
            return true;
        }
    }

    BotShape now = ShapeOf(*c);
    int x = CellIndex(c->brickPos.x);

    // A key that keeps leaving the piece where it was: the way is shut, so plan from here.
    if (lastMove != KeyCode::None) {
        stuck = x == lastX ? stuck + 1 : 0;
        lastMove = KeyCode::None;
    }
    if ((stuck >= STUCK_PRESSES || turnPresses > 4) && replans < MAX_REPLANS) {
        ++replans;
        Replan(*mc, *c, false);
        plan.hold = false;
    }

    if (!SameCells(now, targetShape) && turnPresses <= 4) {
        if (!JustReleased(KeyCode::Up)) {
            Press(KeyCode::Up);
            ++turnPresses;
        }
        return true;
    }
    if (x != plan.targetX && stuck < STUCK_PRESSES) {
        KeyCode key = x > plan.targetX ? KeyCode::Left : KeyCode::Right;
        if (!JustReleased(key)) {
            Press(key);
            lastMove = key;
            lastX = x;
        }
        return true;
    }
    if (!JustReleased(KeyCode::Space)) {
        Press(KeyCode::Space);
        dropped = true;
        ++piecesDropped;
    }
    return true;
}
