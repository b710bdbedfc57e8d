#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Notice.h"
#include "engine/PointerHandler.h"

class GameObject;

// A scroll view: a finger drags `content` inside the rectangle of this object (the viewport).
// On release the content keeps its speed and slows down (inertia); pulled past an edge it
// stretches with resistance and springs back (elasticity). Positions are also read and set as
// normalized positions per axis: 0 with the content's left (bottom) edge on the viewport's,
// 1 with its right (top) edge on the viewport's.
//
// Other pointer handlers on the same object that want drags receive every drag event after the
// scroll view has handled it, so a pager can sit beside it on one object.
class ScrollRect : public Behaviour, public PointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // The moving panel; a direct child of this object.
    GameObject* content = nullptr;
    bool horizontal = true;
    bool vertical = false;
    MovementType movementType = MovementType::Elastic;
    // Seconds the content takes (roughly) to spring back inside after being pulled past an edge.
    float elasticity = 0.1f;
    bool inertia = true;
    // Part of the speed kept after one second of gliding.
    float decelerationRate = 0.135f;
    // Raised with the normalized position whenever the content moved.
    Notice<Vector2> onValueChanged;

    // Speed of the content in viewport units per second.
    Vector2 Velocity() const { return velocity; }
    void SetVelocity(Vector2 v) { velocity = v; }
    bool IsDragging() const { return dragging; }

    Vector2 NormalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    // Stops any glide of the content.
    void StopMovement() { velocity = {}; }

    bool WantsDrag() const override { return true; }
    void OnBeginDrag(const PointerData& data) override;
    void OnDrag(const PointerData& data) override;
    void OnEndDrag(const PointerData& data) override;
    void OnFrame() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content, moved by `delta`, would have to move to be back inside the view.
    Vector2 CalculateOffset(Vector2 delta) const;
    float GetNormalized(int axis) const;
    void SetNormalized(int axis, float value);
    void MoveContentTo(Vector2 anchored);
    // Pointer position in viewport units.
    Vector2 LocalPointer(const PointerData& data) const;
    void Forward(void (PointerHandler::*step)(const PointerData&), const PointerData& data);

    Vector2 velocity;
    Vector2 prevPosition;
    Vector2 pointerStart;
    Vector2 contentStart;
    bool dragging = false;
    bool forwarding = false;
};
