/*
 * Measures a text's width on one line and queues it for drawing, its outline fading with the tint
 * but keeping its own colour.
 */
#include "engine/Text.h"

#include <cmath>

#include "engine/DrawList.h"

float Text::PreferredWidth() const { return MeasureText(text, fontSize, bold); }

void Text::Draw(DrawList& list, const Rect& rect, Color tint) const {
    int px = int(std::lround(float(fontSize) * list.scale));
    list.AddText(text, rect, px, int(alignment), bold, wrap, color * tint, outline * Color(1, 1, 1, tint.a));
}
