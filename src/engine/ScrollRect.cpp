/*
 * Moves a content panel inside a viewport, driven by pointer events and by a per-frame step. A
 * drag places the panel from the start points recorded in OnBeginDrag, while OnFrame measures the
 * speed of that drag and later uses it to glide or spring back. Both ask CalculateOffset how far a
 * wished position lies past an edge, then write through MoveContentTo, which holds locked axes
 * still and raises the notice. Normalized positions are worked out from the same two boxes on
 * demand, not stored.
 */
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace {

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far the content follows a finger that pulls it `overStretching` units past an edge: it
// gives less and less, never more than the view's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result nears viewSize but does not reach it: with a view of 100, a pull of 100 gives (1
    // - 1/1.55) * 100, about 35.5.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target`, the usual smooth follow of a camera or a panel.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    // Approximates e^-x. It stays between 0 and 1 for any positive x, so a long frame cannot make
    // the spring blow up.
    const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((target - current > 0) == (output > target)) {
        output = target;
        speed = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

}  // namespace

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = gameObject->transform.LocalRect();
    return {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    // Without content both boxes are equal, so offsets and normalized positions come out as 0.
    if (!content) return ViewBounds();
    const RectTransform& t = content->transform;
    Rect r = t.LocalRect();
    Vector2 p = t.LocalPosition();
    // Scaling the corners and adding the panel's position gives a box in its parent's space,
    // comparable with the view only while the content is a direct child.
    Bounds b{{p.x + r.x * t.localScale.x, p.y + r.y * t.localScale.y},
             {p.x + (r.x + r.w) * t.localScale.x, p.y + (r.y + r.h) * t.localScale.y}};
    // Content smaller than the view is treated as the view's size around its pivot, so it rests
    // where it was placed instead of being pushed to an edge.
    Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float size = At(b.max, axis) - At(b.min, axis);
        float viewSize = At(view.max, axis) - At(view.min, axis);
        if (size < viewSize) {
            float pivot = At(t.pivot, axis);
            // A view of 100 and content of 60 with pivot 0.5 grow the box by 20 on each side;
            // pivot 0 puts all 40 at the max end.
            float grow = viewSize - size;
            At(b.min, axis) -= grow * pivot;
            At(b.max, axis) += grow * (1 - pivot);
        }
    }
    return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds();
    Bounds c = ContentBounds();
    c.min += delta;
    c.max += delta;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // The content box is at least as large as the view, so at most one edge can be inside it.
        // For a view of 0..100 and content at 10..160 the offset is -10.
        if (At(c.min, axis) > At(view.min, axis))
            At(offset, axis) = At(view.min, axis) - At(c.min, axis);
        else if (At(c.max, axis) < At(view.max, axis))
            At(offset, axis) = At(view.max, axis) - At(c.max, axis);
    }
    return offset;
}

float ScrollRect::GetNormalized(int axis) const {
    Bounds view = ViewBounds();
    Bounds c = ContentBounds();
    float range = At(c.Size(), axis) - At(view.Size(), axis);
    // With nothing to scroll there is no range to divide by, so the answer is one end or the
    // other.
    if (range <= 0) return At(view.min, axis) > At(c.min, axis) ? 1.f : 0.f;
    return (At(view.min, axis) - At(c.min, axis)) / range;
}

void ScrollRect::SetNormalized(int axis, float value) {
    if (!content) return;
    Bounds view = ViewBounds();
    Bounds c = ContentBounds();
    float range = At(c.Size(), axis) - At(view.Size(), axis);
    // Inverse of GetNormalized: view 0..100, content 200 long and value 0.5 want the content's min
    // at -50. The value is not clamped, so one outside 0..1 places the content past an edge.
    float wantedMin = At(view.min, axis) - value * range;
    float shift = wantedMin - At(c.min, axis);
    Vector2 anchored = content->transform.anchoredPosition;
    At(anchored, axis) += shift;
    if (std::fabs(shift) > 0.0001f) MoveContentTo(anchored);
    // A position set from outside ends any glide along that axis.
    At(velocity, axis) = 0;
}

Vector2 ScrollRect::NormalizedPosition() const { return {GetNormalized(0), GetNormalized(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // Each axis moves on its own, so a listener can be told twice, the first time with the old y.
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}
float ScrollRect::HorizontalNormalizedPosition() const { return GetNormalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }
float ScrollRect::VerticalNormalizedPosition() const { return GetNormalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalized(1, value); }

void ScrollRect::MoveContentTo(Vector2 anchored) {
    if (!content) return;
    Vector2& current = content->transform.anchoredPosition;
    if (!horizontal) anchored.x = current.x;
    if (!vertical) anchored.y = current.y;
    if (anchored == current) return;
    // Stored before the notice goes out, because the normalized position it carries is computed
    // from it.
    current = anchored;
    onValueChanged.RaiseIfListened(NormalizedPosition());
}

// No origin is subtracted, so only the difference of two results is meaningful. At scale 2, 10
// units of pointer travel become 5.
Vector2 ScrollRect::LocalPointer(const PointerData& data) const {
    Vector2 scale = gameObject->transform.WorldScale();
    return {scale.x != 0 ? data.position.x / scale.x : data.position.x,
            scale.y != 0 ? data.position.y / scale.y : data.position.y};
}

void ScrollRect::Forward(void (PointerHandler::*step)(const PointerData&), const PointerData& data) {
    // A sibling that forwards back to us would loop; the flag breaks that.
    if (forwarding) return;
    forwarding = true;
    for (auto& b : gameObject->Behaviours()) {
        if (b.get() == this || b->IsDestroyed() || !b->IsActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<PointerHandler*>(b.get());
        if (handler && handler->WantsDrag()) (handler->*step)(data);
    }
    forwarding = false;
}

void ScrollRect::OnBeginDrag(const PointerData& data) {
    if (!content) {
        Log::Warn("ScrollRect", "'", gameObject->Path(), "' has no content to scroll");
    } else {
        velocity = {};
        // From where the finger went down, so the content keeps under the finger even though a drag
        // is recognised only after a few pixels of travel.
        PointerData press = data;
        press.position = data.pressPosition;
        pointerStart = LocalPointer(press);
        contentStart = content->transform.anchoredPosition;
        dragging = true;
    }
    // Sent even without content, so sibling handlers still get the whole drag.
    Forward(&PointerHandler::OnBeginDrag, data);
}

void ScrollRect::OnDrag(const PointerData& data) {
    if (dragging && content) {
        // Measured from the start of the drag rather than the last event, so edge corrections do
        // not add up.
        Vector2 position = contentStart + (LocalPointer(data) - pointerStart);
        Vector2 offset = CalculateOffset(position - content->transform.anchoredPosition);
        // This puts the content exactly on the edge; the elastic case then gives back a damped
        // part of the overshoot. An offset of -100 in a view of 100 leaves it about 35.5 past the
        // edge.
        position += offset;
        if (movementType == MovementType::Elastic) {
            Vector2 viewSize = ViewBounds().Size();
            if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y);
        }
        MoveContentTo(position);
    }
    Forward(&PointerHandler::OnDrag, data);
}

void ScrollRect::OnEndDrag(const PointerData& data) {
    dragging = false;
    Forward(&PointerHandler::OnEndDrag, data);
}

void ScrollRect::OnFrame() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime;
    // The speed measurement below divides by dt.
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    if (!dragging && (offset != Vector2{} || velocity != Vector2{})) {
        Vector2 position = content->transform.anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            // The spring takes precedence over gliding and starts from the current velocity, so a
            // fling past the edge carries on smoothly before it returns.
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                float speed = At(velocity, axis);
                float now = At(position, axis);
                At(position, axis) = SmoothDamp(now, now + At(offset, axis), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(velocity, axis) = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 100 falls to about 36.7 after half a second.
                At(velocity, axis) *= std::pow(decelerationRate, dt);
                if (std::fabs(At(velocity, axis)) < 1) At(velocity, axis) = 0;
                At(position, axis) += At(velocity, axis) * dt;
            } else {
                At(velocity, axis) = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - content->transform.anchoredPosition);
        MoveContentTo(position);
    }
    if (dragging && inertia) {
        Vector2 newVelocity = (content->transform.anchoredPosition - prevPosition) / dt;
        // Blends in a share of the new speed to even out jerky input: a sixth at 60 frames a
        // second, all of it from 0.1 s up.
        float k = std::min(1.f, dt * 10);
        velocity = velocity + (newVelocity - velocity) * k;
    }
    // Recorded outside drags too, so a new drag's first speed does not include older travel.
    prevPosition = content->transform.anchoredPosition;
}
