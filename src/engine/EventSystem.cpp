/*
 * Delivers queued pointer events to behaviours that handle them. Process takes the events in
 * order: a Down hit-tests the screen, climbs from the hit object to the nearest handlers and files
 * them under the pointer's id, and later events of that id go to those same handlers wherever the
 * pointer has moved. On release HitTest is asked again, to decide whether the press was a click.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/PointerHandler.h"
#include "engine/RectMask.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"

namespace {

// Pixels a pointer must travel before a press becomes a drag.
constexpr float DRAG_THRESHOLD = 10;

struct Press {
    ObjRef<Behaviour> handler;
    ObjRef<Behaviour> dragHandler;
    Vector2 pressScreen;
    Vector2 lastScreen;
    bool dragging = false;
};
std::map<int, Press> presses;

// Visits parents before children and siblings in order, each later match overwriting `top`, so the
// last one drawn wins. An inactive object, or an enabled group that does not block raycasts, takes
// its whole subtree out.
void HitWalk(const GameObject* o, Vector2 p, GameObject*& top) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    if (auto* group = o->GetComponent<CanvasGroup>())
        if (group->Enabled() && !group->blocksRaycasts) return;
    Rect rect = SceneRenderer::ScreenRect(o);
    bool inside = rect.Contains(p);
    for (auto& b : o->Behaviours()) {
        auto* g = dynamic_cast<const Graphic*>(b.get());
        if (g && g->Enabled() && g->raycastTarget && !g->IsDestroyed() && g->color.a > 0 && inside)
            top = const_cast<GameObject*>(o);
    }
    // Without a mask, children are tested even where the point lies outside their parent's
    // rectangle.
    if (auto* mask = o->GetComponent<RectMask>(); mask && mask->Enabled() && !inside) return;
    for (auto& c : o->Children()) HitWalk(c.get(), p, top);
}

// Climbs from the hit towards the root. With wantDrag, handlers that do not want drags are passed
// over, so a press on a button inside a scrolling list can have the button as handler and the list
// as drag handler.
Behaviour* HandlerFor(GameObject* hit, bool wantDrag) {
    for (GameObject* o = hit; o; o = o->Parent()) {
        for (auto& b : o->Behaviours()) {
            auto* h = dynamic_cast<PointerHandler*>(b.get());
            if (!h || !b->IsActiveAndEnabled()) continue;
            if (wantDrag && !h->WantsDrag()) continue;
            return b.get();
        }
    }
    return nullptr;
}

PointerHandler* AsHandler(const ObjRef<Behaviour>& ref) {
    Behaviour* b = ref.Get();
    return b ? dynamic_cast<PointerHandler*>(b) : nullptr;
}

PointerData DataFor(const Behaviour* b, int id, Vector2 screen, Vector2 pressScreen, Vector2 lastScreen) {
    PointerData d;
    d.pointerId = id;
    const GameObject* root = b->gameObject;
    while (root->Parent()) root = root->Parent();
    if (auto* canvas = root->GetComponent<Canvas>()) {
        d.position = canvas->ScreenToCanvas(screen);
        d.pressPosition = canvas->ScreenToCanvas(pressScreen);
        // Both points are converted before subtracting, so the delta is in canvas units like the
        // positions.
        d.delta = d.position - canvas->ScreenToCanvas(lastScreen);
    } else {
        d.position = screen;
        d.pressPosition = pressScreen;
        d.delta = screen - lastScreen;
    }
    return d;
}

}  // namespace

GameObject* EventSystem::HitTest(Vector2 screen) {
    std::vector<GameObject*> roots = SceneManager::Roots();
    // Stable, so canvases of equal order keep their root order: orders 5, 0, 0 are walked as 0, 0,
    // 5, and a hit in the last overrides the others.
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        auto* ca = a->GetComponent<Canvas>();
        auto* cb = b->GetComponent<Canvas>();
        return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
    });
    GameObject* top = nullptr;
    for (GameObject* root : roots)
        if (root->GetComponent<Canvas>()) HitWalk(root, screen, top);
    return top;
}

bool EventSystem::Reachable(const GameObject* object) {
    if (!object || !object->ActiveInHierarchy() || object->IsDestroyed()) return false;
    Rect r = SceneRenderer::ScreenRect(object);
    GameObject* hit = HitTest(r.Center());
    for (const GameObject* o = hit; o; o = o->Parent())
        if (o == object) return true;
    return false;
}

void EventSystem::Process() {
    for (const PointerEvent& e : Input::TakePointerEvents()) {
        if (e.phase == PointerEvent::Phase::Down) {
            GameObject* hit = HitTest(e.screen);
            Press press;
            press.handler = HandlerFor(hit, false);
            press.dragHandler = HandlerFor(hit, true);
            press.pressScreen = press.lastScreen = e.screen;
            // Stored even when nothing was hit; a second Down with the same id replaces the first.
            presses[e.id] = press;
            if (auto* h = AsHandler(press.handler))
                h->OnPointerDown(DataFor(press.handler.Get(), e.id, e.screen, e.screen, e.screen));
            continue;
        }
        auto found = presses.find(e.id);
        if (found == presses.end()) continue;
        Press& press = found->second;
        if (e.phase == PointerEvent::Phase::Move) {
            // Distance counts from the press point: after a press at x 100, a move to 106 does
            // nothing and one to 110 begins the drag, with a delta measured from 106. That move
            // gives OnBeginDrag only; OnDrag starts with the next.
            if (!press.dragging && press.dragHandler && (e.screen - press.pressScreen).Length() >= DRAG_THRESHOLD) {
                press.dragging = true;
                if (auto* h = AsHandler(press.dragHandler))
                    h->OnBeginDrag(DataFor(press.dragHandler.Get(), e.id, e.screen, press.pressScreen, press.lastScreen));
            } else if (press.dragging) {
                if (auto* h = AsHandler(press.dragHandler))
                    h->OnDrag(DataFor(press.dragHandler.Get(), e.id, e.screen, press.pressScreen, press.lastScreen));
            }
            press.lastScreen = e.screen;
            continue;
        }
        // Released.
        Press done = press;
        presses.erase(found);
        if (auto* h = AsHandler(done.handler)) {
            h->OnPointerUp(DataFor(done.handler.Get(), e.id, e.screen, done.pressScreen, done.lastScreen));
            // A click needs that no drag began, that the handler outlived OnPointerUp, and that
            // the release point still leads to it, be it through another child of the same button.
            if (!done.dragging && AsHandler(done.handler) && HandlerFor(HitTest(e.screen), false) == done.handler.Get())
                h->OnPointerClick(DataFor(done.handler.Get(), e.id, e.screen, done.pressScreen, done.lastScreen));
        }
        if (done.dragging)
            if (auto* h = AsHandler(done.dragHandler))
                h->OnEndDrag(DataFor(done.dragHandler.Get(), e.id, e.screen, done.pressScreen, done.lastScreen));
    }
}

void EventSystem::Reset() { presses.clear(); }
