#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

class GameObject;
class PointerHandler;

// Turns this frame's pointer events into presses, releases, clicks and drags on interface objects,
// hit-testing the tree in drawing order, topmost first.
class EventSystem {
public:
    static void Process();
    // The topmost graphic that catches pointers at a screen pixel, or null.
    static GameObject* HitTest(Vector2 screen);
    // Whether an object is visible and reachable by a finger: active, its canvas groups interactable,
    // and the topmost hit at its centre is the object or one of its children.
    static bool Reachable(const GameObject* object);
    static void Reset();
};
