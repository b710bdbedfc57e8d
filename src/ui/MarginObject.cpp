/*
 * Replaces one or both coordinates of the object's position with a distance from the camera's
 * edges. World positions count from the screen's centre, so the camera's width and height serve as
 * edge coordinates.
 */
#include "ui/MarginObject.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/PluginExtension.h"
#include "ui/UICamera.h"

void MarginObject::OnActivate() {
    UICamera* camera = UICamera::instance;
    if (!camera) {
        Log::Warn(Log::On("MarginObject", gameObject->name), "the scene has no UICamera to measure");
        return;
    }
    float w = camera->GetWidth(), h = camera->GetHeight();
    Vector2 p = PluginExtension::GetPosition(gameObject);
    // Applied in this order, so right wins over left and bottom over top.
    if (isMarginLeft) p.x = marginLeft - w;
    // With w = 3.6 and a margin of 0.5, x becomes 3.1; the left edge gives -3.1.
    if (isMarginRight) p.x = w - marginRight;
    if (isMarginTop) p.y = h - marginTop;
    if (isMarginBottom) p.y = marginBottom - h;
    PluginExtension::SetPosition(gameObject, p);
}
