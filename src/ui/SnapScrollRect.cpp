/*
 * Divides a scroll view's normalized range into page positions and moves the view between them. A
 * drag stops a running glide; its release picks a page, at once after a slow drag or after a short
 * delay following a flick, and MoveToPage then sets the target that OnFrame approaches frame by
 * frame. SetPage goes to its page without the glide. InitPoints has to run before either, since
 * both refuse to work without page positions.
 */
#include "ui/SnapScrollRect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Log.h"
#include "ui/MyButton.h"
#include "app/Timer.h"
#include "engine/GameObject.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

// Equal within a millionth of the larger value (or a few smallest floats near 0).
bool Approximately(float a, float b) {
    // The floor matters when both values are 0: the relative part is then 0 as well, and 0 < 0
    // would call them different.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
}

}  // namespace

void SnapScrollRect::OnCreate() {
    scroll = gameObject->GetComponent<ScrollRect>();
    if (!scroll) Log::Warn("SnapScrollRect", "'", gameObject->Path(), "' has no scroll view");
    // A count of 0 leaves the points empty until InitPoints is called from elsewhere.
    if (screens != 0) InitPoints(screens);
}

void SnapScrollRect::InitPoints(int _screens) {
    screens = std::max(0, _screens);
    points.assign(size_t(screens), 0.f);
    // Five pages have four gaps, so the step is 0.25 and the points are 0, 0.25, 0.5, 0.75 and 1.
    // A lone page keeps its point at 0, which avoids a division by zero.
    if (screens > 1) {
        stepSize = 1.f / float(screens - 1);
        for (int i = 0; i < screens; ++i) points[size_t(i)] = stepSize * float(i);
    }
}

bool SnapScrollRect::ReadPosition(float& position) const {
    if (!scroll) return false;
    if (scroll->horizontal) position = scroll->HorizontalNormalizedPosition();
    else if (scroll->vertical) position = scroll->VerticalNormalizedPosition();
    else return false;
    return true;
}

void SnapScrollRect::OnFrame() {
    if (!lerp || !scroll) return;
    const bool horizontal = scroll->horizontal;
    const float current = horizontal ? scroll->HorizontalNormalizedPosition() : scroll->VerticalNormalizedPosition();
    // The clamp keeps a long frame from overshooting. Elasticity 0.1, speed 10 and a frame of 0.05
    // s cover 5% of the remaining way; a product above 1 just lands on the target.
    const float factor = std::clamp(scroll->elasticity * float(speed) * Time::deltaTime, 0.f, 1.f);
    float next = current + (target - current) * factor;
    // Close to the target a step can be too small to move the content at all; the glide then
    // ends on the target instead of running on forever.
    if (std::fabs(next - current) < 1e-5f) next = target;
    if (horizontal) scroll->SetHorizontalNormalizedPosition(next);
    else scroll->SetVerticalNormalizedPosition(next);
    // The position is read back because the view may not hold exactly what was set. Once the
    // target itself was written, the looser 1e-4 tolerance accepts such a difference and ends the
    // glide.
    const float now = horizontal ? scroll->HorizontalNormalizedPosition() : scroll->VerticalNormalizedPosition();
    if (Approximately(now, target) || (next == target && std::fabs(now - target) < 1e-4f)) lerp = false;
}

void SnapScrollRect::MoveToPage(int pageIndex) {
    if (screens <= 0 || points.empty()) {
        Log::Warn("SnapScrollRect", "'", gameObject->Path(), "' has no pages to move to");
        return;
    }
    index = std::clamp(pageIndex, 0, screens - 1);
    target = points[size_t(index)];
    lerp = true;
    UpdateIndicator();
    // Raised even when the clamped page is the one already current, as after NextPage on the last
    // page.
    onPageChanged.RaiseIfListened(index);
    if (scaleItem.enabled) ScaleEffect(index, false);
}

void SnapScrollRect::SetPage(int pageIndex) {
    if (screens <= 0 || points.empty()) {
        Log::Warn("SnapScrollRect", "'", gameObject->Path(), "' has no pages to show");
        return;
    }
    index = std::clamp(pageIndex, 0, screens - 1);
    target = points[size_t(index)];
    // Without a scroll view the page still changes for the dots, the caption and the listeners.
    if (scroll) {
        if (scroll->horizontal) scroll->SetHorizontalNormalizedPosition(target);
        else scroll->SetVerticalNormalizedPosition(target);
    }
    UpdateIndicator();
    onPageChanged.RaiseIfListened(index);
    if (scaleItem.enabled) ScaleEffect(index, true);
}

void SnapScrollRect::NextPage() {
    MoveToPage(index + 1);
    MyButton::PlayClick();
}

void SnapScrollRect::PreviousPage() {
    MoveToPage(index - 1);
    MyButton::PlayClick();
}

void SnapScrollRect::UpdateIndicator() {
    for (size_t i = 0; i < indicators.size(); ++i)
        if (indicators[i]) indicators[i]->SetActive(int(i) == index);
    if (tabName) tabName->text = tabNamePrefix + std::to_string(index + 1);
}

void SnapScrollRect::ScaleEffect(int focus, bool immediate) {
    if (!scroll || !scroll->content) return;
    GameObject* content = scroll->content;
    for (int i = 0; i < content->ChildCount(); ++i) {
        GameObject* child = content->Child(i);
        const float f = i == focus ? scaleItem.scaleTo : scaleItem.scaleNormal;
        if (immediate) {
            // A tween still running would go on writing the scale and undo the one set here.
            Tween::Cancel(child);
            child->transform.localScale = {f, f, f};
        } else {
            Tween::ScaleTo(child, {f, f, f}, scaleItem.time);
        }
    }
}

int SnapScrollRect::FindNearest_SlowSwipe(float f, const std::vector<float>& array) const {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < array.size(); ++i) {
        const float d = std::fabs(array[i] - f);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

int SnapScrollRect::FindNearest_FastSwipe(float f, const std::vector<float>& array) const {
    if (array.size() < 2) {
        Log::Warn("SnapScrollRect", "'", gameObject ? gameObject->Path().c_str() : "?",
                  "' needs two pages for a flick; staying on page ", index);
        return index;
    }
    // With points 0.25 apart the gap is 0.05. From page 1, a forward flick read at 0.28 stays on
    // page 1, only 0.03 away, while one read at 0.32 has left it and ends on page 2, the first
    // point beyond. Running off an end gives the last or the first page.
    const float gap = 0.2f * (array[1] - array[0]);
    const int count = std::min(screens, int(array.size()));
    const int fallback = direction == 1 ? count - 1 : 0;
    for (int i = index; i >= 0 && i < count; i += direction) {
        const float p = array[size_t(i)];
        if (std::abs(i - index) <= 1 && std::fabs(p - f) < gap) return i;
        if (direction == 1 && p > f) return i;
        if (direction == -1 && p < f) return i;
    }
    return fallback;
}

void SnapScrollRect::OnBeginDrag(const PointerData&) { beginDragTimer = float(Time::time); }

// The finger takes over from a glide still under way.
void SnapScrollRect::OnDrag(const PointerData&) { lerp = false; }

void SnapScrollRect::OnEndDrag(const PointerData&) {
    if (float(Time::time) - beginDragTimer > FLICK_TIME) {
        float position = 0;
        int page = index;
        if (ReadPosition(position)) page = FindNearest_SlowSwipe(position, points);
        index = page;
        MoveToPage(index);
        return;
    }
    // The horizontal speed decides even on a vertical pager, where it is normally 0.
    direction = (scroll && scroll->Velocity().x > 0) ? -1 : 1;
    // The content moves on meanwhile, so the position is read only when the timer fires; the
    // direction waits in its field until then.
    Timer::Schedule(this, FLICK_SETTLE_DELAY, [this] { SettleFlick(); });
}

void SnapScrollRect::SettleFlick() {
    float position = 0;
    int page = index;
    if (ReadPosition(position)) page = FindNearest_FastSwipe(position, points);
    index = page;
    MoveToPage(index);
}
