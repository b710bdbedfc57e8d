/*
 * Turns an image's settings into draw commands, trying four ways in turn: a flat fill when there
 * is no texture, a cut from the left, nine slices, or the whole sprite. The first that applies
 * returns, so preserveAspect matters only to the last.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/DrawList.h"

void Image::Draw(DrawList& list, const Rect& rect, Color tint) const {
    Color c = color * tint;
    if (c.a <= 0) return;
    if (!sprite || !sprite->texture) {
        Rect r = rect;
        if (type == Type::FilledHorizontal) r.w *= std::clamp(fillAmount, 0.f, 1.f);
        list.Fill(r, c);
        return;
    }
    const Rect& src = sprite->rect;
    if (type == Type::FilledHorizontal) {
        float f = std::clamp(fillAmount, 0.f, 1.f);
        // Source and target are cut by the same share, so the picture is revealed, not squeezed:
        // at 0.25 a 200 pixel wide rectangle shows the sprite's left quarter in its left 50
        // pixels.
        list.SpritePart(sprite->texture, {src.x, src.y, src.w * f, src.h}, {rect.x, rect.y, rect.w * f, rect.h}, c);
        return;
    }
    if (type == Type::Sliced && (sprite->border[0] > 0 || sprite->border[1] > 0 || sprite->border[2] > 0 ||
                                 sprite->border[3] > 0)) {
        // Borders keep their size in design units (the sprite's pixels per unit against 100).
        float k = list.scale * 100.f / sprite->pixelsPerUnit;
        // The border array runs left, bottom, right, top.
        float l = sprite->border[0], b = sprite->border[1], r = sprite->border[2], t = sprite->border[3];
        float dl = l * k, db = b * k, dr = r * k, dt = t * k;
        // Shrink the frame evenly when the rectangle is smaller than its borders.
        float fx = std::min(1.f, rect.w / std::max(1e-3f, dl + dr));
        float fy = std::min(1.f, rect.h / std::max(1e-3f, db + dt));
        // Borders of 30 and 50 pixels in a 40 pixel wide rectangle give fx = 0.5: they become 15
        // and 25, leaving the middle column no width.
        dl *= fx; dr *= fx; db *= fy; dt *= fy;
        float sx[4] = {src.x, src.x + l, src.x + src.w - r, src.x + src.w};
        float sy[4] = {src.y, src.y + t, src.y + src.h - b, src.y + src.h};  // top to bottom
        float dx[4] = {rect.x, rect.x + dl, rect.x + rect.w - dr, rect.x + rect.w};
        float dy[4] = {rect.y, rect.y + dt, rect.y + rect.h - db, rect.y + rect.h};
        // Slices meet on whole screen pixels: fractional edges leave hairline gaps between them.
        for (int i = 0; i < 4; ++i) {
            dx[i] = std::round(dx[i]);
            dy[i] = std::round(dy[i]);
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
                Rect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
                // Zero borders and a collapsed middle make empty slices, which are skipped.
                if (s.w > 0 && s.h > 0 && d.w > 0 && d.h > 0) list.SpritePart(sprite->texture, s, d, c);
            }
        return;
    }
    Rect d = rect;
    if (preserveAspect && src.w > 0 && src.h > 0) {
        float k = std::min(rect.w / src.w, rect.h / src.h);
        // A 100 by 50 sprite in a 200 by 200 rectangle gets k = 2 and is drawn 200 by 100,
        // starting 50 pixels down.
        d = {rect.x + (rect.w - src.w * k) / 2, rect.y + (rect.h - src.h * k) / 2, src.w * k, src.h * k};
    }
    list.SpritePart(sprite->texture, src, d, c);
}
