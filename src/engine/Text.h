#pragma once

#include <string>

#include "engine/Graphic.h"

// A line or block of text in DejaVu Sans, laid out in its rectangle.
class Text : public Graphic {
public:
    enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    std::string text;
    int fontSize = 28;
    Align alignment = Align::Center;
    bool bold = false;
    // Breaks lines to fit the width.
    bool wrap = false;
    // A darker outline around the letters, for text over pictures (alpha 0 for none).
    Color outline = Color::Clear();

    Text() { raycastTarget = false; }
    // Width the text would take on one line, in interface units.
    float PreferredWidth() const;
    void Draw(DrawList& list, const Rect& rect, Color tint) const override;
};
