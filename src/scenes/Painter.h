#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

// A small anti-aliased rasterizer on a float canvas with premultiplied alpha. Coverage comes from
// the shape's distance at each pixel centre, which gives a one-pixel soft edge; a larger
// `feather` blurs the edge for glows and shadows.
class Painter {
public:
    // A shape for the painter, given by its signed distance in pixels (negative inside) and the box
    // of pixels it can touch. Pixel coordinates have y growing downward, pixel (i, j) spans
    // [i, i + 1) x [j, j + 1). Shapes combine by union, subtraction and intersection, so a glyph
    // made of many strokes is filled once and its overlaps never darken.
    class Shape {
    public:
        using Distance = std::function<float(Vector2)>;

        Shape() = default;
        Shape(Distance distance, float x0, float y0, float x1, float y1);

        // A rectangle with rounded corners of `radius` (0 gives square corners).
        static Shape RoundRect(float x, float y, float w, float h, float radius);
        static Shape Circle(Vector2 centre, float radius);
        // A ring of the given stroke thickness centred on the circle of `radius`.
        static Shape Ring(Vector2 centre, float radius, float thickness);
        // Any simple polygon, convex or not, in either winding order.
        static Shape Polygon(std::vector<Vector2> points);
        // A straight stroke with round caps.
        static Shape Line(Vector2 a, Vector2 b, float thickness);
        // Connected strokes with round joins; `closed` joins the last point back to the first.
        static Shape Polyline(std::vector<Vector2> points, float thickness, bool closed = false);
        // A circular stroke with round caps, from angle `start` sweeping `sweep` degrees; angles grow
        // counter-clockwise as seen on screen, 0 pointing right.
        static Shape Arc(Vector2 centre, float radius, float thickness, float start, float sweep);

        // Points along an elliptical arc (same angle convention as Arc), for building polylines.
        static std::vector<Vector2> ArcPoints(Vector2 centre, float rx, float ry, float start, float sweep,
                                              int steps);

        float DistanceAt(Vector2 p) const { return distance ? distance(p) : 1e9f; }
        bool Empty() const { return !distance; }
        float X0() const { return x0; }
        float Y0() const { return y0; }
        float X1() const { return x1; }
        float Y1() const { return y1; }

        Shape operator|(const Shape& other) const;  // union
        Shape operator-(const Shape& other) const;  // this without other
        Shape operator&(const Shape& other) const;  // intersection
        // The shape grown outward by `amount` pixels (negative shrinks it).
        Shape Grown(float amount) const;
        Shape Moved(Vector2 offset) const;

    private:
        Distance distance;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // What a shape is filled with: a plain colour or a gradient, evaluated at pixel centres.
    class Paint {
    public:
        Paint(Color color);  // NOLINT: a plain colour is the common case
        // A linear blend from `a` at point `from` to `b` at point `to`, clamped beyond the ends.
        static Paint Linear(Vector2 from, Color a, Vector2 to, Color b);
        // A radial blend from `inner` at the centre to `outer` at `radius` and beyond.
        static Paint Radial(Vector2 centre, float radius, Color inner, Color outer);

        Color At(Vector2 p) const;

    private:
        enum class Kind { Solid, Linear, Radial };
        Kind kind = Kind::Solid;
        Color a, b;
        Vector2 p0, p1;
        float radius = 1;
    };

    enum class Blend {
        Over,   // paint on top
        Atop,   // paint only where the canvas already has colour, keeping its alpha
        Erase,  // cut the shape out of the canvas
    };

    Painter(int width, int height);
    // A canvas for `rows` rows of a `width` x `height` picture from row `firstRow` on: shapes are
    // laid out on the whole picture and filled only where they meet these rows, each pixel as
    // the whole canvas would have it. A large picture painted a band at a time needs a fraction
    // of the whole canvas's memory (four floats a pixel).
    Painter(int width, int height, int firstRow, int rows);

    int Width() const { return width; }
    int Height() const { return height; }

    void Fill(const Shape& shape, const Paint& paint, Blend blend = Blend::Over, float feather = 1);
    // Like Fill, but the shape is repeated one canvas size away on every side, so patterns cross
    // the edges and the picture tiles without a seam.
    void FillWrapped(const Shape& shape, const Paint& paint, float feather = 1);

    // The colour of a pixel, straight (not premultiplied) alpha.
    Color PixelAt(int x, int y) const;
    // Copies the canvas into a new texture.
    std::shared_ptr<Texture> ToTexture(const std::string& name) const;
    // Writes the canvas's rows as RGBA8 (straight alpha) into their rows of `rgba`, Width() x
    // Height() x 4 bytes (a band's canvas writes only its own rows).
    void CopyTo(uint8_t* rgba) const;

    // The shape of a number written in stroked digits (fonts live in the platform layer only):
    // `text` (digits only; other characters are skipped) centred on `centre`, each digit
    // `height` tall, strokes `thickness` wide.
    static Shape Number(const std::string& text, Vector2 centre, float height, float thickness);
    // The width such a number takes, stroke included.
    static float NumberWidth(const std::string& text, float height, float thickness);

private:
    struct Premul {
        float r = 0, g = 0, b = 0, a = 0;
    };
    int width, height;
    int firstRow = 0, rows = 0;  // the rows the canvas holds
    std::vector<Premul> pixels;
};
