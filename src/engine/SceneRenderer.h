#pragma once

#include "engine/DrawList.h"

class GameObject;

// Walks the active tree in drawing order and fills a draw list: canvases by sorting order, each
// object before its children, children in order; masks clip, canvas groups fade.
class SceneRenderer {
public:
    static void Build(DrawList& list);
    // Screen rectangle (pixels, y down) of an object, through its canvas.
    static Rect ScreenRect(const GameObject* object);
    // The canvas-space to screen-space factor for an object's root.
    static float ScaleFor(const GameObject* object);
};
