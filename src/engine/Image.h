#pragma once

#include <memory>

#include "engine/Graphic.h"
#include "engine/Texture.h"

// A picture (or a plain colour when it has no sprite) filling its rectangle.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, FilledHorizontal };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    // For a filled image: the part shown, from the left.
    float fillAmount = 1;
    // Keeps the sprite's proportions, centred in the rectangle.
    bool preserveAspect = false;

    void Draw(DrawList& list, const Rect& rect, Color tint) const override;
};
