/*
 * Records a frame's drawing as a flat list of commands that can be compared with another frame's.
 * Each call appends one command, in call order, and those that could show nothing are dropped
 * early. Text width comes from an installed function, or from an estimate while there is none.
 */
#include "engine/DrawList.h"

namespace {
TextMeasureFn measure = nullptr;
}

bool DrawCommand::operator==(const DrawCommand& o) const {
    // The texture is compared by address and version, so pixels are not looked at, and a new
    // version makes the commands differ.
    return kind == o.kind && dest == o.dest && source == o.source && color == o.color && texture == o.texture &&
           textureVersion == o.textureVersion && text == o.text && fontSize == o.fontSize && align == o.align &&
           bold == o.bold && wrap == o.wrap && outline == o.outline;
}

void DrawList::Fill(const Rect& dest, Color color) {
    if (color.a <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    c.dest = dest;
    c.color = color;
    commands.push_back(std::move(c));
}

void DrawList::SpritePart(const std::shared_ptr<Texture>& texture, const Rect& source, const Rect& dest, Color color) {
    if (color.a <= 0 || dest.w <= 0 || dest.h <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Sprite;
    c.dest = dest;
    c.source = source;
    c.color = color;
    // The command holds a bare pointer; the shared one added to `textures` below keeps it valid
    // until Clear.
    c.texture = texture.get();
    c.textureVersion = texture->Version();
    commands.push_back(std::move(c));
    // Only the last entry is compared, which is cheap and enough for runs of one texture: A, A, B,
    // A stores A, B, A. A repeat merely holds another reference.
    if (textures.empty() || textures.back() != texture) textures.push_back(texture);
}

void DrawList::AddText(const std::string& text, const Rect& dest, int fontSize, int align, bool bold, bool wrap,
                       Color color, Color outline) {
    if (text.empty() || color.a <= 0 || fontSize <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.dest = dest;
    c.text = text;
    c.fontSize = fontSize;
    c.align = align;
    c.bold = bold;
    c.wrap = wrap;
    c.color = color;
    c.outline = outline;
    commands.push_back(std::move(c));
}

// Recorded even for an empty rectangle, unlike a sprite, so that pushes and pops in the list stay
// paired as the caller made them.
void DrawList::PushClip(const Rect& dest) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::PushClip;
    c.dest = dest;
    commands.push_back(std::move(c));
}

void DrawList::PopClip() {
    DrawCommand c;
    c.kind = DrawCommand::Kind::PopClip;
    commands.push_back(std::move(c));
}

void DrawList::Clear() {
    commands.clear();
    textures.clear();
}

void SetTextMeasure(TextMeasureFn fn) { measure = fn; }

// The estimate counts bytes, not characters: four plain letters at size 20 give 4 * 20 * 0.56 =
// 44.8, and a letter of two UTF-8 bytes counts twice.
float MeasureText(const std::string& text, int fontSize, bool bold) {
    if (measure) return measure(text, fontSize, bold);
    // Without fonts (tests), an average DejaVu Sans advance is close enough.
    return float(text.size()) * float(fontSize) * (bold ? 0.62f : 0.56f);
}
