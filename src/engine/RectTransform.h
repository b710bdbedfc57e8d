#pragma once

#include <cstdint>

#include "engine/Math.h"

class GameObject;

// Where an object sits inside its parent's rectangle: anchors (fractions of the parent's rectangle),
// pivot (fraction of its own), anchored position (pivot relative to the anchor point) and size.
// Y grows upward. Every object has one; objects that draw nothing use it as a plain position.
class RectTransform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    // Size added to the anchors' span; with both anchors at one point it is the size itself.
    Vector2 sizeDelta{100, 100};
    Vector3 localScale{1, 1, 1};

    explicit RectTransform(GameObject* owner_) : owner(owner_) {}

    // While one of these lives, nothing may move, resize or re-parent an object: sizes and world
    // positions are worked out once per object and remembered, instead of climbing the parents
    // for every question. The drawing pass holds one while it walks the tree.
    class Freeze {
    public:
        Freeze();
        ~Freeze();
        Freeze(const Freeze&) = delete;
        Freeze& operator=(const Freeze&) = delete;
    };

    // Anchors and pivot at one fraction of the parent, e.g. (0, 0) for the bottom-left corner.
    void SetAnchor(Vector2 anchorAndPivot);
    // Fills the parent's rectangle, inset by the given margins (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Places the pivot at `position` relative to the parent's pivot, whatever the anchors.
    void SetLocalPosition(Vector2 position);
    Vector2 LocalPosition() const;
    // The rectangle's size in its own units, from the parent's size.
    Vector2 Size() const;
    void SetSize(Vector2 size);
    // The rectangle in its own units, relative to its pivot.
    Rect LocalRect() const;
    // The rectangle in root (canvas) units, with every parent's position and scale applied.
    Rect WorldRect() const;
    // Position of the pivot in root units.
    Vector2 WorldPosition() const;
    // Product of the local scales from the root down to this object.
    Vector2 WorldScale() const;

private:
    // Size of the parent's rectangle, or the canvas size for a root.
    Vector2 ParentSize() const;
    // Offset of the anchor reference point from the parent's pivot.
    Vector2 AnchorOffset() const;
    Vector2 ComputeSize() const;
    Vector2 ComputeWorldPosition() const;
    Vector2 ComputeWorldScale() const;
    GameObject* owner;
    // Remembered under a freeze; each is good while its stamp equals the freeze's.
    mutable uint64_t sizeStamp = 0, positionStamp = 0, scaleStamp = 0;
    mutable Vector2 sizeMemo, positionMemo, scaleMemo;
};
