/*
 * Saves the stretch of a draw list that one subtree produced and appends it again while its
 * setting and texture versions still match. The caller tries Repeat first; on false it notes the
 * list's counts, walks the subtree and passes those counts to Keep.
 */
#include "engine/StillDrawing.h"

#include "engine/GameObject.h"

bool StillDrawing::Setting::operator==(const Setting& o) const {
    // Floats are compared exactly, so the slightest change of fade, scale or place causes a new
    // walk.
    return treeVersion == o.treeVersion && rosterVersion == o.rosterVersion && alpha == o.alpha &&
           canvasScale == o.canvasScale && rootHeight == o.rootHeight && scale == o.scale && rect == o.rect;
}

StillDrawing::Setting StillDrawing::Now(float alpha, float canvasScale, float rootHeight, Vector2 scale,
                                        const Rect& rect) {
    return {GameObject::TreeVersion(), Behaviour::rosterVersion, alpha, canvasScale, rootHeight, scale, rect};
}

bool StillDrawing::Repeat(DrawList& list, const Setting& setting) const {
    if (!kept || !(keptFor == setting)) return false;
    // Checked before anything is appended, so a false result leaves the list untouched.
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i]->Version() != versions[i]) return false;
    list.commands.insert(list.commands.end(), commands.begin(), commands.end());
    list.textures.insert(list.textures.end(), textures.begin(), textures.end());
    return true;
}

void StillDrawing::Keep(const DrawList& list, size_t firstCommand, size_t firstTexture, const Setting& setting) const {
    commands.assign(list.commands.begin() + std::ptrdiff_t(firstCommand), list.commands.end());
    // The subtree's first picture is not listed again when it is the one drawn just before it.
    if (firstTexture > 0) --firstTexture;
    textures.assign(list.textures.begin() + std::ptrdiff_t(firstTexture), list.textures.end());
    versions.clear();
    // Versions stay index for index with textures, as Repeat relies on.
    for (const auto& t : textures) versions.push_back(t->Version());
    keptFor = setting;
    kept = true;
}

void StillDrawing::Forget() const {
    kept = false;
    commands.clear();
    textures.clear();
    versions.clear();
}
