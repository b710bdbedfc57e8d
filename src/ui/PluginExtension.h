#pragma once

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/Random.h"

class GameObject;
class Image;

// Small transform and value operations used across the game. "Position" is the world position,
// in world units (CCamera::PIXELS_PER_UNIT canvas pixels each) from the centre of the screen,
// where the camera looks; "local" is the position relative to the parent, in the parent's canvas
// pixels. Transforms are flat (drawing order is tree order), so there is no depth coordinate and
// no turning. A null object is left alone.
class PluginExtension {
public:
    static Vector2 GetPosition(const GameObject* t);
    static void SetPosition(GameObject* t, Vector2 position);
    static void SetX(GameObject* t, float x);
    static void SetY(GameObject* t, float y);
    // Position becomes the target's x and y.
    static void SetPosition2D(GameObject* t, Vector2 target);

    static void SetLocalX(GameObject* t, float x);
    static void SetLocalY(GameObject* t, float y);
    static void MoveLocalX(GameObject* t, float delta);
    static void MoveLocalY(GameObject* t, float delta);
    static void MoveLocalXY(GameObject* t, float deltaX, float deltaY);

    static void SetLocalScaleX(GameObject* t, float value);
    static void SetLocalScaleY(GameObject* t, float value);
    static void SetLocalScaleZ(GameObject* t, float value);

    // Runs the action `count` times; nothing for 0 or less.
    static void Times(int count, const std::function<void()>& action);
    // Replaces the alpha of the image's colour.
    static void SetColorAlpha(Image& image, float a);

    // The number plus a uniformly random amount in -delta..delta.
    static float Delta(float number, float delta);
    // The number plus a uniformly random amount in -(number * percent)..(number * percent).
    static float DeltaPercent(float number, float percent);

    // Fisher-Yates shuffle with a generator of its own, seeded from the game's one generator so
    // that a seeded run shuffles the same way every time.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        std::mt19937 generator(static_cast<std::mt19937::result_type>(Random::Engine()()));
        for (size_t n = list.size(); n > 1; --n) {
            size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(generator);
            std::swap(list[k], list[n - 1]);
        }
    }
};
