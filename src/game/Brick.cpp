#include "game/Brick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/CUtils.h"
#include "app/Sound.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/BrickPart.h"
#include "game/MainController.h"

namespace {

void PlaySound(Sound::Others effect) {
    if (Sound::instance) Sound::instance->Play(effect, 1);
}

double Now() { return CUtils::GetCurrentTime(); }

// Puts an object's pivot (its bottom-left corner, as the templates make it) at `pos` from its
// parent's pivot (the board's origin for a piece, the piece's origin for a cell).
void PlaceAt(GameObject* object, Vector2 pos) { object->transform.SetLocalPosition(pos); }

// The most loop passes one frame may run; a frame of a quarter second at the drop speed needs 500.
constexpr double MAX_PASSES = 100000;

constexpr double NEVER = std::numeric_limits<double>::infinity();

}  // namespace

Brick::Brick() {
    constexpr float inner = float(BRICK_SIZE - BORDER_SIZE);
    TOP_LEFT_BOT_RIGHT = {GridPos{0, 1}, GridPos{-1, 0}, GridPos{0, -1}, GridPos{1, 0}};
    BORDER_POSITIONS = {Vector3{0, inner, 0}, Vector3{0, 0, 0}, Vector3{0, 0, 0}, Vector3{inner, 0, 0}};
    CORNER_POSITIONS = {Vector3{0, inner, 0}, Vector3{0, 0, 0}, Vector3{inner, 0, 0}, Vector3{inner, inner, 0}};
}

void Brick::OnActivate() {
    falling = false;
    speed = normalSpeed;
    // The first gravity step comes in the first frame, but the lock delay runs from the piece's
    // birth: a piece born resting on a high stack can still be moved aside before it lands.
    lastMoveDownTime = 0;
    lastMoveTime = Now();
}

void Brick::OnFrame() {
    MainController* controller = MainController::instance;
    if (!controller || !controller->IsPlaying() || isShadow) return;
    // A piece taken off the board this frame (held, or cleared away) waits only for its removal.
    if (gameObject->IsDestroyed()) return;
    // A pass does nothing unless the piece is movable or settling, and only a pass changes
    // either flag, so a piece that is neither has nothing to do this frame.
    if (!movable && !falling) return;
    Move(controller);
    tickedFrame = Time::frameCount;
    // The loop need not run a frame before the next move is due.
    const double wait = SecondsUntilNextMove();
    if (wait != NEVER) Engine::WakeIn(wait);
}

void Brick::TellNextMove() {
    // Before the tick, the tick tells it.
    if (tickedFrame != Time::frameCount) return;
    const double wait = SecondsUntilNextMove();
    if (wait != NEVER) Engine::WakeIn(wait);
}

double Brick::SecondsUntilNextMove() const {
    MainController* controller = MainController::instance;
    if (!controller || isShadow || (!movable && !falling) || gameObject->IsDestroyed()) return NEVER;
    // The times each test of a pass compares with (all of them strictly: a move comes once the
    // clock has gone past its time).
    const bool canDescend = brickPos.y + botLeft.y > 0 && controller->CanMove(this, {0, -1});
    double due = canDescend ? lastMoveDownTime + double(speed)
                            : lastMoveTime + (falling ? FALLING_LOCK_DELAY : LOCK_DELAY);
    if (movable) {
        // A press not tried yet is tried at once; a held key moves again after its interval, when
        // the way is free (a blocked one waits for the piece to move or turn, which says so itself).
        const auto side = [&](bool press, bool tap, bool first, double last, float interval, bool free) {
            if (tap || (press && first && free)) due = std::min(due, Now());
            else if (press && free) due = std::min(due, last + double(interval));
        };
        side(leftPress, leftTap, leftFirst, lastMoveLeftTime, leftSpeed,
             brickPos.x + botLeft.x > 0 && controller->CanMove(this, {-1, 0}));
        side(rightPress, rightTap, rightFirst, lastMoveRightTime, rightSpeed,
             brickPos.x + topRight.x < MainController::NUM_COL - 1 && controller->CanMove(this, {1, 0}));
    }
    return std::max(0.0, due - Now());
}

void Brick::Move(MainController* controller) {
    double ratio = speed > 0 ? double(Time::deltaTime) / double(speed) : 1.0;
    int passes = int(std::max(1.0, std::min(std::floor(ratio), MAX_PASSES)));
    for (int i = 0; i < passes; ++i) {
        if (!movable && !falling) continue;
        // A pass that moved nothing leaves everything the next one reads as it was; unless the
        // clock moved on meanwhile, the remaining passes would only repeat it.
        const double passStart = Now();
        const GridPos posBefore = brickPos;
        bool canDescend = brickPos.y + botLeft.y > 0 && controller->CanMove(this, {0, -1});
        if (canDescend) {
            if (Now() - lastMoveDownTime > speed) {
                MoveDown();
                lastMoveDownTime = Now();
            }
        } else if (Now() - lastMoveTime > (falling ? FALLING_LOCK_DELAY : LOCK_DELAY)) {
            controller->holdable = false;
            if (falling)
                OnStoppedFall();
            else
                StartRoutine(ShowStopHighlight());
            return;
        }
        if (!movable) continue;
        // A press released before its first move (within the same frame) still owes that move:
        // it is tried once, and spent whether or not the way is free.
        if ((leftPress || leftTap) && (leftFirst || Now() - lastMoveLeftTime > leftSpeed)) {
            if (brickPos.x + botLeft.x > 0 && controller->CanMove(this, {-1, 0})) {
                leftSpeed = leftFirst ? FIRST_REPEAT_DELAY : REPEAT_INTERVAL;
                leftFirst = !leftPress;
                MoveLeft();
                lastMoveLeftTime = Now();
            }
            leftTap = false;
        }
        if ((rightPress || rightTap) && (rightFirst || Now() - lastMoveRightTime > rightSpeed)) {
            if (brickPos.x + topRight.x < MainController::NUM_COL - 1 && controller->CanMove(this, {1, 0})) {
                rightSpeed = rightFirst ? FIRST_REPEAT_DELAY : REPEAT_INTERVAL;
                rightFirst = !rightPress;
                MoveRight();
                lastMoveRightTime = Now();
            }
            rightTap = false;
        }
        if (SameCell(brickPos, posBefore) && Now() == passStart) break;
    }
}

std::shared_ptr<Sprite> Brick::SpriteAt(int index) const {
    if (index < 0 || size_t(index) >= sprites.size()) return nullptr;
    return sprites[size_t(index)];
}

void Brick::PlacePart(BrickPart* part) {
    PlaceAt(part->gameObject, part->pos * float(BRICK_SIZE));
}

BrickPart* Brick::MakePart(GridPos offset, const std::shared_ptr<Sprite>& sprite, Color color, bool showFrame) {
    if (!partTemplate || !partRegion) {
        Log::Warn(Log::On("Brick", gameObject ? gameObject->name : "?"),
                  "no cell template or cell region; the cell is not built");
        return nullptr;
    }
    BrickPart* part = Instantiate<BrickPart>(partTemplate, partRegion);
    if (!part) {
        Log::Warn("Brick", "the cell template has no BrickPart");
        return nullptr;
    }
    if (part->image) {
        part->image->sprite = sprite;
        part->image->color = color;
    }
    if (part->frame) part->frame->SetActive(showFrame);
    part->pos = offset;
    PlacePart(part);
    parts.push_back(part);
    return part;
}

void Brick::SpawnBrick(int type, bool shadow) {
    isShadow = shadow;
    brickType = type;
    if (type < 0 || type >= int(BRICK_POS.size())) {
        Log::Warn("Brick", "no shape ", type, "; nothing is built");
        return;
    }
    auto sprite = SpriteAt(shadow ? HIGHLIGHT_SPRITE : type);
    for (GridPos offset : BRICK_POS[size_t(type)]) {
        Color color = Color::White().WithAlpha(shadow ? SHADOW_ALPHA : 1.0f);
        MakePart(offset, sprite, color, !shadow);
    }
    UpdateCorner();
}

void Brick::SpawnStaticBrick(const std::vector<GridPos>& positions) {
    brickType = STATIC_TYPE;
    auto sprite = SpriteAt(STATIC_TYPE);
    for (GridPos p : positions) MakePart(p, sprite, Color(0.5f, 0.5f, 0.5f, 1), false);
    UpdateCorner();
}

void Brick::UpdateCorner() {
    if (parts.empty()) return;  // an empty piece has no box; it keeps the last one
    botLeft = topRight = parts[0]->pos;
    for (BrickPart* p : parts) {
        botLeft.x = std::min(botLeft.x, p->pos.x);
        botLeft.y = std::min(botLeft.y, p->pos.y);
        topRight.x = std::max(topRight.x, p->pos.x);
        topRight.y = std::max(topRight.y, p->pos.y);
    }
    UpdateBorder();
}

GridPos Brick::GetCenter() const {
    if (brickType < 0 || brickType >= int(CENTER_POINTS.size())) return {0, 0};
    return CENTER_POINTS[size_t(brickType)];
}

void Brick::DestroyAllPart() {
    for (size_t i = parts.size(); i-- > 0;) Destroy(parts[i]->gameObject);
    parts.clear();
}

void Brick::RemovePart(int row) {
    std::vector<size_t> hits;
    for (size_t i = 0; i < parts.size(); ++i)
        if (CellIndex(parts[i]->pos.y + brickPos.y) == row) hits.push_back(i);
    for (size_t k = hits.size(); k-- > 0;) {
        BrickPart* part = parts[hits[k]];
        Vector2 local = part->gameObject->transform.LocalPosition();
        ShowDestroyEffect(Vector3(brickPos * float(BRICK_SIZE) + local));
        Destroy(part->gameObject);
        parts.erase(parts.begin() + std::ptrdiff_t(hits[k]));
    }
    if (parts.empty() && MainController::instance) MainController::instance->RemoveBrick(this);
}

void Brick::UpdateAnchoredPos() {
    PlaceAt(gameObject, brickPos * float(BRICK_SIZE));
}

void Brick::UpdateBrickPos() {
    UpdateAnchoredPos();
    if (!falling && MainController::instance) MainController::instance->UpdateShadow();
}

void Brick::MoveDown() {
    lastMoveTime = Now();
    brickPos.y -= 1;
    UpdateBrickPos();
}

void Brick::MoveLeft() {
    PlaySound(Sound::Others::Move);
    lastMoveTime = Now();
    brickPos.x -= 1;
    UpdateBrickPos();
}

void Brick::MoveRight() {
    PlaySound(Sound::Others::Move);
    lastMoveTime = Now();
    brickPos.x += 1;
    UpdateBrickPos();
}

void Brick::MoveFlash() {
    if (flashed) return;
    flashed = true;
    PlaySound(Sound::Others::FastMove);
    speed = DROP_SPEED;
}

void Brick::StartMoveFast() { speed = normalSpeed * FAST_FACTOR; }
void Brick::StopMoveFast() { speed = normalSpeed; }
void Brick::StartMoveLeft() {
    leftPress = true;
    leftTap = true;
}

void Brick::StopMoveLeft() {
    leftFirst = true;
    leftPress = false;
}

void Brick::StartMoveRight() {
    rightPress = true;
    rightTap = true;
}

void Brick::StopMoveRight() {
    rightFirst = true;
    rightPress = false;
}

void Brick::Rotate() {
    MainController* controller = MainController::instance;
    if (!movable || !controller || !controller->CanRotate(this)) return;
    if (brickType < 0 || brickType >= int(ROTATE_POINTS.size())) return;
    PlaySound(Sound::Others::Rotate);

    GridPos oldPos = brickPos;
    std::vector<GridPos> oldParts;
    oldParts.reserve(parts.size());
    for (BrickPart* p : parts) oldParts.push_back(p->pos);
    lastMoveTime = Now();

    GridPos r = ROTATE_POINTS[size_t(brickType)];
    for (BrickPart* p : parts) {
        GridPos v = p->pos - r;
        p->pos = r + GridPos{v.y, -v.x};
        PlacePart(p);
    }
    UpdateCorner();

    // The wall kick: left wall first, then the right one. Rows never change.
    if (brickPos.x + botLeft.x < 0) brickPos.x += -(brickPos.x + botLeft.x);
    if (brickPos.x + topRight.x > MainController::NUM_COL - 1)
        brickPos.x -= brickPos.x + topRight.x - float(MainController::NUM_COL - 1);

    if (!controller->CanMove(this, {0, 0})) {
        brickPos = oldPos;
        for (size_t i = 0; i < parts.size(); ++i) {
            parts[i]->pos = oldParts[i];
            PlacePart(parts[i]);
        }
        UpdateCorner();
    }
    UpdateBrickPos();
}

bool Brick::CheckAndFall() {
    MainController* controller = MainController::instance;
    if (falling || brickPos.y + botLeft.y <= 0 || !controller || !controller->CanMove(this, {0, -1})) return false;
    speed = FALLING_SPEED;
    falling = true;
    return true;
}

void Brick::OnStoppedFall() {
    falling = false;
    if (MainController::instance) MainController::instance->OnBrickStoppedFall();
}

void Brick::UpdateBorder() {
    if (isShadow || brickType == STATIC_TYPE) return;
    for (GameObject* b : borders) Destroy(b);
    borders.clear();
    if (!frameRegion) return;

    auto add = [&](const Template& t, Vector2 at) {
        if (!t) return;
        GameObject* o = Instantiate(t, frameRegion);
        if (!o) return;
        PlaceAt(o, at);
        borders.push_back(o);
    };
    for (BrickPart* p : parts)
        for (size_t i = 0; i < 4; ++i)
            if (!HasPart(p, TOP_LEFT_BOT_RIGHT[i]))
                add(borderTemplates[i], p->pos * float(BRICK_SIZE) + BORDER_POSITIONS[i].XY());
    for (BrickPart* p : parts)
        for (size_t i = 0; i < 4; ++i)
            if (HasOutCorner(p, TOP_LEFT_BOT_RIGHT[i], TOP_LEFT_BOT_RIGHT[(i + 1) % 4]))
                add(cornerTemplates[i + 4], p->pos * float(BRICK_SIZE) + CORNER_POSITIONS[i].XY());
    for (BrickPart* p : parts)
        for (size_t i = 0; i < 4; ++i)
            if (HasInCorner(p, TOP_LEFT_BOT_RIGHT[i], TOP_LEFT_BOT_RIGHT[(i + 1) % 4]))
                add(cornerTemplates[i], p->pos * float(BRICK_SIZE) + CORNER_POSITIONS[i].XY());
}

bool Brick::HasPart(const BrickPart* p, GridPos side) const {
    for (const BrickPart* q : parts)
        if (q != p && SameCell(p->pos + side, q->pos)) return true;
    return false;
}

bool Brick::HasOutCorner(const BrickPart* p, GridPos side1, GridPos side2) const {
    return !HasPart(p, side1) && !HasPart(p, side2);
}

bool Brick::HasInCorner(const BrickPart* p, GridPos side1, GridPos side2) const {
    return HasPart(p, side1) && HasPart(p, side2);
}

void Brick::ShowDestroyEffect(Vector3 pos) {
    GameObject* parent = gameObject ? gameObject->Parent() : nullptr;
    if (!destroyPartTemplate || !parent) return;
    GameObject* effect = Instantiate(destroyPartTemplate, parent);
    if (!effect) return;
    if (auto* image = effect->GetComponentInChildren<Image>()) image->sprite = SpriteAt(brickType);
    PlaceAt(effect, pos.XY());
}

void Brick::PaintParts(const std::shared_ptr<Sprite>& sprite, float alpha) {
    for (BrickPart* p : parts)
        if (p->image) {
            p->image->sprite = sprite;
            p->image->color = p->image->color.WithAlpha(alpha);
        }
}

Routine Brick::ShowStopHighlight() {
    movable = false;
    if (!gameObject->ActiveInHierarchy()) co_return;
    PaintParts(SpriteAt(HIGHLIGHT_SPRITE), HIGHLIGHT_ALPHA);
    co_await Wait(HIGHLIGHT_TIME);
    PaintParts(SpriteAt(brickType), 1);
    onStopped.RaiseIfListened();
}
