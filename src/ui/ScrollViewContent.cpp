/*
 * Turns a tap on the panel into a page number and asks the pager to move there, treating the panel
 * as equal slices, one per item.
 */
#include "ui/ScrollViewContent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/SnapScrollRect.h"

void ScrollViewContent::OnPointerClick(const PointerData& data) {
    if (!snapScroll) {
        Log::Warn("ScrollViewContent", "'", gameObject->Path(), "' has no pager to move");
        return;
    }
    // The tap in the panel's own units, measured from its pivot.
    const RectTransform& t = gameObject->transform;
    const Vector2 scale = t.WorldScale();
    const float width = t.Size().x;
    if (scale.x == 0 || width <= 0 || numItems <= 0) return;
    const float localX = (data.position.x - t.WorldPosition().x) / scale.x;
    // A 3000 wide panel with 3 items has slices of 1000, so a tap at 1700 gives page 1.
    const int page = int(localX / (width / float(numItems)));
    snapScroll->MoveToPage(page);
}
