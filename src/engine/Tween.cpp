/*
 * Keeps the running scale tweens in one list. ScaleTo adds an entry, Advance moves each one on by
 * the frame's time and writes the object's scale, and an entry leaves on arrival, on Cancel or
 * Reset, or once its object is gone. Only arrival runs onDone.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/GameObject.h"

namespace {
struct Running {
    ObjRef<GameObject> object;
    Vector3 from, to;
    float duration = 0, elapsed = 0;
    Tween::Ease ease;
    std::function<void()> onDone;
};
std::vector<Running> running;
bool mode2D = false;
}  // namespace

float Tween::Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float PI = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::OutSine: return std::sin(t * PI / 2);
        case Ease::InSine: return 1 - std::cos(t * PI / 2);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // Runs past 1 before settling: t = 0.5 gives 1 - 0.338 + 0.425, about 1.088.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
        }
    }
    return t;
}

void Tween::ScaleTo(GameObject* object, Vector3 target, float duration, Ease ease, std::function<void()> onDone) {
    if (!object) return;
    // Cancelling first keeps the list to one tween per object, and the new one starts from
    // whatever scale the old one had reached.
    Cancel(object);
    running.push_back({ObjRef<GameObject>(object), object->transform.localScale, target, duration, 0, ease,
                       std::move(onDone)});
}

void Tween::Cancel(GameObject* object) {
    std::erase_if(running, [object](const Running& r) { return r.object.Get() == object; });
}

bool Tween::IsRunning(const GameObject* object) {
    return std::any_of(running.begin(), running.end(), [object](const Running& r) { return r.object.Get() == object; });
}

bool Tween::AnyRunning() { return !running.empty(); }

void Tween::Set2DMode(bool on) { mode2D = on; }
bool Tween::Is2DMode() { return mode2D; }

void Tween::Advance(float dt) {
    // Callbacks wait until the loop and the erase are over, since one that calls ScaleTo or Cancel
    // would change the list while it is being walked.
    std::vector<std::function<void()>> done;
    for (auto& r : running) {
        GameObject* o = r.object.Get();
        if (!o) continue;
        r.elapsed += dt;
        // A duration of zero or less goes straight to the target, without dividing by it.
        float k = r.duration <= 0 ? 1 : Evaluate(r.ease, r.elapsed / r.duration);
        o->transform.localScale = r.from + (r.to - r.from) * k;
        if (r.elapsed >= r.duration) {
            o->transform.localScale = r.to;
            if (r.onDone) done.push_back(std::move(r.onDone));
            r.object = nullptr;
        }
    }
    std::erase_if(running, [](const Running& r) { return !r.object; });
    for (auto& f : done) f();
}

void Tween::Reset() { running.clear(); }
