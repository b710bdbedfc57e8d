/*
 * Turns the camera's fit into masks over the margins outside the design area. OnActivate, OnEnable
 * and a scene load lead to Subscribe, which moves the listener to the present UICamera and runs
 * UpdateCover at once. UpdateCover works out the margins, shows or hides each pair of masks, then
 * sets their sizes.
 */
#include "ui/Cover.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "ui/UICamera.h"

namespace {
void SetWidth(GameObject* o, float w) {
    if (o) o->transform.SetSize({w, o->transform.Size().y});
}
void SetHeight(GameObject* o, float h) {
    if (o) o->transform.SetSize({o->transform.Size().x, h});
}
void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
}  // namespace

void Cover::OnActivate() { Subscribe(); }

void Cover::OnEnable() {
    if (sceneLoadedId == 0)
        sceneLoadedId = SceneManager::SceneLoaded().Add([this] {
            if (activated) Subscribe();
        });
    if (activated) Subscribe();
}

void Cover::OnDisable() {
    if (sceneLoadedId != 0) SceneManager::SceneLoaded().Remove(sceneLoadedId);
    sceneLoadedId = 0;
}

void Cover::OnDestroy() {
    OnDisable();
    // OnDisable leaves the camera listener in place, so it must go here, or the camera would call
    // into a destroyed object.
    Unsubscribe();
}

void Cover::Subscribe() {
    Unsubscribe();
    UICamera* camera = UICamera::instance;
    if (!camera) {
        Log::Warn(Log::On("Cover", gameObject->name), "the scene has no UICamera to follow");
        return;
    }
    listened = camera;
    listenId = camera->onScreenSizeChanged.Add([this] { UpdateCover(); });
    // The camera raises its notice only when it fits again, so the present fit has to be read now.
    UpdateCover();
}

void Cover::Unsubscribe() {
    if (UICamera* camera = listened.Get()) camera->onScreenSizeChanged.Remove(listenId);
    listened = nullptr;
    listenId = 0;
}

void Cover::UpdateCover() {
    UICamera* camera = listened.Get();
    if (!camera) return;
    // The uncovered margin on each side and at top and bottom, in canvas pixels.
    float hx = (camera->virtualWidth - camera->DesignSize().x) * 0.5f;
    // With a view 1560 high and a design 1280 high, each end gets (1560 - 1280) / 2 = 140.
    float vy = (camera->virtualHeight - camera->DesignSize().y) * 0.5f;
    // The threshold keeps a float rounding residue from counting as a margin.
    bool sides = hx > 0.0001f, ends = vy > 0.0001f;
    Show(left, sides);
    Show(right, sides);
    Show(above, ends);
    Show(below, ends);

    float side = camera->landscape ? LANDSCAPE_SIDE : PORTRAIT_SIDE;
    if (left && left->transform.Size().x < hx) side = hx;
    SetWidth(left, side);
    SetWidth(right, side);

    float top = camera->landscape ? LANDSCAPE_TOP : PORTRAIT_TOP;
    if (above && above->transform.Size().y < vy) top = vy;
    SetHeight(above, top);
    SetHeight(below, top);
}
