/*
 * Copies the camera's fitted and full sizes onto two lists of rectangles, once at start and again
 * at each size change it announces.
 */
#include "ui/RefineCanvas.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/UICamera.h"

void RefineCanvas::OnActivate() {
    UICamera* camera = UICamera::instance;
    if (!camera) {
        Log::Warn(Log::On("RefineCanvas", gameObject->name), "the scene has no UICamera to follow");
        return;
    }
    // Remembered because the listener must be removed from this same camera, even if another has
    // become the instance by then.
    listened = camera;
    listenId = camera->onScreenSizeChanged.Add([this] { OnScreenSizeChanged(); });
    // Sized at once too: the camera's first fit ran before anyone listened.
    OnScreenSizeChanged();
}

void RefineCanvas::OnDestroy() {
    // A camera destroyed first leaves nothing to remove from.
    if (UICamera* camera = listened.Get()) camera->onScreenSizeChanged.Remove(listenId);
}

void RefineCanvas::OnScreenSizeChanged() {
    UICamera* camera = listened.Get();
    if (!camera) return;
    for (RectTransform* r : canvases)
        if (r) r->SetSize(camera->DesignSize());
    for (RectTransform* r : screensizeCanvases)
        if (r) r->SetSize({camera->virtualWidth, camera->virtualHeight});
}
