#include "engine/SceneRenderer.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/KeyboardFocus.h"
#include "engine/RectMask.h"
#include "engine/SceneManager.h"

namespace {

const GameObject* RootOf(const GameObject* o) {
    while (o->Parent()) o = o->Parent();
    return o;
}

void Walk(DrawList& list, const GameObject* o, float alpha, float canvasScale, float rootHeight) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    const unsigned roles = o->Roles();
    if (roles & Behaviour::GROUP) {
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->Enabled()) alpha *= group->alpha;
    }
    if (alpha <= 0.001f) return;
    Rect w = o->transform.WorldRect();
    Rect rect{w.x * canvasScale, (rootHeight - w.y - w.h) * canvasScale, w.w * canvasScale, w.h * canvasScale};
    if (roles & Behaviour::DRAWS) {
        for (auto& b : o->Behaviours()) {
            if (!(b->Roles() & Behaviour::DRAWS)) continue;
            auto* g = static_cast<const Graphic*>(b.get());
            if (!g->Enabled() || g->IsDestroyed()) continue;
            list.scale = canvasScale * o->transform.WorldScale().y;
            g->Draw(list, rect, Color(1, 1, 1, alpha) * g->stateTint);
        }
    }
    bool clip = false;
    if (roles & Behaviour::MASK) {
        auto* mask = o->GetComponent<RectMask>();
        clip = mask && mask->Enabled();
    }
    if (clip) list.PushClip(rect);
    for (auto& c : o->Children()) Walk(list, c.get(), alpha, canvasScale, rootHeight);
    if (clip) list.PopClip();
}

}  // namespace

float SceneRenderer::ScaleFor(const GameObject* object) {
    const GameObject* root = RootOf(object);
    if (auto* canvas = root->GetComponent<Canvas>()) return canvas->ScaleFactor();
    return 1;
}

Rect SceneRenderer::ScreenRect(const GameObject* object) {
    const GameObject* root = RootOf(object);
    float s = ScaleFor(object);
    float h = root->transform.Size().y;
    Rect w = object->transform.WorldRect();
    return {w.x * s, (h - w.y - w.h) * s, w.w * s, w.h * s};
}

void SceneRenderer::Build(DrawList& list) {
    // Nothing moves while the tree is walked: every size and position is worked out once.
    RectTransform::Freeze still;
    list.Clear();
    std::vector<GameObject*> roots = SceneManager::Roots();
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        auto* ca = a->GetComponent<Canvas>();
        auto* cb = b->GetComponent<Canvas>();
        return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
    });
    for (GameObject* root : roots) {
        if (!root->GetComponent<Canvas>()) continue;
        Walk(list, root, 1, ScaleFor(root), root->transform.Size().y);
    }
    KeyboardFocus::Draw(list);
}
