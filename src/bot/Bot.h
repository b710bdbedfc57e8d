#pragma once

#include <vector>

#include "bot/BotPlanner.h"
#include "engine/Input.h"
#include "engine/LifeToken.h"

class Brick;
class MainController;

// A player made of code. Before each frame it looks at the board, chooses a place for the current
// piece and presses the keys a person would press to get it there: the hold key when the hold box
// serves better, the turn key, left or right, and the drop key once the piece stands over its
// place. It never moves a piece itself; the game's own key handling does.
class Bot {
public:
    // A press is let go in the next frame, so each press is a fresh first move of the held-key
    // timing: one column every two frames, the fastest a key can move a piece.
    static constexpr int MAX_REPLANS = 3;
    // Presses of one key that leave the piece where it was before the bot plans again.
    static constexpr int STUCK_PRESSES = 3;

    // Looks at the game and sends this frame's key events. Call before the frame runs. True when
    // the bot has a key to let go of or press in the next frame.
    bool BeforeFrame();
    // Lets go of every key the bot holds, as when a person takes over.
    void ReleaseAll();

    // Pieces the bot has planned for, and pieces it has dropped.
    int PiecesSeen() const { return piecesSeen; }
    int PiecesDropped() const { return piecesDropped; }
    const BotPlanner::Plan& CurrentPlan() const { return plan; }

    // What the bot knows of the game at this moment, for planning.
    static BotPlanner::Situation Look(const MainController& mc, const Brick& current);

private:
    void Press(KeyCode key);
    bool JustReleased(KeyCode key) const;
    void Replan(const MainController& mc, const Brick& current, bool allowHold);

    ObjRef<Brick> piece;
    BotPlanner::Plan plan;
    BotShape targetShape;
    bool dropped = false;
    int replans = 0;
    int turnPresses = 0;
    int stuck = 0;
    int lastX = 0;
    KeyCode lastMove = KeyCode::None;
    std::vector<KeyCode> held;
    std::vector<KeyCode> released;
    int piecesSeen = 0;
    int piecesDropped = 0;
};
