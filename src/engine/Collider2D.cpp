/*
 * Tests circles against collider shapes, with touching counted as overlap. The query walks the
 * tree of each scene root anew on every call and filters by state, then layer, then shape.
 */
#include "engine/Collider2D.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

Vector2 Collider2D::Center() const { return transform().WorldPosition() + offset; }

bool Collider2D::OverlapsCircle(Vector2 c, float r) const {
    Vector2 p = Center();
    if (shape == Shape::Circle) {
        Vector2 d = p - c;
        float rr = r + radius;
        // Squares are compared to spare a root: centres 5 apart with radii 2 and 3 give 25 <= 25,
        // an overlap.
        return d.x * d.x + d.y * d.y <= rr * rr;
    }
    // Closest point of the box to the circle's centre.
    float hx = size.x / 2, hy = size.y / 2;
    // A centre inside the box clamps to itself, giving distance 0, so it overlaps whatever the
    // radius.
    float qx = std::clamp(c.x, p.x - hx, p.x + hx);
    float qy = std::clamp(c.y, p.y - hy, p.y + hy);
    float dx = c.x - qx, dy = c.y - qy;
    return dx * dx + dy * dy <= r * r;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
    std::vector<Collider2D*> found;
    for (GameObject* root : SceneManager::Roots()) {
        for (Collider2D* c : root->GetComponentsInChildren<Collider2D>()) {
            if (!c->IsActiveAndEnabled()) continue;
            // The layer is a bit number: layer 3 is tested against mask bit 8.
            if (!(layerMask & (1 << c->gameObject->layer))) continue;
            if (c->OverlapsCircle(center, radius)) found.push_back(c);
        }
    }
    return found;
}
