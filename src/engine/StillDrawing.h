#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/DrawList.h"

// Marks an object whose whole subtree looks the same from frame to frame unless the tree itself
// changes (an object made, freed, moved to another parent, shown or hidden, a behaviour enabled
// or disabled), the object's own place or size changes, or a picture it shows is painted again.
// The drawing pass then walks it once and hands on the commands it made while none of that
// changes: a tiled background of a hundred pictures costs one look instead of a hundred objects.
// Whoever adds it promises that nothing else under it is changed (colours, pictures, positions).
class StillDrawing : public Behaviour {
public:
    unsigned Roles() const override { return STILL; }

    // What the subtree is drawn for: the tree's versions, the fade and the canvas above, the
    // object's rectangle on the screen.
    struct Setting {
        uint64_t treeVersion = 0, rosterVersion = 0;
        float alpha = 0, canvasScale = 0, rootHeight = 0;
        Vector2 scale;
        Rect rect;
        bool operator==(const Setting& o) const;
    };
    static Setting Now(float alpha, float canvasScale, float rootHeight, Vector2 scale, const Rect& rect);

    // Adds the commands the subtree made last time to `list` when they were made for `setting`
    // and every picture among them is as it was; false when the subtree must be walked again.
    bool Repeat(DrawList& list, const Setting& setting) const;
    // Keeps what the walk of the subtree added to `list` (from these counts of its commands and
    // pictures on) for the next frames.
    void Keep(const DrawList& list, size_t firstCommand, size_t firstTexture, const Setting& setting) const;
    // Forgets what was kept: the next frame walks the subtree.
    void Forget() const;

private:
    mutable bool kept = false;
    mutable Setting keptFor;
    mutable std::vector<DrawCommand> commands;
    mutable std::vector<std::shared_ptr<Texture>> textures;
    mutable std::vector<uint32_t> versions;
};
