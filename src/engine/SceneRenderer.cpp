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

void Walk(DrawList& list, const GameObject* o, float alpha, float canvasScale) {
    if (!o->ActiveSelf() || !o->Life()->alive) return;
    if (auto* group = o->GetComponent<CanvasGroup>()) {
        if (group->Enabled()) alpha *= group->alpha;
    }
    if (alpha <= 0.001f) return;
    Rect rect = SceneRenderer::ScreenRect(o);
    bool hasGraphic = false;
    for (auto& b : o->Behaviours()) {
        auto* g = dynamic_cast<const Graphic*>(b.get());
        if (!g || !g->Enabled() || g->IsDestroyed()) continue;
        hasGraphic = true;
        list.scale = canvasScale * o->transform.WorldScale().y;
        g->Draw(list, rect, Color(1, 1, 1, alpha) * g->stateTint);
    }
    (void)hasGraphic;
    auto* mask = o->GetComponent<RectMask>();
    bool clip = mask && mask->Enabled();
    if (clip) list.PushClip(rect);
    for (auto& c : o->Children()) Walk(list, c.get(), alpha, canvasScale);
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
    list.Clear();
    std::vector<GameObject*> roots = SceneManager::Roots();
    std::stable_sort(roots.begin(), roots.end(), [](GameObject* a, GameObject* b) {
        auto* ca = a->GetComponent<Canvas>();
        auto* cb = b->GetComponent<Canvas>();
        return (ca ? ca->sortingOrder : 0) < (cb ? cb->sortingOrder : 0);
    });
    for (GameObject* root : roots) {
        if (!root->GetComponent<Canvas>()) continue;
        Walk(list, root, 1, ScaleFor(root));
    }
    KeyboardFocus::Draw(list);
}
