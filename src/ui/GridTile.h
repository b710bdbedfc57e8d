#pragma once

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

// Fills a background with copies of a tile: a grid of 2 x numRight by 2 x numTop tiles centred on
// the parent, laid out once when it starts.
class GridTile : public Behaviour {
public:
    // A tile: an object with an image whose sprite gives the tile's size in pixels.
    Template tile;
    int numTop = 0, numBottom = 0, numRight = 0, numLeft = 0;
    Vector3 centerPosition{0, 0, 0};
    // Parent of the copies; the object itself when not set.
    GameObject* parentTransform = nullptr;

    void OnActivate() override;
};
