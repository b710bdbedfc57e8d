#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Notice.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "game/GridPos.h"

class BrickPart;
class MainController;

// A piece: a list of square cells at whole-number offsets from its origin. The same class is the
// falling piece, a landed piece, the grey layout of a challenge level, the two preview boxes, the
// ghost piece and the hold box. A movable piece moves itself in its frame tick: gravity, held
// left and right, the fast fall and the drop, and the landing after the lock delay.
class Brick : public Behaviour {
public:
    // Cell offsets of each shape, in the order its cells are built.
    static constexpr std::array<std::array<GridPos, 4>, 7> BRICK_POS = {{
        {{{0, -1}, {0, 0}, {0, 1}, {1, -1}}},    // 0: column of three, foot to the right
        {{{0, -1}, {0, 0}, {0, 1}, {-1, -1}}},   // 1: column of three, foot to the left
        {{{-1, 0}, {0, 0}, {0, -1}, {1, -1}}},   // 2: two top left, two bottom right
        {{{1, 0}, {0, 0}, {0, -1}, {-1, -1}}},   // 3: two top right, two bottom left
        {{{-1, 0}, {0, 0}, {1, 0}, {0, -1}}},    // 4: row of three, stem down from the middle
        {{{0, -1}, {0, 0}, {0, 1}, {0, 2}}},     // 5: column of four
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},      // 6: two by two square
    }};
    // Centre of each shape's quarter turns: a cell centre for 0 to 4, a cell corner for 5 and 6.
    static constexpr std::array<GridPos, 7> ROTATE_POINTS = {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
    // Centre of each shape's bounding box, each cell covering the unit square above-right of its
    // offset; the preview boxes centre their piece on it.
    static constexpr std::array<GridPos, 7> CENTER_POINTS = {
        {{1, 0.5f}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}};
    // Screen units per cell.
    static constexpr int BRICK_SIZE = 40;
    // Thickness of the outline strips and corner patches.
    static constexpr int BORDER_SIZE = 2;
    // Shape number of the grey layout piece of a challenge level, and its picture.
    static constexpr int STATIC_TYPE = 8;
    // Picture of the ghost cells and of a landed piece's highlight.
    static constexpr int HIGHLIGHT_SPRITE = 7;

    // Timing of the movement loop, in seconds.
    static constexpr double LOCK_DELAY = 0.5;
    static constexpr double FALLING_LOCK_DELAY = 0.05;
    static constexpr float FIRST_REPEAT_DELAY = 0.2f;
    static constexpr float REPEAT_INTERVAL = 0.1f;
    static constexpr float FAST_FACTOR = 0.05f;
    static constexpr float DROP_SPEED = 0.0005f;
    static constexpr float FALLING_SPEED = 0.005f;
    static constexpr float HIGHLIGHT_TIME = 0.2f;
    static constexpr float HIGHLIGHT_ALPHA = 0.6f;
    static constexpr float SHADOW_ALPHA = 0.2f;

    // Pictures: 0 to 6 the shapes, 7 the ghost and landing highlight, 8 the grey layout cell.
    std::vector<std::shared_ptr<Sprite>> sprites;
    // Origin of the piece on the board.
    GridPos brickPos;
    // Seconds per gravity step now, and at the current difficulty.
    float speed = 0;
    float normalSpeed = 0;
    // Repeat intervals of a held left or right move.
    float leftSpeed = 0;
    float rightSpeed = 0;
    // Template of one cell (an object with a BrickPart).
    Template partTemplate;
    // The effect left where a cell is cleared.
    Template destroyPartTemplate;
    // Outline strips, one per side, in the order of TOP_LEFT_BOT_RIGHT.
    std::array<Template, 4> borderTemplates;
    // Corner patches: 0 to 3 inner corners, 4 to 7 outer corners, in the order of CORNER_POSITIONS.
    std::array<Template, 8> cornerTemplates;
    // Parent of the cells, and of the outline objects.
    GameObject* partRegion = nullptr;
    GameObject* frameRegion = nullptr;
    // Raised when the piece has landed and its highlight has ended.
    Notice<> onStopped;
    // Clock times of the last gravity step, of the last move of any kind, and of the last left
    // and right moves.
    double lastMoveDownTime = 0;
    double lastMoveTime = 0;
    double lastMoveLeftTime = 0;
    double lastMoveRightTime = 0;
    // Shape number 0 to 6, or STATIC_TYPE for the layout piece.
    int brickType = 0;
    // The player's commands act on the piece; cleared when it lands.
    bool movable = false;
    // The piece is settling after a clear.
    bool falling = false;
    // The left and right commands are held.
    bool leftPress = false;
    bool rightPress = false;
    // The next left (right) move is the first of the current press.
    bool leftFirst = true;
    bool rightFirst = true;
    // A left (right) press whose first move has not been tried yet: a tap shorter than a frame
    // still moves the piece once.
    bool leftTap = false;
    bool rightTap = false;
    // The cells, in the order they were built.
    std::vector<BrickPart*> parts;
    // The outline objects now shown.
    std::vector<GameObject*> borders;
    // Smallest and largest x and y of the cell offsets.
    GridPos botLeft;
    GridPos topRight;
    // The frame whose tick last ran the movement loop.
    long tickedFrame = -1;
    // The piece is the ghost piece.
    bool isShadow = false;
    // The drop command has been used on this piece.
    bool flashed = false;
    // The four sides: top, left, bottom, right.
    std::array<GridPos, 4> TOP_LEFT_BOT_RIGHT;
    // Where each side's strip sits within a cell, in screen units.
    std::array<Vector3, 4> BORDER_POSITIONS;
    // Where each corner's patch sits within a cell: top-left, bottom-left, bottom-right, top-right.
    std::array<Vector3, 4> CORNER_POSITIONS;

    Brick();

    void OnActivate() override;
    // The movement loop; then tells the loop when the next move is due.
    void OnFrame() override;
    // Seconds from the clock's reading now until the movement loop may next move or land the
    // piece (the next row of the fall, the lock, a held key's repeat, a press not tried yet: 0);
    // infinity when it has nothing due (not in play, or blocked until something else changes).
    double SecondsUntilNextMove() const;
    // After a command to the piece (a press, a release, a turn, the drop): when its frame tick has
    // run this frame already, tells the loop when the piece next moves.
    void TellNextMove();

    // Builds the four cells of a shape; `shadow` makes them ghost cells.
    void SpawnBrick(int type, bool shadow);
    // Builds one grey cell per position: the layout piece of a challenge level.
    void SpawnStaticBrick(const std::vector<GridPos>& positions);
    // Recomputes botLeft and topRight from the cells, then redraws the outline.
    void UpdateCorner();
    // Centre of the shape's bounding box, for the preview boxes.
    GridPos GetCenter() const;
    // Removes every cell.
    void DestroyAllPart();
    // Removes the cells on one board row, with their clearing effect; an emptied piece leaves
    // the board. Neither moves the other cells nor recomputes the box.
    void RemovePart(int row);
    // Places the piece on screen at its origin.
    void UpdateAnchoredPos();
    // Places the piece and, unless it is settling, moves the ghost piece after it.
    void UpdateBrickPos();

    // One row down, one column left or right.
    void MoveDown();
    void MoveLeft();
    void MoveRight();
    // The drop: once per piece, falls at the drop speed until it lands.
    void MoveFlash();
    // The down command held and released.
    void StartMoveFast();
    void StopMoveFast();
    // The left and right commands held and released.
    void StartMoveLeft();
    void StopMoveLeft();
    void StartMoveRight();
    void StopMoveRight();
    // A quarter turn clockwise with the wall kick, undone if the kick lands on another piece.
    void Rotate();

    // Starts settling when the piece has lost its support; true if it falls.
    bool CheckAndFall();
    // Ends settling and tells the controller.
    void OnStoppedFall();

    // Rebuilds the outline around the cells.
    void UpdateBorder();
    // Another cell of this piece lies next to `p` on `side`.
    bool HasPart(const BrickPart* p, GridPos side) const;
    // Neither neighbour exists.
    bool HasOutCorner(const BrickPart* p, GridPos side1, GridPos side2) const;
    // Both neighbours exist (the diagonal cell is not looked at).
    bool HasInCorner(const BrickPart* p, GridPos side1, GridPos side2) const;
    // Leaves the clearing effect at a screen position within the piece's parent.
    void ShowDestroyEffect(Vector3 pos);
    // The landing highlight: stops the piece, flashes its cells, then raises onStopped.
    Routine ShowStopHighlight();

private:
    // The passes of one frame's movement loop.
    void Move(MainController* controller);
    // Places one cell at its offset within the piece.
    static void PlacePart(BrickPart* part);
    // Builds one cell from the template under partRegion.
    BrickPart* MakePart(GridPos offset, const std::shared_ptr<Sprite>& sprite, Color color, bool showFrame);
    // Shows every cell with a picture at an opacity.
    void PaintParts(const std::shared_ptr<Sprite>& sprite, float alpha);
    std::shared_ptr<Sprite> SpriteAt(int index) const;
};
