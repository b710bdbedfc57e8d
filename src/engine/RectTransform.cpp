/*
 * Works out an object's size, position and scale from its anchors, pivot and offsets by climbing
 * the parents to a root, which takes its size from its canvas or the screen. Without a Freeze
 * nothing is remembered, so a changed field shows in the next answer. Under one, each answer is
 * computed once and stamped, and children asking their parents reuse those results instead of
 * climbing again.
 */
#include "engine/RectTransform.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

int freezeDepth = 0;
uint64_t freezeStamp = 0;  // 0: not frozen
uint64_t lastStamp = 0;

// Size of a root: its canvas in design units, or the screen.
Vector2 RootSize(const GameObject* root) {
    if (auto* canvas = root->GetComponent<Canvas>()) return canvas->Size();
    return Engine::ScreenSize();
}
}  // namespace

RectTransform::Freeze::Freeze() {
    // Only the outermost freeze takes a new stamp and nested ones share it; as stamps keep
    // growing, results remembered under an earlier freeze cannot match.
    if (freezeDepth++ == 0) freezeStamp = ++lastStamp;
}

RectTransform::Freeze::~Freeze() {
    if (--freezeDepth == 0) freezeStamp = 0;
}

void RectTransform::SetAnchor(Vector2 p) {
    anchorMin = anchorMax = pivot = p;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // With margins 10 left and 30 right in a parent 200 wide, sizeDelta.x is -40 and
    // anchoredPosition.x is -10: 160 wide, spanning 10 to 170.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

Vector2 RectTransform::ParentSize() const {
    GameObject* parent = owner->Parent();
    if (!parent) return RootSize(owner);
    return parent->transform.Size();
}

Vector2 RectTransform::Size() const {
    if (!freezeStamp) return ComputeSize();
    if (sizeStamp != freezeStamp) {
        sizeMemo = ComputeSize();
        sizeStamp = freezeStamp;
    }
    return sizeMemo;
}

Vector2 RectTransform::ComputeSize() const {
    if (!owner->Parent()) return RootSize(owner);
    Vector2 ps = ParentSize();
    return Mul(ps, anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSize(Vector2 size) {
    if (!owner->Parent()) return;
    Vector2 ps = ParentSize();
    sizeDelta = size - Mul(ps, anchorMax - anchorMin);
}

Vector2 RectTransform::AnchorOffset() const {
    GameObject* parent = owner->Parent();
    if (!parent) return {0, 0};
    Vector2 ps = parent->transform.Size();
    Vector2 parentBottomLeft = -Mul(parent->transform.pivot, ps);
    // Split anchors are measured from the point between them at the pivot's fraction. Both anchors
    // at 0 in a parent 200 wide with pivot 0.5 give -100.
    return parentBottomLeft + Mul(ps, Lerp(anchorMin, anchorMax, pivot));
}

void RectTransform::SetLocalPosition(Vector2 position) { anchoredPosition = position - AnchorOffset(); }

Vector2 RectTransform::LocalPosition() const { return AnchorOffset() + anchoredPosition; }

Rect RectTransform::LocalRect() const {
    Vector2 s = Size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::WorldScale() const {
    if (!freezeStamp) return ComputeWorldScale();
    if (scaleStamp != freezeStamp) {
        scaleMemo = ComputeWorldScale();
        scaleStamp = freezeStamp;
    }
    return scaleMemo;
}

Vector2 RectTransform::ComputeWorldScale() const {
    Vector2 s{localScale.x, localScale.y};
    if (GameObject* p = owner->Parent()) s = Mul(s, p->transform.WorldScale());
    return s;
}

Vector2 RectTransform::WorldPosition() const {
    if (!freezeStamp) return ComputeWorldPosition();
    if (positionStamp != freezeStamp) {
        positionMemo = ComputeWorldPosition();
        positionStamp = freezeStamp;
    }
    return positionMemo;
}

Vector2 RectTransform::ComputeWorldPosition() const {
    GameObject* parent = owner->Parent();
    // A root's bottom-left corner is the origin, so its own anchoredPosition plays no part.
    if (!parent) return Mul(pivot, Size());
    Vector2 parentScale = parent->transform.WorldScale();
    return parent->transform.WorldPosition() + Mul(parentScale, LocalPosition());
}

Rect RectTransform::WorldRect() const {
    Vector2 pos = WorldPosition();
    Vector2 scale = WorldScale();
    Rect local = LocalRect();
    Rect r{pos.x + local.x * scale.x, pos.y + local.y * scale.y, local.w * scale.x, local.h * scale.y};
    // A negative scale mirrors the rectangle: 100 wide, pivot 0.5, scale -1 at x 200 gives x 250
    // and w -100, turned here into x 150 and w 100.
    if (r.w < 0) { r.x += r.w; r.w = -r.w; }
    if (r.h < 0) { r.y += r.h; r.h = -r.h; }
    return r;
}
