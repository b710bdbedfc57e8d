#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

// A 2D collision shape on its object's layer: a circle or an axis-aligned box around the object's
// position (plus `offset`), in root units.
class Collider2D : public Behaviour {
public:
    enum class Shape { Circle, Box };
    Shape shape = Shape::Circle;
    float radius = 0.5f;
    Vector2 size{1, 1};
    Vector2 offset{0, 0};

    Vector2 Center() const;
    // Whether the shape overlaps the circle of `r` around `c`.
    bool OverlapsCircle(Vector2 c, float r) const;
};

// Queries over every active collider of the scene.
class Physics2D {
public:
    // Colliders overlapping the circle, on the layers whose bits are set in `layerMask`, in tree order.
    static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask);
};
