#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Notice.h"
#include "engine/PointerHandler.h"
#include "ui/ScaleItem.h"

class GameObject;
class ScrollRect;
class Text;

// Turns the scroll view on its object into a pager of equal pages: on release the view glides to
// one page, the nearest after a slow drag, the next one in the flick's direction after a quick
// flick. It drives the page dots, an optional caption and grow effect, and reports page changes.
// Add it after the scroll view: the scroll view takes the drags and hands each one on to it.
class SnapScrollRect : public Behaviour, public PointerHandler {
public:
    // A release this long after the drag began, or longer, counts as a slow drag.
    static constexpr float FLICK_TIME = 0.15f;
    // The content glides on by itself this long after a flick before the pager picks the page.
    static constexpr float FLICK_SETTLE_DELAY = 0.1f;

    int screens = 0;
    std::vector<float> points;
    int speed = 10;
    float stepSize = 0;
    ScrollRect* scroll = nullptr;
    bool lerp = false;
    float target = 0;
    int index = 0;
    std::vector<GameObject*> indicators;
    Text* tabName = nullptr;
    std::string tabNamePrefix;
    ScaleItem scaleItem;
    Notice<int> onPageChanged;
    float beginDragTimer = 0;
    int direction = 1;

    void OnCreate() override;
    void OnFrame() override;

    // Divides the content into `_screens` pages, evenly from 0 to 1.
    void InitPoints(int _screens);
    // Glides to a page (clamped to the pages there are).
    void MoveToPage(int pageIndex);
    // Jumps to a page at once.
    void SetPage(int pageIndex);
    // The arrow buttons: a page on or back, with the click sound.
    void NextPage();
    void PreviousPage();
    void UpdateIndicator();
    // Grows the page in focus and shrinks the others, at once or animated.
    void ScaleEffect(int index, bool immediate);
    // The page nearest to `f`; the lower one on a tie.
    int FindNearest_SlowSwipe(float f, const std::vector<float>& array) const;
    // The page a flick in `direction` ends on, read at `f`.
    int FindNearest_FastSwipe(float f, const std::vector<float>& array) const;

    bool WantsDrag() const override { return true; }
    void OnDrag(const PointerData& data) override;
    void OnEndDrag(const PointerData& data) override;
    void OnBeginDrag(const PointerData& data) override;

private:
    // Reads the scrolling axis's position; false when the view scrolls on neither axis.
    bool ReadPosition(float& position) const;
    void SettleFlick();
};
