#pragma once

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
    GameObject* owner;
};
