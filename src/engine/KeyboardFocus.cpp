#include "engine/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/KeyboardClaim.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Toggle.h"

namespace {

// Controls focused before, most recent last, so closing a dialog gives the focus back to the
// button that opened it.
constexpr size_t HISTORY = 8;
// The ring: its colour, a dark edge so it shows on light and dark faces, and its thickness as a
// share of the short side of the screen.
constexpr Color RING_COLOR{1.f, 0.84f, 0.2f, 1.f};
constexpr Color RING_EDGE{0.f, 0.f, 0.f, 0.6f};
constexpr float RING_SHARE = 0.006f;
constexpr float RING_MIN = 3;
// A step sideways counts this much more than a step in the direction of an arrow.
constexpr float SIDEWAYS_WEIGHT = 2;

constexpr KeyCode NAVIGATION_KEYS[] = {KeyCode::Tab,  KeyCode::Left,   KeyCode::Right, KeyCode::Up,
                                       KeyCode::Down, KeyCode::Return, KeyCode::Space};

ObjRef<GameObject> focused;
std::vector<ObjRef<GameObject>> history;
bool visible = false;
// The key whose press is holding a control down, and where the press went.
KeyCode pressKey = KeyCode::None;
Vector2 pressAt;

bool GroupsAllow(const GameObject* o) {
    for (; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable) return false;
    return true;
}

// The button or switch of an object when it would react to a press now.
Behaviour* ControlOf(const GameObject* o) {
    for (auto& b : o->Behaviours()) {
        if (!b->IsActiveAndEnabled()) continue;
        if (auto* button = dynamic_cast<Button*>(b.get()); button && button->interactable) return button;
        if (auto* toggle = dynamic_cast<Toggle*>(b.get()); toggle && toggle->interactable) return toggle;
    }
    return nullptr;
}

// The pointer handler a press at the object's centre reaches, as the event system finds it.
Behaviour* HandlerAt(Vector2 screen) {
    for (GameObject* o = EventSystem::HitTest(screen); o; o = o->Parent())
        for (auto& b : o->Behaviours())
            if (dynamic_cast<PointerHandler*>(b.get()) && b->IsActiveAndEnabled()) return b.get();
    return nullptr;
}

bool OnScreen(Vector2 p) {
    Vector2 size = Engine::ScreenSize();
    return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y;
}

// Whether a press with Enter would reach this object's control now.
bool Usable(const GameObject* o) {
    if (!o || !o->ActiveInHierarchy() || o->IsDestroyed()) return false;
    Behaviour* control = ControlOf(o);
    if (!control || !GroupsAllow(o)) return false;
    Vector2 centre = SceneRenderer::ScreenRect(o).Center();
    return OnScreen(centre) && HandlerAt(centre) == control;
}

void Collect(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    if (ControlOf(o) && Usable(o)) out.push_back(o);
    for (auto& c : o->Children()) Collect(c.get(), out);
}

// Rows top to bottom: a control starts a new row when its centre lies below the first of the
// current row by more than half the smaller of their heights.
std::vector<GameObject*> ReadingOrder(std::vector<GameObject*> items) {
    auto centre = [](const GameObject* o) { return SceneRenderer::ScreenRect(o).Center(); };
    std::stable_sort(items.begin(), items.end(),
                     [&](const GameObject* a, const GameObject* b) { return centre(a).y < centre(b).y; });
    std::vector<GameObject*> out;
    size_t rowStart = 0;
    for (size_t i = 0; i <= items.size(); ++i) {
        bool newRow = i == items.size();
        if (!newRow && i > rowStart) {
            Rect first = SceneRenderer::ScreenRect(items[rowStart]),
                 here = SceneRenderer::ScreenRect(items[i]);
            newRow = here.Center().y - first.Center().y > std::min(first.h, here.h) / 2;
        }
        if (!newRow) continue;
        std::stable_sort(items.begin() + long(rowStart), items.begin() + long(i),
                         [&](const GameObject* a, const GameObject* b) { return centre(a).x < centre(b).x; });
        out.insert(out.end(), items.begin() + long(rowStart), items.begin() + long(i));
        rowStart = i;
    }
    return out;
}

int IndexOf(const std::vector<GameObject*>& items, const GameObject* o) {
    auto it = std::find(items.begin(), items.end(), o);
    return it == items.end() ? -1 : int(it - items.begin());
}

// The nearest control in an arrow's direction; without one, the next or previous in reading order.
int Step(const std::vector<GameObject*>& items, int from, KeyCode key) {
    int n = int(items.size());
    if (key == KeyCode::Tab) {
        bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        return (from + (back ? n - 1 : 1)) % n;
    }
    Vector2 dir = key == KeyCode::Left    ? Vector2{-1, 0}
                  : key == KeyCode::Right ? Vector2{1, 0}
                  : key == KeyCode::Up    ? Vector2{0, -1}
                                          : Vector2{0, 1};
    Vector2 here = SceneRenderer::ScreenRect(items[size_t(from)]).Center();
    int best = -1;
    float bestScore = 0;
    for (int i = 0; i < n; ++i) {
        if (i == from) continue;
        Vector2 d = SceneRenderer::ScreenRect(items[size_t(i)]).Center() - here;
        float along = d.x * dir.x + d.y * dir.y;
        if (along < 1) continue;
        float sideways = std::fabs(d.x * dir.y - d.y * dir.x);
        float score = along + SIDEWAYS_WEIGHT * sideways;
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best >= 0) return best;
    bool forward = key == KeyCode::Right || key == KeyCode::Down;
    return (from + (forward ? 1 : n - 1)) % n;
}

bool IsArrowOrSpace(KeyCode k) {
    return k == KeyCode::Left || k == KeyCode::Right || k == KeyCode::Up || k == KeyCode::Down ||
           k == KeyCode::Space;
}

void Remember(GameObject* o) {
    focused = o;
    history.erase(std::remove_if(history.begin(), history.end(),
                                 [&](const ObjRef<GameObject>& r) { return !r.Get() || r.Get() == o; }),
                  history.end());
    history.push_back(o);
    if (history.size() > HISTORY) history.erase(history.begin());
}

// The control to focus when the focused one is gone: the latest one focused before that can be
// reached again, or the first in reading order.
GameObject* Fallback(const std::vector<GameObject*>& items) {
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (GameObject* o = it->Get(); o && IndexOf(items, o) >= 0) return o;
    return items.empty() ? nullptr : items.front();
}

void Release() {
    if (pressKey == KeyCode::None) return;
    Input::Pointer({KeyboardFocus::KEY_POINTER, PointerEvent::Phase::Up, pressAt});
    pressKey = KeyCode::None;
}

void AddRing(DrawList& list, Rect r, float t, Color color) {
    list.Fill({r.x - t, r.y - t, r.w + 2 * t, t}, color);
    list.Fill({r.x - t, r.y + r.h, r.w + 2 * t, t}, color);
    list.Fill({r.x - t, r.y, t, r.h}, color);
    list.Fill({r.x + r.w, r.y, t, r.h}, color);
}

}  // namespace

void KeyboardFocus::Process() {
    // A press with Enter or Space lasts until that key comes up.
    if (pressKey != KeyCode::None && Input::GetKeyUp(pressKey) && !Input::GetKeyDown(pressKey)) Release();
    if (Input::PointerWentDown()) visible = false;
    KeyboardClaim::Scope claim = KeyboardClaim::Active();
    if (claim == KeyboardClaim::Scope::Everything) return;

    // The focused control went away (a dialog opened over it, the screen changed): move on.
    if (visible && !Usable(focused.Get())) {
        GameObject* next = Fallback(Targets());
        if (next)
            Remember(next);
        else
            focused = nullptr;
    }

    KeyCode key = KeyCode::None;
    for (KeyCode k : NAVIGATION_KEYS)
        if (Input::GetKeyDown(k) && (claim == KeyboardClaim::Scope::None || !IsArrowOrSpace(k))) {
            key = k;
            break;
        }
    if (key == KeyCode::None) return;
    std::vector<GameObject*> items = Targets();
    if (items.empty()) return;

    int at = IndexOf(items, focused.Get());
    if (!visible || at < 0) {
        Remember(Fallback(items));
        visible = true;
        return;
    }
    if (key == KeyCode::Return || key == KeyCode::Space) {
        Release();
        pressAt = SceneRenderer::ScreenRect(items[size_t(at)]).Center();
        pressKey = key;
        Input::Pointer({KEY_POINTER, PointerEvent::Phase::Down, pressAt});
        // Down and up in the same frame (a quick tap of the key) make a whole click.
        if (Input::GetKeyUp(key)) Release();
        return;
    }
    Remember(items[size_t(Step(items, at, key))]);
}

void KeyboardFocus::Draw(DrawList& list) {
    if (!visible || KeyboardClaim::Active() == KeyboardClaim::Scope::Everything) return;
    GameObject* o = focused.Get();
    if (!Usable(o)) return;
    Vector2 size = Engine::ScreenSize();
    float t = std::max(RING_MIN, std::round(std::min(size.x, size.y) * RING_SHARE));
    Rect r = SceneRenderer::ScreenRect(o);
    AddRing(list, {r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t}, t / 2, RING_EDGE);
    AddRing(list, r, t, RING_COLOR);
}

GameObject* KeyboardFocus::Focused() {
    return focused.Get();
}

bool KeyboardFocus::Visible() {
    return visible && Usable(focused.Get()) && KeyboardClaim::Active() != KeyboardClaim::Scope::Everything;
}

bool KeyboardFocus::DrivesMenus() {
    return KeyboardClaim::Active() != KeyboardClaim::Scope::Everything && !Targets().empty();
}

bool KeyboardFocus::ArrowsMove() {
    return KeyboardClaim::Active() == KeyboardClaim::Scope::None;
}

std::vector<GameObject*> KeyboardFocus::Targets() {
    std::vector<GameObject*> items;
    for (GameObject* root : SceneManager::Roots())
        if (root->GetComponent<Canvas>()) Collect(root, items);
    return ReadingOrder(std::move(items));
}

void KeyboardFocus::Reset() {
    focused = nullptr;
    history.clear();
    visible = false;
    pressKey = KeyCode::None;
}
