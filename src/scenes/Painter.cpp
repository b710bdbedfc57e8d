/*
 * Draws antialiased pictures on the CPU from signed distance functions. A Shape pairs a function,
 * negative inside and positive outside, with a bounding box; the factories make simple forms, and
 * the operators wrap the functions of their operands into new ones. Fill samples a shape at pixel
 * centres within its box, turns distance into coverage, takes the colour from a Paint and blends
 * it into premultiplied pixels. PixelAt undoes the premultiplication for CopyTo and ToTexture, so
 * painting comes first and export last. Number builds digits out of the same shapes, as thick
 * polylines over a table of strokes.
 */
#include "scenes/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.f;

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// Projects `p` onto the line through `a` and `b` and clamps the foot to the segment. From (0, 0)
// to (10, 0), the point (13, 4) gives t = 1.3, clamped to 1, and so a distance of 5 from `b`. A
// segment of no length counts as the point `a`, which avoids dividing by zero.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a, ap = p - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    return (ap - ab * t).Length();
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Bounds of a point list, grown by `pad`.
void BoundsOf(const std::vector<Vector2>& points, float pad, float& x0, float& y0, float& x1, float& y1) {
    // Starts inside out so that the first point sets all four sides. An empty list would leave the
    // box that way, so Polygon and Polyline turn one away before calling.
    x0 = y0 = 1e9f;
    x1 = y1 = -1e9f;
    for (const Vector2& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    x0 -= pad;
    y0 -= pad;
    x1 += pad;
    y1 += pad;
}

}  // namespace

// The box has to enclose everything the distance function calls inside: Fill looks no further than
// the box plus its feather margin, and anything beyond is cut off.
Painter::Shape::Shape(Distance d, float x0_, float y0_, float x1_, float y1_)
    : distance(std::move(d)), x0(x0_), y0(y0_), x1(x1_), y1(y1_) {}

Painter::Shape Painter::Shape::RoundRect(float x, float y, float w, float h, float radius) {
    // Limited to half the shorter side, so a large radius gives a capsule: a 100 by 40 box with
    // radius 30 uses 20.
    const float r = std::clamp(radius, 0.f, std::min(w, h) / 2);
    const Vector2 centre{x + w / 2, y + h / 2};
    // Half the size of the inner box left after taking the radius off each side. The distance is
    // measured to that box and then reduced by `r`, which rounds the corners.
    const Vector2 half{w / 2 - r, h / 2 - r};
    return Shape(
        [=](Vector2 p) {
            const float qx = std::fabs(p.x - centre.x) - half.x;
            const float qy = std::fabs(p.y - centre.y) - half.y;
            const float outside = Vector2(std::max(qx, 0.f), std::max(qy, 0.f)).Length();
            // Outside the inner box the first term is the distance and the second is zero; inside
            // it the first is zero and the second is the negative distance to the nearest side.
            return outside + std::min(std::max(qx, qy), 0.f) - r;
        },
        x, y, x + w, y + h);
}

Painter::Shape Painter::Shape::Circle(Vector2 centre, float radius) {
    return Shape([=](Vector2 p) { return (p - centre).Length() - radius; }, centre.x - radius,
                 centre.y - radius, centre.x + radius, centre.y + radius);
}

Painter::Shape Painter::Shape::Ring(Vector2 centre, float radius, float thickness) {
    const float half = thickness / 2, outer = radius + half;
    // The distance to the centre line of the band, less half its thickness, so the band reaches
    // equally far to both sides of `radius`.
    return Shape([=](Vector2 p) { return std::fabs((p - centre).Length() - radius) - half; },
                 centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer);
}

Painter::Shape Painter::Shape::Polygon(std::vector<Vector2> points) {
    if (points.size() < 3) {
        return {};
    }
    float x0, y0, x1, y1;
    // Has to come before the points are moved into the lambda below.
    BoundsOf(points, 0, x0, y0, x1, y1);
    return Shape(
        [pts = std::move(points)](Vector2 p) {
            // Distance to the nearest edge; the sign flips at each edge crossed by a ray, so
            // the result does not depend on the winding order.
            float best = Dot(p - pts[0], p - pts[0]);
            float sign = 1;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Vector2 e = pts[j] - pts[i], w = p - pts[i];
                const float t = std::clamp(Dot(w, e) / Dot(e, e), 0.f, 1.f);
                const Vector2 b = w - e * t;
                // `best` stays squared through the loop, so a single square root at the end is
                // enough.
                best = std::min(best, Dot(b, b));
                // One end is compared with >= and the other with <, so a ray through a corner
                // shared by two edges is not counted twice.
                const bool c1 = p.y >= pts[i].y, c2 = p.y < pts[j].y;
                const bool c3 = e.x * w.y > e.y * w.x;
                if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                    sign = -sign;
                }
            }
            return sign * std::sqrt(best);
        },
        x0, y0, x1, y1);
}

Painter::Shape Painter::Shape::Line(Vector2 a, Vector2 b, float thickness) {
    const float half = thickness / 2;
    return Shape([=](Vector2 p) { return SegmentDistance(p, a, b) - half; }, std::min(a.x, b.x) - half,
                 std::min(a.y, b.y) - half, std::max(a.x, b.x) + half, std::max(a.y, b.y) + half);
}

// The distance to the nearest segment less half the thickness, which gives round ends and round
// joints. A single point draws a dot as wide as the thickness.
Painter::Shape Painter::Shape::Polyline(std::vector<Vector2> points, float thickness, bool closed) {
    if (points.empty()) {
        return {};
    }
    if (closed) {
        // Repeating the first point makes the loop below draw the closing segment too.
        points.push_back(points.front());
    }
    const float half = thickness / 2;
    float x0, y0, x1, y1;
    BoundsOf(points, half, x0, y0, x1, y1);
    return Shape(
        [pts = std::move(points), half](Vector2 p) {
            float best = (p - pts[0]).Length();
            for (size_t i = 1; i < pts.size(); ++i) {
                best = std::min(best, SegmentDistance(p, pts[i - 1], pts[i]));
            }
            return best - half;
        },
        x0, y0, x1, y1);
}

Painter::Shape Painter::Shape::Arc(Vector2 centre, float radius, float thickness, float start, float sweep) {
    // A backward sweep becomes the same arc run forward: start 90 with sweep -240 becomes start
    // -150 with sweep 240. The test against `sweep` below relies on it not being negative.
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    const float half = thickness / 2, outer = radius + half;
    // Angles are in degrees and run counterclockwise from the right; the sine is negated because y
    // points down.
    const Vector2 endA = centre + Vector2(std::cos(start * DEG), -std::sin(start * DEG)) * radius;
    const float end = (start + sweep) * DEG;
    const Vector2 endB = centre + Vector2(std::cos(end), -std::sin(end)) * radius;
    return Shape(
        [=](Vector2 p) {
            const Vector2 v = p - centre;
            // The angle past the start, brought into one turn. fmod keeps the sign of its
            // argument, hence the correction: with start 300, a point at 10 degrees gives -290 and
            // then 70.
            float rel = std::fmod(std::atan2(-v.y, v.x) / DEG - start, 360.f);
            if (rel < 0) {
                rel += 360;
            }
            if (rel <= sweep) {
                return std::fabs(v.Length() - radius) - half;
            }
            // Beyond the sweep the nearest part of the arc is one of its ends, which gives round
            // caps.
            return std::min((p - endA).Length(), (p - endB).Length()) - half;
        },
        centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer);
}

// Returns `steps` + 1 points with both ends included. Unlike Arc it keeps the direction of a
// negative sweep, since the order of the points decides how joined strokes connect: 180 with sweep
// -180 runs from the left over the top to the right.
std::vector<Vector2> Painter::Shape::ArcPoints(Vector2 centre, float rx, float ry, float start, float sweep,
                                               int steps) {
    std::vector<Vector2> points;
    steps = std::max(steps, 1);
    for (int i = 0; i <= steps; ++i) {
        const float a = (start + sweep * float(i) / float(steps)) * DEG;
        points.emplace_back(centre.x + rx * std::cos(a), centre.y - ry * std::sin(a));
    }
    return points;
}

// The nearer of the two surfaces wins. An empty side yields the other one, so a union can be built
// up in a loop from a default Shape, as Number does.
Painter::Shape Painter::Shape::operator|(const Shape& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return Shape([a = distance, b = o.distance](Vector2 p) { return std::min(a(p), b(p)); },
                 std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1));
}

// Negating the distance of `o` swaps its inside and outside, so what remains is inside this shape
// and outside `o`. Cutting can't enlarge a shape, so its box still holds.
Painter::Shape Painter::Shape::operator-(const Shape& o) const {
    if (Empty() || o.Empty()) return *this;
    return Shape([a = distance, b = o.distance](Vector2 p) { return std::max(a(p), -b(p)); }, x0, y0, x1, y1);
}

Painter::Shape Painter::Shape::operator&(const Shape& o) const {
    if (Empty() || o.Empty()) return {};
    return Shape([a = distance, b = o.distance](Vector2 p) { return std::max(a(p), b(p)); },
                 std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1));
}

// Moves the edge outward by `amount`, or inward if it is negative; outer corners become rounded as
// they grow.
Painter::Shape Painter::Shape::Grown(float amount) const {
    if (Empty()) return *this;
    return Shape([a = distance, amount](Vector2 p) { return a(p) - amount; }, x0 - amount, y0 - amount,
                 x1 + amount, y1 + amount);
}

// Shifts the sampling point back instead of the shape, so it works for every kind of distance
// function.
Painter::Shape Painter::Shape::Moved(Vector2 offset) const {
    if (Empty()) return *this;
    return Shape([a = distance, offset](Vector2 p) { return a(p - offset); }, x0 + offset.x, y0 + offset.y,
                 x1 + offset.x, y1 + offset.y);
}

Painter::Paint::Paint(Color color) : a(color), b(color) {}

Painter::Paint Painter::Paint::Linear(Vector2 from, Color ca, Vector2 to, Color cb) {
    Paint p(ca);
    p.kind = Kind::Linear;
    p.b = cb;
    p.p0 = from;
    p.p1 = to;
    return p;
}

Painter::Paint Painter::Paint::Radial(Vector2 centre, float radius, Color inner, Color outer) {
    Paint p(inner);
    p.kind = Kind::Radial;
    p.b = outer;
    p.p0 = centre;
    // Keeps the division in At away from zero.
    p.radius = std::max(radius, 1e-3f);
    return p;
}

Color Painter::Paint::At(Vector2 p) const {
    switch (kind) {
        case Kind::Solid:
            return a;
        case Kind::Linear: {
            const Vector2 d = p1 - p0;
            const float len2 = Dot(d, d);
            // The share of the way from `p0` to `p1`, with the end colours continuing past both
            // points. If the points coincide the result is the first colour.
            const float t = len2 > 0 ? std::clamp(Dot(p - p0, d) / len2, 0.f, 1.f) : 0.f;
            return Lerp(a, b, t);
        }
        case Kind::Radial:
            return Lerp(a, b, std::clamp((p - p0).Length() / radius, 0.f, 1.f));
    }
    return a;
}

Painter::Painter(int w, int h) : Painter(w, h, 0, std::max(h, 1)) {}

// A painter for a band of rows of a larger image: `height` stays that of the whole image, and
// storage is kept for the band alone. Out-of-range values are clamped: in an image 100 high, first
// 90 with count 20 keeps 10 rows. The later initialisers read the earlier members, so the class
// has to declare them in this order.
Painter::Painter(int w, int h, int first, int count)
    : width(std::max(w, 1)),
      height(std::max(h, 1)),
      firstRow(std::clamp(first, 0, height - 1)),
      rows(std::clamp(count, 1, height - firstRow)),
      pixels(size_t(width) * size_t(rows)) {}

// Shape and paint are in coordinates of the whole image even when the painter holds a band, so the
// same calls on several bands produce matching pieces.
void Painter::Fill(const Shape& shape, const Paint& paint, Blend blend, float feather) {
    if (shape.Empty()) {
        return;
    }
    feather = std::max(feather, 1e-3f);
    // The soft edge reaches half the feather beyond the shape, so this margin covers it with room
    // to spare.
    const float pad = feather + 1;
    const int ix0 = std::max(0, int(std::floor(shape.X0() - pad)));
    const int iy0 = std::max(firstRow, int(std::floor(shape.Y0() - pad)));
    const int ix1 = std::min(width, int(std::ceil(shape.X1() + pad)));
    const int iy1 = std::min(firstRow + rows, int(std::ceil(shape.Y1() + pad)));
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const Vector2 p{float(x) + 0.5f, float(y) + 0.5f};
            // The edge itself gets half coverage, and the ramp is `feather` pixels wide, centred
            // on it. With feather 4, a pixel 1 outside gets 0.25, and one 2 inside gets 1.
            const float coverage = std::clamp(0.5f - shape.DistanceAt(p) / feather, 0.f, 1.f);
            if (coverage <= 0) {
                continue;
            }
            const Color c = paint.At(p);
            const float k = std::clamp(c.a, 0.f, 1.f) * coverage;
            Premul& d = pixels[size_t(y - firstRow) * size_t(width) + size_t(x)];
            switch (blend) {
                case Blend::Over:
                    // Stored colours are already multiplied by their alpha, so the new colour is
                    // weighted by `k` and the old one just fades by what is left.
                    d.r = c.r * k + d.r * (1 - k);
                    d.g = c.g * k + d.g * (1 - k);
                    d.b = c.b * k + d.b * (1 - k);
                    d.a = k + d.a * (1 - k);
                    break;
                case Blend::Atop:
                    // Paints on what is already there: the new colour is scaled by the existing
                    // alpha, which stays unchanged, so clear pixels stay clear.
                    d.r = c.r * k * d.a + d.r * (1 - k);
                    d.g = c.g * k * d.a + d.g * (1 - k);
                    d.b = c.b * k * d.a + d.b * (1 - k);
                    break;
                case Blend::Erase:
                    // The paint's colour has no effect here, but its alpha sets how much is
                    // removed.
                    d.r *= 1 - k;
                    d.g *= 1 - k;
                    d.b *= 1 - k;
                    d.a *= 1 - k;
                    break;
            }
        }
    }
}

// Draws the shape at its place and shifted by one image size in the eight directions, so what
// leaves by one edge enters by the opposite one and the picture tiles. In an image 64 wide, a
// circle at x 60 with radius 10 also appears around x -4 and fills the first 6 columns. The shift
// uses the full height, so it holds for bands too.
void Painter::FillWrapped(const Shape& shape, const Paint& paint, float feather) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const Vector2 offset{float(ox * width), float(oy * height)};
            Fill(shape.Moved(offset), paint, Blend::Over, feather);
        }
    }
}

Color Painter::PixelAt(int x, int y) const {
    if (x < 0 || y < firstRow || x >= width || y >= firstRow + rows) {
        return Color::Clear();
    }
    const Premul& p = pixels[size_t(y - firstRow) * size_t(width) + size_t(x)];
    // An almost clear pixel has no usable colour, and dividing by its alpha could blow up.
    if (p.a <= 1e-6f) {
        return Color::Clear();
    }
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// `rgba` is the buffer of the whole image, 4 bytes a pixel. The band's rows go to their own place
// in it and the others are left untouched, so several bands can fill one buffer.
void Painter::CopyTo(uint8_t* rgba) const {
    for (int y = firstRow; y < firstRow + rows; ++y) {
        for (int x = 0; x < width; ++x) {
            Texture::Store(rgba + (size_t(y) * size_t(width) + size_t(x)) * 4, PixelAt(x, y));
        }
    }
}

std::shared_ptr<Texture> Painter::ToTexture(const std::string& name) const {
    auto texture = std::make_shared<Texture>(name, width, height);
    CopyTo(texture->Pixels().data());
    return texture;
}

namespace {

// Each digit is a few strokes in a unit box (x right, y down), scaled to the digit's size. The
// forms are round and open, in the manner of a clean sans-serif.
struct Glyph {
    float advance;  // width as a share of a full digit; x runs over a full digit's width
    std::vector<std::vector<Vector2>> strokes;
};

// A polyline drawn through the result also links the end of `a` to the start of `b` with a
// straight segment; that is how the right side of the 0 and the base of the 2 come about.
std::vector<Vector2> Join(std::vector<Vector2> a, const std::vector<Vector2>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Glyph>& GlyphTable() {
    // Built on the first call and kept, with each digit at the index of its own value.
    static const std::vector<Glyph> table = [] {
        using S = Painter::Shape;
        std::vector<Glyph> g(10);
        // 0: a tall rounded oval.
        g[0] = {1,
                {Join(S::ArcPoints({0.5f, 0.32f}, 0.5f, 0.32f, 180, -180, 16),
                      S::ArcPoints({0.5f, 0.68f}, 0.5f, 0.32f, 0, -180, 16))}};
        // Back to the first point, which draws the left side of the oval.
        g[0].strokes[0].push_back(g[0].strokes[0].front());
        // 1: a stem with a short flag.
        g[1] = {0.62f, {{{0.0f, 0.2f}, {0.42f, 0.0f}, {0.42f, 1.0f}}}};
        // 2: a hook over a diagonal and a base.
        g[2] = {
            1,
            {Join(S::ArcPoints({0.5f, 0.29f}, 0.48f, 0.29f, 155, -195, 16), {{0.0f, 1.0f}, {1.0f, 1.0f}})}};
        // 3: two bowls, the upper one a little smaller.
        g[3] = {1,
                {Join(S::ArcPoints({0.48f, 0.25f}, 0.44f, 0.25f, 150, -240, 16),
                      S::ArcPoints({0.48f, 0.74f}, 0.5f, 0.26f, 90, -240, 16))}};
        // 4: a diagonal to a crossbar, and the stem.
        g[4] = {1, {{{0.72f, 1.0f}, {0.72f, 0.0f}, {0.0f, 0.7f}, {1.0f, 0.7f}}}};
        // 5: a flag, a short stem and an open bowl.
        g[5] = {1,
                {Join({{0.92f, 0.0f}, {0.16f, 0.0f}, {0.1f, 0.46f}},
                      S::ArcPoints({0.5f, 0.68f}, 0.5f, 0.32f, 140, -285, 20))}};
        // 6: a closed bowl below a curved stroke from its left side.
        g[6] = {1,
                {S::ArcPoints({0.5f, 0.68f}, 0.5f, 0.32f, 0, 360, 24),
                 S::ArcPoints({1.0f, 0.68f}, 1.0f, 0.68f, 180, -80, 12)}};
        // 7: a bar and a long diagonal.
        g[7] = {1, {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.36f, 1.0f}}}};
        // 8: two stacked closed bowls.
        g[8] = {1,
                {S::ArcPoints({0.5f, 0.25f}, 0.42f, 0.25f, 0, 360, 20),
                 S::ArcPoints({0.5f, 0.73f}, 0.5f, 0.27f, 0, 360, 20)}};
        // 9: the 6 turned half a turn.
        g[9] = {1,
                {S::ArcPoints({0.5f, 0.32f}, 0.5f, 0.32f, 0, 360, 24),
                 S::ArcPoints({0.0f, 0.32f}, 1.0f, 0.68f, 0, -80, 12)}};
        return g;
    }();
    return table;
}

constexpr float DIGIT_WIDTH = 0.56f;  // of the height
constexpr float DIGIT_GAP = 0.2f;     // of the height

}  // namespace

// Adds up the digits' advances, a gap between neighbours and one stroke width for the outer halves
// of the strokes. `height` is that of the stroke lines, not of the finished digits. For "10" at
// height 100 and thickness 10: 34.72 + 56 + 20 + 10 = 120.72.
float Painter::NumberWidth(const std::string& text, float height, float thickness) {
    float w = 0;
    int count = 0;
    for (char ch : text) {
        // Anything but a digit is skipped and takes no room, so "1,200" comes out as "1200".
        if (ch < '0' || ch > '9') continue;
        w += GlyphTable()[size_t(ch - '0')].advance * DIGIT_WIDTH * height;
        ++count;
    }
    if (count == 0) return 0;
    return w + float(count - 1) * DIGIT_GAP * height + thickness;
}

Painter::Shape Painter::Number(const std::string& text, Vector2 centre, float height, float thickness) {
    // Strokes are centred on the glyph lines, so the box of the lines is the digit's size less
    // one stroke width.
    const float lineHeight = height - thickness;
    // The first line starts half a stroke in from the left edge of the centred text, leaving room
    // for the stroke's outer half.
    float x = centre.x - NumberWidth(text, lineHeight, thickness) / 2 + thickness / 2;
    const float top = centre.y - lineHeight / 2;
    Shape result;
    for (char ch : text) {
        if (ch < '0' || ch > '9') continue;
        const Glyph& glyph = GlyphTable()[size_t(ch - '0')];
        const float w = glyph.advance * DIGIT_WIDTH * lineHeight;
        for (const auto& stroke : glyph.strokes) {
            std::vector<Vector2> pts;
            pts.reserve(stroke.size());
            for (Vector2 p : stroke) {
                // x is scaled by a full digit's width, not by `w`, which just sets the step to the
                // next digit; a narrow advance doesn't squeeze the strokes.
                pts.emplace_back(x + p.x * DIGIT_WIDTH * lineHeight, top + p.y * lineHeight);
            }
            result = result | Shape::Polyline(std::move(pts), thickness);
        }
        x += w + DIGIT_GAP * lineHeight;
    }
    return result;
}
