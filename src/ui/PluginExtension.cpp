/*
 * Converts between canvas pixels and world units measured from the screen's centre, and offers
 * small helpers on top. The world setters go through SetPosition, which moves an object by the
 * difference from where GetPosition finds it. The local helpers write to the transform directly,
 * without unit conversion.
 */
#include "ui/PluginExtension.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "ui/CCamera.h"

namespace {
// Climbs to the topmost ancestor, whose size stands for the screen; the object must not be null.
const GameObject* RootOf(const GameObject* o) {
    while (o->Parent()) o = o->Parent();
    return o;
}

// A zero divisor gives 0 on that axis, so a parent scaled to nothing causes no infinite shift.
Vector2 Divide(Vector2 a, Vector2 b) { return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0}; }
}  // namespace

Vector2 PluginExtension::GetPosition(const GameObject* t) {
    if (!t) return {};
    Vector2 rootSize = RootOf(t)->transform.Size();
    // On a root 720 wide, pixel x = 560 is 200 pixels right of the centre, then divided into
    // units.
    return (t->transform.WorldPosition() - rootSize * 0.5f) / CCamera::PIXELS_PER_UNIT;
}

void PluginExtension::SetPosition(GameObject* t, Vector2 position) {
    // A root is the screen itself and does not move.
    if (!t || !t->Parent()) return;
    Vector2 shift = (position - GetPosition(t)) * CCamera::PIXELS_PER_UNIT;
    // The parent's scale multiplies any local move, so it is divided out: a 200 pixel shift under
    // a parent scaled by 2 adds 100. Adding a difference works whatever the object's anchors are.
    t->transform.anchoredPosition += Divide(shift, t->Parent()->transform.WorldScale());
}

void PluginExtension::SetX(GameObject* t, float x) {
    if (t) SetPosition(t, {x, GetPosition(t).y});
}

void PluginExtension::SetY(GameObject* t, float y) {
    if (t) SetPosition(t, {GetPosition(t).x, y});
}

void PluginExtension::SetPosition2D(GameObject* t, Vector2 target) { SetPosition(t, target); }

void PluginExtension::SetLocalX(GameObject* t, float x) {
    if (t) t->transform.SetLocalPosition({x, t->transform.LocalPosition().y});
}

void PluginExtension::SetLocalY(GameObject* t, float y) {
    if (t) t->transform.SetLocalPosition({t->transform.LocalPosition().x, y});
}

void PluginExtension::MoveLocalX(GameObject* t, float delta) { MoveLocalXY(t, delta, 0); }

void PluginExtension::MoveLocalY(GameObject* t, float delta) { MoveLocalXY(t, 0, delta); }

void PluginExtension::MoveLocalXY(GameObject* t, float deltaX, float deltaY) {
    if (t) t->transform.anchoredPosition += Vector2{deltaX, deltaY};
}

void PluginExtension::SetLocalScaleX(GameObject* t, float value) {
    if (t) t->transform.localScale.x = value;
}

void PluginExtension::SetLocalScaleY(GameObject* t, float value) {
    if (t) t->transform.localScale.y = value;
}

void PluginExtension::SetLocalScaleZ(GameObject* t, float value) {
    if (t) t->transform.localScale.z = value;
}

void PluginExtension::Times(int count, const std::function<void()>& action) {
    if (!action) return;
    for (int i = 0; i < count; ++i) action();
}

void PluginExtension::SetColorAlpha(Image& image, float a) { image.color.a = a; }

float PluginExtension::Delta(float number, float delta) { return number + Random::Range(-delta, delta); }

float PluginExtension::DeltaPercent(float number, float percent) {
    // The percent is a fraction: 200 with 0.1 gives a result between 180 and 220.
    return Delta(number, number * percent);
}
