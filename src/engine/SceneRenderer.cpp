/*
 * Turns the object tree into a flat list of drawing commands in screen pixels. Build gathers the
 * roots that have a canvas, sorts them and walks each one, passing fade, scale and root height
 * down the recursion. Commands are appended in the order of the walk, so later ones lie over
 * earlier ones. ScreenRect works out the same rectangle for a single object outside a walk.
 */
#include "engine/SceneRenderer.h"

#include <algorithm>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/KeyboardFocus.h"
#include "engine/RectMask.h"
#include "engine/SceneManager.h"
#include "engine/StillDrawing.h"

namespace {

const GameObject* RootOf(const GameObject* o) {
    while (o->Parent()) o = o->Parent();
    return o;
}

void Walk(DrawList& list, const GameObject* o, float alpha, float canvasScale, float rootHeight) {
    if (!o->ActiveSelf() || !o->Alive()) return;
    // The role bits are tested first, so a component is looked up only on objects that say they
    // have one.
    const unsigned roles = o->Roles();
    if (roles & Behaviour::GROUP) {
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->Enabled()) alpha *= group->alpha;
    }
    // Fades multiply on the way down: a group at 0.5 inside another at 0.5 gives 0.25. At nearly
    // zero the whole subtree is skipped, children included.
    if (alpha <= 0.001f) return;
    Rect w = o->transform.WorldRect();
    // Flips y from up to down and scales to pixels: with a root height of 600, y 100, height 50
    // and scale 2, the top is (600 - 100 - 50) * 2 = 900.
    Rect rect{w.x * canvasScale, (rootHeight - w.y - w.h) * canvasScale, w.w * canvasScale, w.h * canvasScale};
    // A subtree that draws the same as long as the tree and its place do repeats its commands.
    const StillDrawing* still = nullptr;
    StillDrawing::Setting setting;
    size_t firstCommand = 0, firstTexture = 0;
    if (roles & Behaviour::STILL) {
        if (auto* s = o->GetComponent<StillDrawing>(); s && s->Enabled()) {
            setting = StillDrawing::Now(alpha, canvasScale, rootHeight, o->transform.WorldScale(), rect);
            // A successful repeat stands for the object and everything under it, so the children
            // are not walked.
            if (s->Repeat(list, setting)) return;
            still = s;
            // Marks where this subtree's output begins; Keep is given these marks after the
            // children are done and the clip is popped, so the range covers all of it.
            firstCommand = list.commands.size();
            firstTexture = list.textures.size();
        }
    }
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
    // Pushed after the object's own graphics, so the mask clips the children and not the object
    // itself.
    if (clip) list.PushClip(rect);
    for (auto& c : o->Children()) Walk(list, c.get(), alpha, canvasScale, rootHeight);
    if (clip) list.PopClip();
    if (still) still->Keep(list, firstCommand, firstTexture, setting);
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
    // Each root's canvas is looked up once, not at every comparison of the sort.
    struct Root {
        GameObject* object;
        const Canvas* canvas;
    };
    // Kept between calls so its memory is reused; it is emptied first because its pointers are
    // good only for the current tree.
    static thread_local std::vector<Root> roots;
    roots.clear();
    for (GameObject* root : SceneManager::Roots())
        if (root->Roles() & Behaviour::CANVAS)
            if (const Canvas* canvas = root->GetComponent<Canvas>()) roots.push_back({root, canvas});
    // The sort must be stable: canvases with equal sorting order keep the order of Roots,
    // persistent ones first.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Root& a, const Root& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
    for (const Root& root : roots)
        Walk(list, root.object, 1, root.canvas->ScaleFactor(), root.object->transform.Size().y);
    // Comes after every canvas, so the focus drawing is not covered by any of them.
    KeyboardFocus::Draw(list);
}
