/*
 * Builds a strip under the host on Show and destroys it on Hide, once Load has found a template.
 */
#include "app/OfflineBanner.h"

OfflineBanner::OfflineBanner(GameObject* host_, Template strip_, Position position_)
    : host(host_), strip(std::move(strip_)), position(position_) {}

OfflineBanner::~OfflineBanner() { Hide(); }

void OfflineBanner::Show() {
    if (!loaded || !host || shown) return;
    GameObject* o = Instantiate(strip, host.Get());
    if (!o) return;
    RectTransform& t = o->transform;
    // Anchor and pivot are the same point, so a zero offset sets the strip flush against that edge
    // or corner.
    if (position == Position::Bottom) {
        t.anchorMin = t.anchorMax = {0.5f, 0};
        t.pivot = {0.5f, 0};
    } else {
        t.anchorMin = t.anchorMax = {0, 1};
        t.pivot = {0, 1};
    }
    t.anchoredPosition = {0, 0};
    shown = o;
}

void OfflineBanner::Hide() {
    if (GameObject* o = shown.Get()) Destroy(o);
    shown = nullptr;
}
