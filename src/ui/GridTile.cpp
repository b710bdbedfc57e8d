/*
 * Builds the grid as four mirrored quadrants: each step of the two loops places one copy per sign
 * pair, at the same distance from the parent's centre. The first copy also supplies the pitch for
 * the rest, so tiles touch without gaps.
 */
#include "ui/GridTile.h"

#include "engine/Image.h"
#include "engine/Log.h"

void GridTile::OnActivate() {
    if (!tile || numRight <= 0 || numTop <= 0) return;
    GameObject* parent = parentTransform ? parentTransform : gameObject;
    float w = 0, h = 0;
    bool measured = false;
    for (int i = 0; i < numRight; ++i) {
        for (int j = 0; j < numTop; ++j) {
            for (Vector2 sign : {Vector2{1, 1}, Vector2{-1, 1}, Vector2{1, -1}, Vector2{-1, -1}}) {
                GameObject* copy = Instantiate(tile, parent);
                if (!copy) return;
                if (!measured) {
                    // The first copy tells the tile's size: its image's sprite, in pixels.
                    auto* image = copy->GetComponent<Image>();
                    if (!image || !image->sprite) {
                        Log::Warn(Log::On("GridTile", gameObject->name), "the tile has no picture to measure");
                        // Removed at once, so a tile that cannot be measured leaves no stray copy
                        // behind.
                        DestroyImmediate(copy);
                        return;
                    }
                    w = image->sprite->rect.w;
                    h = image->sprite->rect.h;
                    measured = true;
                }
                // Distance from the centre to the tile's middle: with w = 100, columns 0 and 1 lie
                // at 50 and 150, mirrored to -50 and -150.
                float x = w * 0.5f + w * float(i), y = h * 0.5f + h * float(j);
                copy->transform.localScale = {1, 1, 1};
                copy->transform.SetLocalPosition({sign.x * x, sign.y * y});
            }
        }
    }
}
