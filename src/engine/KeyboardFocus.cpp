#include "engine/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/KeyboardClaim.h"
#include "engine/SceneManager.h"
#include "engine/SceneRenderer.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"

namespace {

// Controls focused before, most recent last, so closing a dialog gives the focus back to the
// button that opened it.
constexpr size_t HISTORY = 8;
// The ring: its colour, a dark edge so it shows on light and dark faces (and on the orange
// buttons), and its thickness as a share of the short side of the screen.
constexpr Color RING_COLOR{1.f, 0.9f, 0.25f, 1.f};
constexpr Color RING_EDGE{0.05f, 0.04f, 0.1f, 0.85f};
constexpr float RING_SHARE = 0.0095f;
constexpr float RING_MIN = 4;
// The ring's picture, drawn in nine parts at the size it shows: corners rounded with the focused
// face's own (its band following them at an even distance), or, around a control whose rounding
// is not known, corners DEFAULT_CORNER times the band. The outer quarter of the band is dark.
constexpr float DEFAULT_CORNER = 32.f / 12.f, EDGE_SHARE = 0.25f;
// Ring pictures kept, one per corner and band size in use.
constexpr size_t RING_PICTURES = 8;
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
    // A new screen or dialog: its main answer first.
    for (GameObject* o : items)
        if (auto* button = o->GetComponent<Button>(); button && button->primary) return o;
    return items.empty() ? nullptr : items.front();
}

void Release() {
    if (pressKey == KeyCode::None) return;
    Input::Pointer({KeyboardFocus::KEY_POINTER, PointerEvent::Phase::Up, pressAt});
    pressKey = KeyCode::None;
}

// A rounded ring as wide as the picture, corners of `corner` pixels and a band of `band`, with a
// soft edge of a pixel.
std::shared_ptr<Texture> RingPicture(int corner, int band) {
    static std::map<std::pair<int, int>, std::shared_ptr<Texture>> pictures;
    auto found = pictures.find({corner, band});
    if (found != pictures.end()) return found->second;
    if (pictures.size() >= RING_PICTURES) pictures.clear();
    const int size = 2 * corner + 1;
    auto picture = std::make_shared<Texture>(
        "focusRing_" + std::to_string(corner) + "_" + std::to_string(band), size, size, [=](uint8_t* rgba) {
            const float half = float(size) / 2.f, radius = float(corner), edge = float(band) * EDGE_SHARE;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Depth inside the rounded square's edge, in pixels.
                    float qx = std::fabs(float(x) + 0.5f - half) - (half - radius);
                    float qy = std::fabs(float(y) + 0.5f - half) - (half - radius);
                    float outside = std::hypot(std::fmax(qx, 0.f), std::fmax(qy, 0.f)) +
                                    std::fmin(std::fmax(qx, qy), 0.f) - radius;
                    float depth = -outside;
                    auto cover = [](float v) { return std::clamp(v + 0.5f, 0.f, 1.f); };
                    float in = cover(depth) * cover(float(band) - depth);
                    float mix = cover(depth - edge);
                    Color blend{RING_EDGE.r + (RING_COLOR.r - RING_EDGE.r) * mix,
                                RING_EDGE.g + (RING_COLOR.g - RING_EDGE.g) * mix,
                                RING_EDGE.b + (RING_COLOR.b - RING_EDGE.b) * mix,
                                (RING_EDGE.a + (RING_COLOR.a - RING_EDGE.a) * mix) * in};
                    Texture::Store(rgba + (size_t(y) * size_t(size) + size_t(x)) * 4, blend);
                }
        });
    pictures[{corner, band}] = picture;
    return picture;
}

// The rounding of a control's face on screen, in pixels, as its framed picture draws it; 0 when
// the face has none known.
float FaceRadius(const GameObject* o, Rect r) {
    auto* image = o->GetComponent<Image>();
    if (!image || image->type != Image::Type::Sliced || !image->sprite || image->sprite->cornerRadius <= 0) return 0;
    const Sprite& s = *image->sprite;
    const float k = SceneRenderer::ScaleFor(o) * o->transform.WorldScale().y * 100.f / s.pixelsPerUnit;
    // A face smaller than its frame's borders shrinks them, and its corners with them.
    const float fx = std::min(1.f, r.w / std::max(1e-3f, (s.border[0] + s.border[2]) * k));
    const float fy = std::min(1.f, r.h / std::max(1e-3f, (s.border[1] + s.border[3]) * k));
    return s.cornerRadius * k * std::min(fx, fy);
}

// Draws the ring's band `t` pixels wide around `r`, which lies `t` / 2 outside a face whose
// corners are rounded by `radius` pixels (0 when not known).
void AddRing(DrawList& list, Rect r, float t, float radius) {
    Rect o{r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t};
    // The band's inside keeps t / 2 from the face all round, corners included.
    const float outer = radius > 0 ? radius + 1.5f * t : t * DEFAULT_CORNER;
    const int c = std::max(1, int(std::lround(std::min({outer, o.w / 2, o.h / 2}))));
    auto picture = RingPicture(c, std::max(1, int(std::lround(t))));
    const float C = float(c);
    const float xs[4] = {o.x, o.x + C, o.x + o.w - C, o.x + o.w};
    const float ys[4] = {o.y, o.y + C, o.y + o.h - C, o.y + o.h};
    const float us[4] = {0, C, C + 1, 2 * C + 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // the middle stays clear
            Rect d{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (d.w <= 0 || d.h <= 0) continue;
            list.SpritePart(picture, {us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]}, d, Color::White());
        }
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
        GameObject* first = Fallback(items);
        Remember(first);
        visible = true;
        // Enter or Space where the focus starts on the screen's main answer presses it, as a
        // dialog's default button does: Enter at home plays. Elsewhere the first key only shows
        // where the focus is.
        auto* button = first ? first->GetComponent<Button>() : nullptr;
        if (key != KeyCode::Return && key != KeyCode::Space) return;
        if (!button || !button->primary) return;
        at = IndexOf(items, first);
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
    AddRing(list, {r.x - t / 2, r.y - t / 2, r.w + t, r.h + t}, t, FaceRadius(o, r));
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
