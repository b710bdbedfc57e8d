#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

// What one frame draws, in order, in screen pixels with y growing downward. Backends play it back;
// comparing it with the previous frame's list tells whether anything visible changed.
struct DrawCommand {
    enum class Kind { Sprite, Fill, Text, PushClip, PopClip };
    Kind kind = Kind::Fill;
    Rect dest;             // screen pixels, y down
    Rect source;           // texture pixels, for sprites
    Color color;
    const Texture* texture = nullptr;
    uint32_t textureVersion = 0;
    std::string text;
    int fontSize = 0;      // in screen pixels
    int align = 0;         // Text::Align
    bool bold = false;
    bool wrap = false;
    Color outline = Color::Clear();

    bool operator==(const DrawCommand& o) const;
};

class DrawList {
public:
    std::vector<DrawCommand> commands;
    // Textures referenced this frame, kept alive while the list is played back.
    std::vector<std::shared_ptr<Texture>> textures;

    void Fill(const Rect& dest, Color color);
    void SpritePart(const std::shared_ptr<Texture>& texture, const Rect& source, const Rect& dest, Color color);
    void AddText(const std::string& text, const Rect& dest, int fontSize, int align, bool bold, bool wrap,
                 Color color, Color outline);
    void PushClip(const Rect& dest);
    void PopClip();
    void Clear();
    bool SameAs(const DrawList& other) const { return commands == other.commands; }
    // Screen pixels per design unit of the canvas being drawn; graphics use it for sizes such as fonts.
    float scale = 1;
};

// Measures text for layout; the backend that owns the fonts installs it.
// Returns the width in pixels of `text` at `fontSize` pixels.
using TextMeasureFn = float (*)(const std::string& text, int fontSize, bool bold);
void SetTextMeasure(TextMeasureFn fn);
float MeasureText(const std::string& text, int fontSize, bool bold);
