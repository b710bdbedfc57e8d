#include "scenes/GameArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

#include "engine/Log.h"
#include "engine/PictureCache.h"
#include "engine/Warmup.h"
#include "game/Brick.h"
#include "scenes/Painter.h"

namespace {

using Blend = Painter::Blend;
using Shape = Painter::Shape;
using Paint = Painter::Paint;

constexpr float DEG = std::numbers::pi_v<float> / 180.f;

constexpr int CELL_SIZE = 40;
constexpr int CELL_BEVEL = 5;  // the game's 2-pixel outline covers the outer part of it
constexpr int ICON_SIZE = 96;
constexpr int BADGE_SIZE = 128;
constexpr int BURST_SIZE = 64;
constexpr int WHITE_SIZE = 16;
constexpr int TILE_SIZE = 128;
// Pictures are painted this many pixels at a time at most (a canvas of 128 KB).
constexpr int PAINT_BAND_PIXELS = 8192;

// The well: a frame, then ten columns of one cell each, so that drawn at its natural width the
// column lines fall exactly between the cells.
constexpr int WELL_BORDER = 12;
constexpr int WELL_COLUMNS = 10;
constexpr int WELL_WIDTH = WELL_BORDER * 2 + WELL_COLUMNS * CELL_SIZE;
constexpr int WELL_HEIGHT = WELL_BORDER * 2 + 64;

constexpr int PANEL_SIZE = 72;
constexpr int PANEL_BORDER = 24;
constexpr float PANEL_RADIUS = 18;

constexpr int BUTTON_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 84;
constexpr int BUTTON_SIDE = 28;  // left and right slice
constexpr int BUTTON_TOP = 26;
constexpr int BUTTON_BOTTOM = 34;  // holds the raised lip
constexpr float BUTTON_LIP = 6;
constexpr float BUTTON_RADIUS = 22;

// Shapes 0..6 (the two hooks, the two zigzags, the tee, the bar, the square), then the landing
// highlight and the grey layout cell. Bright and saturated so they stand out on the dark well,
// and far enough apart in hue that neighbouring pieces never blur together.
constexpr unsigned CELL_COLORS[GameArt::NUM_CELL_SPRITES] = {
    0xFF8C2A,  // 0 orange
    0x3F7CFF,  // 1 blue
    0xF23D5C,  // 2 red
    0x3CCF6A,  // 3 green
    0xA85CF2,  // 4 purple
    0x26D0E8,  // 5 cyan
    0xFFD23A,  // 6 yellow
    0xFFFFFF,  // 7 landing highlight
    0xB4BBC8,  // 8 layout grey (the board tints it darker still)
};
constexpr int WHITE_INDEX = Brick::HIGHLIGHT_SPRITE;
constexpr int GREY_INDEX = Brick::STATIC_TYPE;
static_assert(GameArt::NUM_CELL_SPRITES == GREY_INDEX + 1, "a picture for each shape, the highlight and the grey cell");

constexpr unsigned OUTLINE_COLOR = 0x0A0F24;
constexpr float OUTLINE_ALPHA = 0.9f;

constexpr unsigned WELL_FACE = 0x0E1533;
constexpr unsigned WELL_RIM = 0x2C3B7A;
constexpr unsigned TILE_BASE = 0x121A3F;

struct PanelStyle {
    unsigned face, top, bottom, rim;
    float alpha;
};
constexpr PanelStyle PANEL_STYLES[] = {
    {0x1D2657, 0x28336C, 0x19214D, 0x4053A3, 0.97f},  // dark
    {0xEEF2FA, 0xFFFFFF, 0xD9DFEC, 0xFFFFFF, 1.0f},   // light
    {0x6A4BEA, 0x8468F5, 0x5A3DD6, 0xA08CFF, 1.0f},   // accent
};

struct ButtonStyle {
    unsigned face, top, lip;
};
constexpr ButtonStyle BUTTON_STYLES[] = {
    {0xFF9A1F, 0xFFBE4D, 0xC4620A},  // primary, warm
    {0x2E9BFF, 0x5DB8FF, 0x1A5FBF},  // secondary, cool
    {0x56627F, 0x6E7A98, 0x363E57},  // neutral
    {0x8A5CF6, 0xA685FF, 0x5B36B8},  // violet, the hold's own
    {0x1FB58F, 0x4DD6AE, 0x12806A},  // action, teal: as live as the warm and cool faces
};
// The face a style that does not exist falls back to.
constexpr int NEUTRAL_STYLE = 2;

// The badge colour warms as the difficulty rises: blue, teal, green, yellow, orange, red and a
// deep crimson at the top. Each stop is a difficulty and its colour; the badges between blend.
struct BadgeStop {
    int difficulty;
    unsigned color;
};
constexpr BadgeStop BADGE_STOPS[] = {
    {0, 0x3C7DF0},  {3, 0x1BB3C9},  {6, 0x2FC477},  {8, 0x6CD03C},  {10, 0xC4DA2A},
    {11, 0xF5CB1D}, {14, 0xFF8B1F}, {17, 0xEE4336}, {20, 0xC01852},
};

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Lighter(Color c, float t) {
    return Mix(c, Color(1, 1, 1, c.a), t);
}
Color Darker(Color c, float t) {
    return Mix(c, Color(0, 0, 0, c.a), t);
}

Color BadgeColor(int difficulty) {
    const BadgeStop* prev = &BADGE_STOPS[0];
    for (const BadgeStop& stop : BADGE_STOPS) {
        if (stop.difficulty >= difficulty) {
            const int span = stop.difficulty - prev->difficulty;
            const float t = span > 0 ? float(difficulty - prev->difficulty) / float(span) : 0.f;
            return Mix(Color::Hex(prev->color), Color::Hex(stop.color), t);
        }
        prev = &stop;
    }
    return Color::Hex(prev->color);
}

// A picture `width` x `height` painted by `paint` the first time it is needed: by the game thread
// when it is drawn (or read) before the warm-up worker got to it, by the worker otherwise. A
// picture made `onDemand` is left to the game thread: the worker does not paint it ahead.
struct Slices {
    float left = 0, bottom = 0, right = 0, top = 0;
};
std::shared_ptr<Sprite> MakeSprite(const std::string& name, int width, int height,
                                   std::function<void(Painter&)> paint, Slices slices = {}, bool onDemand = false) {
    auto texture = std::make_shared<Texture>(name, width, height,
                                             [name, width, height, paint = std::move(paint)](uint8_t* rgba) {
                                                 // The pictures of the last start's first frame are
                                                 // read back instead of painted again.
                                                 if (PictureCache::Take(name, width, height, rgba)) return;
                                                 // A band of rows at a time: the well's canvas
                                                 // whole is 600 KB for a picture of 150.
                                                 const int band = std::max(1, PAINT_BAND_PIXELS / width);
                                                 for (int y = 0; y < height; y += band) {
                                                     Painter painter(width, height, y, band);
                                                     paint(painter);
                                                     painter.CopyTo(rgba);
                                                 }
                                             });
    if (!onDemand)
        Warmup::Add([weak = std::weak_ptr<Texture>(texture)] {
            if (auto t = weak.lock()) t->Prepare();
        });
    auto sprite = Sprite::Whole(std::move(texture), name);
    sprite->border[0] = slices.left;
    sprite->border[1] = slices.bottom;
    sprite->border[2] = slices.right;
    sprite->border[3] = slices.top;
    return sprite;
}

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

std::shared_ptr<Sprite> Cached(const std::string& key, const std::function<std::shared_ptr<Sprite>()>& make) {
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    auto sprite = make();
    cache.emplace(key, sprite);
    return sprite;
}

// ---- cells --------------------------------------------------------------------------------

std::shared_ptr<Sprite> DrawCell(int index) {
    const Color base = Color::Hex(CELL_COLORS[index]);
    const bool white = index == WHITE_INDEX;
    const float s = CELL_SIZE, b = CELL_BEVEL;
    return MakeSprite("cell_" + std::to_string(index), CELL_SIZE, CELL_SIZE, [=](Painter& p) {
        p.Fill(Shape::RoundRect(0, 0, s, s, 0), base);
        // A bevel lit from the top left: four trapezoids meeting at the corners.
        const Color lightTop = white ? Color(1, 1, 1) : Lighter(base, 0.5f);
        const Color lightSide = white ? Color(0.96f, 0.97f, 1) : Lighter(base, 0.28f);
        const Color darkSide = white ? Color(0.84f, 0.86f, 0.9f) : Darker(base, 0.18f);
        const Color darkBottom = white ? Color(0.76f, 0.79f, 0.85f) : Darker(base, 0.36f);
        p.Fill(Shape::Polygon({{0, 0}, {s, 0}, {s - b, b}, {b, b}}), lightTop);
        p.Fill(Shape::Polygon({{0, 0}, {b, b}, {b, s - b}, {0, s}}), lightSide);
        p.Fill(Shape::Polygon({{s, 0}, {s, s}, {s - b, s - b}, {s - b, b}}), darkSide);
        p.Fill(Shape::Polygon({{0, s}, {b, s - b}, {s - b, s - b}, {s, s}}), darkBottom);
        // The face: a gentle vertical gradient, then a soft sheen across its upper half.
        const Color faceTop = white ? Color(1, 1, 1) : Lighter(base, 0.14f);
        const Color faceBottom = white ? Color(0.93f, 0.94f, 0.97f) : Darker(base, 0.06f);
        const Shape face = Shape::RoundRect(b, b, s - 2 * b, s - 2 * b, 2);
        p.Fill(face, Paint::Linear({0, b}, faceTop, {0, s - b}, faceBottom));
        if (!white) {
            const Shape sheen = Shape::RoundRect(b + 2, b + 2, s - 2 * b - 4, 11, 4);
            p.Fill(sheen, Paint::Linear({0, b + 2}, Color(1, 1, 1, 0.38f), {0, b + 13}, Color(1, 1, 1, 0.04f)));
            // A small bright glint in the upper-left corner of the face.
            p.Fill(Shape::Circle({b + 5.5f, b + 5.5f}, 2.2f), Color(1, 1, 1, 0.7f));
        }
    });
}

std::shared_ptr<Sprite> DrawGhostCell() {
    const float s = CELL_SIZE;
    return MakeSprite("ghost_cell", CELL_SIZE, CELL_SIZE, [=](Painter& p) {
        // A light fill, a bold white frame and a thin dark line around it, so it reads on the dark
        // well and over bright pieces alike. The board shows it faded (about a fifth), so the frame
        // is drawn at full strength.
        p.Fill(Shape::RoundRect(2, 2, s - 4, s - 4, 6), Color(1, 1, 1, 0.3f));
        const Shape frame = Shape::RoundRect(3, 3, s - 6, s - 6, 6) - Shape::RoundRect(7, 7, s - 14, s - 14, 3);
        const Shape edge =
            Shape::RoundRect(1.5f, 1.5f, s - 3, s - 3, 7) - Shape::RoundRect(3, 3, s - 6, s - 6, 6);
        p.Fill(edge, Color(0.03f, 0.05f, 0.12f, 0.7f));
        p.Fill(frame, Color(1, 1, 1, 1));
    });
}

std::shared_ptr<Sprite> DrawBurst() {
    const float s = BURST_SIZE, c = s / 2;
    return MakeSprite("burst", BURST_SIZE, BURST_SIZE, [=](Painter& p) {
        p.Fill(Shape::Circle({c, c}, c), Paint::Radial({c, c}, c, Color(1, 1, 1, 0.55f), Color(1, 1, 1, 0)));
        // Eight tapered rays, the diagonal ones shorter.
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 45.f * DEG;
            const float len = (k % 2 == 0) ? c - 2 : c * 0.66f;
            const float w = (k % 2 == 0) ? 3.2f : 2.4f;
            const Vector2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
            const Vector2 centre{c, c};
            p.Fill(Shape::Polygon({centre + side * w, centre + dir * len, centre - side * w}),
                   Paint::Radial(centre, len, Color(1, 1, 1, 0.95f), Color(1, 1, 1, 0.1f)));
        }
        p.Fill(Shape::Circle({c, c}, 9), Paint::Radial({c, c}, 9, Color(1, 1, 1, 1), Color(1, 1, 1, 0.6f)),
               Blend::Over, 2);
    });
}

// ---- frames ------------------------------------------------------------------------------

std::shared_ptr<Sprite> DrawWellBackground() {
    const float w = WELL_WIDTH, h = WELL_HEIGHT, b = WELL_BORDER;
    return MakeSprite("well", WELL_WIDTH, WELL_HEIGHT, [=](Painter& p) {
        const Color rim = Color::Hex(WELL_RIM);
        p.Fill(Shape::RoundRect(0, 0, w, h, 10), Paint::Linear({0, 0}, Lighter(rim, 0.15f), {0, b}, rim));
        p.Fill(Shape::RoundRect(3, 3, w - 6, h - 6, 8), Color::Hex(WELL_FACE));
        // A slight shade along the inside of the frame; it stays within the unscaled border.
        const Color shade(0, 0, 0, 0.22f), none(0, 0, 0, 0);
        p.Fill(Shape::RoundRect(3, 3, w - 6, b, 8), Paint::Linear({0, 3}, shade, {0, b}, none));
        p.Fill(Shape::RoundRect(3, 3, b, h - 6, 8), Paint::Linear({3, 0}, shade, {b, 0}, none), Blend::Atop);
        p.Fill(Shape::RoundRect(w - 3 - b, 3, b, h - 6, 8), Paint::Linear({w - 3, 0}, shade, {w - b, 0}, none),
               Blend::Atop);
        for (int col = 1; col < WELL_COLUMNS; ++col) {
            const float x = b + float(col * CELL_SIZE);
            p.Fill(Shape::RoundRect(x - 1, 4, 2, h - 8, 0), Color(1, 1, 1, 0.05f), Blend::Atop);
        }
    }, {b, b, b, b});
}

std::shared_ptr<Sprite> DrawPanel(int style) {
    const PanelStyle& st = PANEL_STYLES[style];
    const float s = PANEL_SIZE, b = PANEL_BORDER, r = PANEL_RADIUS;
    auto sprite = MakeSprite("panel_" + std::to_string(style), PANEL_SIZE, PANEL_SIZE, [=](Painter& p) {
        const Color rim = Color::Hex(st.rim, st.alpha);
        const Color face = Color::Hex(st.face, st.alpha);
        p.Fill(Shape::RoundRect(0, 0, s, s, r), rim);
        // The face shades from its top colour to its plain colour within the top slice and on to its
        // bottom colour within the bottom slice, so stretching the middle keeps it even.
        const Shape inner = Shape::RoundRect(2, 2, s - 4, s - 4, r - 2);
        p.Fill(inner, face);
        p.Fill(inner, Paint::Linear({0, 2}, Color::Hex(st.top, st.alpha), {0, b}, face), Blend::Atop);
        p.Fill(inner & Shape::RoundRect(0, s - b, s, b, 0),
               Paint::Linear({0, s - b}, face, {0, s - 2}, Color::Hex(st.bottom, st.alpha)), Blend::Atop);
    }, {b, b, b, b});
    sprite->cornerRadius = r;
    return sprite;
}

std::shared_ptr<Sprite> DrawButtonFace(int style) {
    const ButtonStyle& st = BUTTON_STYLES[style];
    const float w = BUTTON_WIDTH, h = BUTTON_HEIGHT, r = BUTTON_RADIUS;
    auto sprite = MakeSprite("button_" + std::to_string(style), BUTTON_WIDTH, BUTTON_HEIGHT, [=](Painter& p) {
        const Color face = Color::Hex(st.face), top = Color::Hex(st.top), lip = Color::Hex(st.lip);
        // The lip shows below the face, so the button looks raised and pressable.
        p.Fill(Shape::RoundRect(0, BUTTON_LIP, w, h - BUTTON_LIP, r), lip);
        const Shape faceShape = Shape::RoundRect(0, 0, w, h - BUTTON_LIP, r);
        p.Fill(faceShape, face);
        p.Fill(faceShape, Paint::Linear({0, 0}, top, {0, BUTTON_TOP}, face), Blend::Atop);
        // A thin light line along the top edge.
        p.Fill(faceShape - faceShape.Moved({0, 2}), Color(1, 1, 1, 0.35f), Blend::Atop);
    }, {BUTTON_SIDE, BUTTON_BOTTOM, BUTTON_SIDE, BUTTON_TOP});
    sprite->cornerRadius = r;
    return sprite;
}

std::shared_ptr<Sprite> DrawBackgroundTile() {
    const float s = TILE_SIZE;
    return MakeSprite("background_tile", TILE_SIZE, TILE_SIZE, [=](Painter& p) {
        p.Fill(Shape::RoundRect(0, 0, s, s, 0), Color::Hex(TILE_BASE));
        // Faint cell outlines and dots scattered over the tile; the ones crossing an edge come back
        // on the other side.
        struct Mark {
            float x, y, size, alpha;
        };
        static constexpr Mark MARKS[] = {
            {10, 14, 22, 0.06f},    {70, 6, 14, 0.05f},  {100, 52, 26, 0.055f}, {38, 70, 18, 0.05f},
            {118, 108, 16, 0.045f}, {4, 100, 12, 0.05f}, {64, 112, 10, 0.04f},
        };
        for (const Mark& m : MARKS) {
            const Shape ring = Shape::RoundRect(m.x, m.y, m.size, m.size, m.size * 0.22f) -
                               Shape::RoundRect(m.x + 2, m.y + 2, m.size - 4, m.size - 4, m.size * 0.18f);
            p.FillWrapped(ring, Color(0.7f, 0.8f, 1, m.alpha));
        }
        static constexpr Vector2 DOTS[] = {{50, 40},  {90, 30},  {24, 52}, {84, 88},
                                           {112, 12}, {16, 122}, {56, 96}};
        for (Vector2 d : DOTS) {
            p.FillWrapped(Shape::Circle(d, 1.6f), Color(0.75f, 0.85f, 1, 0.08f));
        }
    });
}

// ---- icons ---------------------------------------------------------------------------------

// A filled triangle for an arrow's head: its tip at `tip`, pointing along `dir` (unit length).
Shape ArrowHead(Vector2 tip, Vector2 dir, float length, float halfWidth) {
    const Vector2 side{-dir.y, dir.x};
    const Vector2 back = tip - dir * length;
    // Built a little smaller and grown, so the corners come out rounded.
    constexpr float round = 2.5f;
    const Vector2 t = tip - dir * (round * 2.2f);
    const Vector2 b0 = back + dir * round + side * (halfWidth - round * 1.8f);
    const Vector2 b1 = back + dir * round - side * (halfWidth - round * 1.8f);
    return Shape::Polygon({t, b0, b1}).Grown(round);
}

// A circular arrow: an arc from `start` sweeping `sweep` degrees with a head at its end.
Shape CircleArrow(Vector2 centre, float radius, float thickness, float start, float sweep) {
    const float end = (start + sweep) * DEG;
    const Vector2 radial{std::cos(end), -std::sin(end)};
    // The direction of travel at the end of the arc, on screen, turned a little toward the
    // centre so the head follows the curve.
    const float turn = sweep < 0 ? -1.f : 1.f;
    const Vector2 tangent = Vector2(-std::sin(end), -std::cos(end)) * turn;
    constexpr float lean = 0.12f;
    Vector2 dir = tangent - radial * lean;
    dir = dir / dir.Length();
    const Vector2 endPoint = centre + radial * radius;
    const float headLength = thickness * 2.2f;
    // Stop the arc under the head so the two join cleanly.
    const float trim = (thickness * 0.6f / radius) / DEG * -turn;
    const Shape arc = Shape::Arc(centre, radius, thickness, start, sweep + trim);
    return arc | ArrowHead(endPoint + dir * headLength * 0.6f, dir, headLength, thickness * 1.5f);
}

std::vector<Vector2> StarPoints(Vector2 centre, float outer, float inner) {
    std::vector<Vector2> pts;
    for (int k = 0; k < 10; ++k) {
        const float a = (90.f + float(k) * 36.f) * DEG;
        const float r = (k % 2 == 0) ? outer : inner;
        pts.emplace_back(centre.x + r * std::cos(a), centre.y - r * std::sin(a));
    }
    return pts;
}

Shape Speaker() {
    return Shape::Polygon({{18, 39}, {30, 39}, {47, 24}, {47, 72}, {30, 57}, {18, 57}}).Grown(3);
}

Shape Note() {
    const Shape heads = Shape::Circle({32, 70}, 10) | Shape::Circle({68, 62}, 10);
    const Shape stems = Shape::Line({39.5f, 69}, {39.5f, 24}, 6) | Shape::Line({75.5f, 61}, {75.5f, 16}, 6);
    const Shape beam = Shape::Polygon({{37, 20}, {78, 11}, {78, 24}, {37, 33}}).Grown(1.5f);
    return heads | stems | beam;
}

// The icons are drawn on a 96-pixel square with strokes about 12 pixels wide, which stays
// readable from small buttons up to large ones.
using IconDraw = void (*)(Painter&);

const Color WHITE(1, 1, 1, 1);

void IconChevron(Painter& p, Vector2 a, Vector2 b, Vector2 c) {
    p.Fill(Shape::Polyline({a, b, c}, 14), WHITE);
}

const std::map<std::string, IconDraw>& IconTable() {
    static const std::map<std::string, IconDraw> table = {
        {"left",
         [](Painter& p) {
             IconChevron(p, {60, 20}, {32, 48}, {60, 76});
         }},
        {"right",
         [](Painter& p) {
             IconChevron(p, {36, 20}, {64, 48}, {36, 76});
         }},
        {"down",
         [](Painter& p) {
             IconChevron(p, {20, 34}, {48, 62}, {76, 34});
         }},
        {"rotate",
         [](Painter& p) {
             // A quarter turn of a cell: a short clockwise arrow over the cell it turns, so it
             // never reads as the replay's full circle going the other way.
             p.Fill(CircleArrow({48, 52}, 30, 10, 200, -200) | Shape::RoundRect(36, 42, 24, 24, 5), WHITE);
         }},
        {"replay",
         [](Painter& p) {
             p.Fill(CircleArrow({48, 52}, 26, 11, 160, 285), WHITE);
         }},
        {"drop",
         [](Painter& p) {
             p.Fill(Shape::Line({48, 14}, {48, 52}, 12) | ArrowHead({48, 68}, {0, 1}, 26, 24) |
                        Shape::Line({22, 82}, {74, 82}, 10),
                    WHITE);
         }},
        {"hold",
         [](Painter& p) {
             // A box holding a small piece.
             const Shape box = Shape::RoundRect(12, 12, 72, 72, 16) - Shape::RoundRect(21, 21, 54, 54, 9);
             Shape piece;
             const Vector2 cells[] = {{29, 35}, {43, 35}, {57, 35}, {43, 49}};
             for (Vector2 c : cells) {
                 piece = piece | Shape::RoundRect(c.x + 1, c.y + 1, 12, 12, 3);
             }
             p.Fill(box | piece, WHITE);
         }},
        {"download",
         [](Painter& p) {
             // An arrow down into a tray.
             p.Fill(Shape::Line({48, 10}, {48, 40}, 12) | ArrowHead({48, 64}, {0, 1}, 28, 24) |
                        Shape::Line({18, 60}, {18, 82}, 10) | Shape::Line({18, 82}, {78, 82}, 10) |
                        Shape::Line({78, 82}, {78, 60}, 10),
                    WHITE);
         }},
        {"pause",
         [](Painter& p) {
             p.Fill(Shape::RoundRect(26, 20, 15, 56, 5) | Shape::RoundRect(55, 20, 15, 56, 5), WHITE);
         }},
        {"play",
         [](Painter& p) {
             p.Fill(Shape::Polygon({{35, 25}, {73, 48}, {35, 71}}).Grown(6), WHITE);
         }},
        {"next",
         [](Painter& p) {
             p.Fill(Shape::Polygon({{24, 27}, {56, 48}, {24, 69}}).Grown(5) |
                        Shape::RoundRect(64, 21, 12, 54, 4),
                    WHITE);
         }},
        {"menu",
         [](Painter& p) {
             p.Fill(Shape::Line({22, 28}, {74, 28}, 11) | Shape::Line({22, 48}, {74, 48}, 11) |
                        Shape::Line({22, 68}, {74, 68}, 11),
                    WHITE);
         }},
        {"home",
         [](Painter& p) {
             const Shape house =
                 Shape::Polygon({{48, 18}, {78, 45}, {74, 45}, {74, 78}, {22, 78}, {22, 45}, {18, 45}})
                     .Grown(3);
             p.Fill(house - Shape::RoundRect(41, 56, 14, 40, 4), WHITE);
         }},
        {"back",
         [](Painter& p) {
             p.Fill(Shape::Line({36, 48}, {76, 48}, 12) | ArrowHead({18, 48}, {-1, 0}, 28, 26), WHITE);
         }},
        {"sound_on",
         [](Painter& p) {
             p.Fill(Speaker() | Shape::Arc({48, 48}, 15, 7, -48, 96) | Shape::Arc({48, 48}, 29, 7, -50, 100),
                    WHITE);
         }},
        {"sound_off",
         [](Painter& p) {
             // The speaker and its waves struck through, as the music's note is.
             const Shape slash = Shape::Line({16, 16}, {80, 80}, 8);
             const Shape speaker = Speaker() | Shape::Arc({48, 48}, 15, 7, -48, 96) | Shape::Arc({48, 48}, 29, 7, -50, 100);
             p.Fill((speaker - slash.Grown(4)) | slash, WHITE);
         }},
        {"music_on", [](Painter& p) { p.Fill(Note(), WHITE); }},
        {"music_off",
         [](Painter& p) {
             // The note with a slash across it, cut free of the note by a small gap.
             const Shape slash = Shape::Line({16, 16}, {80, 80}, 8);
             p.Fill((Note() - slash.Grown(4)) | slash, WHITE);
         }},
        {"star",
         [](Painter& p) {
             p.Fill(Shape::Polygon(StarPoints({48, 51}, 38, 16)).Grown(4), WHITE);
         }},
        {"star_empty",
         [](Painter& p) {
             const Shape star = Shape::Polygon(StarPoints({48, 51}, 38, 16));
             p.Fill(star.Grown(4) - star.Grown(-4), WHITE);
         }},
        {"lock",
         [](Painter& p) {
             std::vector<Vector2> shackle{{30, 50}};
             const auto arc = Shape::ArcPoints({48, 34}, 18, 18, 180, -180, 16);
             shackle.insert(shackle.end(), arc.begin(), arc.end());
             shackle.emplace_back(66, 50);
             const Shape body = Shape::RoundRect(18, 44, 60, 42, 10);
             const Shape keyhole = Shape::Circle({48, 60}, 6.5f) | Shape::RoundRect(45, 60, 6, 15, 2);
             p.Fill((Shape::Polyline(shackle, 10) | body) - keyhole, WHITE);
         }},
        {"settings",
         [](Painter& p) {
             const Vector2 c{48, 48};
             Shape gear = Shape::Circle(c, 28);
             for (int k = 0; k < 8; ++k) {
                 const float a = float(k) * 45.f * DEG;
                 const Vector2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
                 const Vector2 in = c + dir * 22, out = c + dir * 38;
                 gear =
                     gear |
                     Shape::Polygon({in + side * 7, out + side * 5, out - side * 5, in - side * 7}).Grown(2);
             }
             p.Fill(gear - Shape::Circle(c, 12), WHITE);
         }},
        {"close",
         [](Painter& p) {
             p.Fill(Shape::Line({26, 26}, {70, 70}, 13) | Shape::Line({70, 26}, {26, 70}, 13), WHITE);
         }},
        {"check",
         [](Painter& p) {
             p.Fill(Shape::Polyline({{20, 50}, {40, 70}, {77, 29}}, 13), WHITE);
         }},
        {"trophy",
         [](Painter& p) {
             std::vector<Vector2> cup{{24, 16}, {72, 16}};
             const auto bowl = Shape::ArcPoints({48, 32}, 24, 26, 0, -180, 20);
             cup.insert(cup.end(), bowl.begin(), bowl.end());
             const Shape handles =
                 Shape::Arc({25, 32}, 11, 6, 90, 180) | Shape::Arc({71, 32}, 11, 6, -90, 180);
             const Shape stem = Shape::Polygon({{44, 56}, {52, 56}, {55, 72}, {41, 72}});
             const Shape base = Shape::RoundRect(28, 72, 40, 12, 4);
             p.Fill(Shape::Polygon(cup) | handles | stem | base, WHITE);
         }},
        {"clock",
         [](Painter& p) {
             p.Fill(Shape::Ring({48, 48}, 31, 9) | Shape::Line({48, 48}, {48, 28}, 8) |
                        Shape::Line({48, 48}, {62, 57}, 8),
                    WHITE);
         }},
    };
    return table;
}

std::shared_ptr<Sprite> DrawIcon(const std::string& name) {
    const auto& table = IconTable();
    auto it = table.find(name);
    if (it != table.end()) {
        return MakeSprite("icon_" + name, ICON_SIZE, ICON_SIZE, it->second);
    }
    // An unknown name still gets a visible, harmless picture: an empty rounded frame.
    return MakeSprite("icon_unknown", ICON_SIZE, ICON_SIZE, [](Painter& p) {
        p.Fill(Shape::RoundRect(18, 18, 60, 60, 12) - Shape::RoundRect(27, 27, 42, 42, 6), WHITE);
    });
}

// ---- badges ------------------------------------------------------------------------------

// The scenes ask for every speed's badge at once (the chooser steps through them, the result card
// shows the one reached), and a player sees one or two of the 21 in a session: they are painted
// when first shown, not ahead (1.3 MB of pictures nobody sees otherwise).
std::shared_ptr<Sprite> DrawBadge(int difficulty) {
    const float s = BADGE_SIZE, c = s / 2;
    const Color base = BadgeColor(difficulty);
    return MakeSprite("difficulty_" + std::to_string(difficulty), BADGE_SIZE, BADGE_SIZE, [=](Painter& p) {
        p.Fill(Shape::Circle({c, c + 3}, 57), Color(0, 0, 0, 0.35f), Blend::Over, 5);
        p.Fill(Shape::Circle({c, c}, 58),
               Paint::Linear({0, 6}, Lighter(base, 0.2f), {0, s - 6}, Darker(base, 0.45f)));
        const Shape disc = Shape::Circle({c, c}, 50);
        p.Fill(disc, Paint::Linear({0, 14}, Lighter(base, 0.28f), {0, s - 14}, Darker(base, 0.12f)));
        // A soft sheen over the upper part of the disc.
        p.Fill(disc & Shape::Circle({c, c - 62}, 86),
               Paint::Linear({0, 14}, Color(1, 1, 1, 0.3f), {0, c + 8}, Color(1, 1, 1, 0.04f)));
        const std::string text = std::to_string(difficulty);
        const float height = 52;
        const float stroke = text.size() > 1 ? 10.5f : 11.5f;
        const Shape number = Painter::Number(text, {c, c + 1}, height, stroke);
        p.Fill(number.Moved({0, 3}), Color(0, 0, 0, 0.35f), Blend::Over, 2.5f);
        p.Fill(number, WHITE);
    }, {}, true);
}

std::shared_ptr<Sprite> DrawWhite() {
    return MakeSprite("white", WHITE_SIZE, WHITE_SIZE, [=](Painter& p) {
        p.Fill(Shape::RoundRect(0, 0, WHITE_SIZE, WHITE_SIZE, 0), WHITE);
    });
}

}  // namespace

std::shared_ptr<Sprite> GameArt::Cell(int index) {
    if (index < 0 || index >= NUM_CELL_SPRITES) {
        Log::Warn("GameArt", "there is no cell picture ", index, "; the grey cell is used");
        index = GREY_INDEX;
    }
    return Cached("cell_" + std::to_string(index), [index] { return DrawCell(index); });
}

std::shared_ptr<Sprite> GameArt::GhostCell() {
    return Cached("ghost_cell", DrawGhostCell);
}

Color GameArt::ShapeColor(int index) {
    if (index < 0 || index >= NUM_CELL_SPRITES) {
        Log::Warn("GameArt", "there is no shape colour ", index, "; grey is used");
        index = GREY_INDEX;
    }
    return Color::Hex(CELL_COLORS[index]);
}

Color GameArt::OutlineColor() {
    return Color::Hex(OUTLINE_COLOR, OUTLINE_ALPHA);
}

std::shared_ptr<Sprite> GameArt::Burst() {
    return Cached("burst", DrawBurst);
}

std::shared_ptr<Sprite> GameArt::WellBackground() {
    return Cached("well", DrawWellBackground);
}

std::shared_ptr<Sprite> GameArt::Panel(int style) {
    constexpr int count = int(std::size(PANEL_STYLES));
    if (style < 0 || style >= count) {
        Log::Warn("GameArt", "there is no panel style ", style, "; the dark panel is used");
        style = 0;
    }
    return Cached("panel_" + std::to_string(style), [style] { return DrawPanel(style); });
}

std::shared_ptr<Sprite> GameArt::ButtonFace(int style) {
    constexpr int count = int(std::size(BUTTON_STYLES));
    if (style < 0 || style >= count) {
        Log::Warn("GameArt", "there is no button style ", style, "; the neutral face is used");
        style = NEUTRAL_STYLE;
    }
    return Cached("button_" + std::to_string(style), [style] { return DrawButtonFace(style); });
}

std::shared_ptr<Sprite> GameArt::BackgroundTile() {
    return Cached("background_tile", DrawBackgroundTile);
}

std::shared_ptr<Sprite> GameArt::Icon(const std::string& name) {
    return Cached("icon_" + name, [&name] {
        if (IconTable().count(name) == 0) {
            Log::Warn("GameArt", "there is no icon named \"", name, "\"; an empty frame is used");
        }
        return DrawIcon(name);
    });
}

std::shared_ptr<Sprite> GameArt::DifficultyBadge(int difficulty) {
    const int shown = std::clamp(difficulty, 0, NUM_DIFFICULTY_BADGES - 1);
    return Cached("difficulty_" + std::to_string(shown), [shown] { return DrawBadge(shown); });
}

namespace {

// The icon of packaging/brickwell.svg, laid out on its 256-unit square and scaled to the picture.
std::shared_ptr<Sprite> DrawWindowIcon() {
    constexpr float S = float(GameArt::ICON_SIZE) / 256;
    return MakeSprite("window_icon", GameArt::ICON_SIZE, GameArt::ICON_SIZE, [](Painter& p) {
        auto box = [](float x, float y, float w, float h, float r) { return Shape::RoundRect(x * S, y * S, w * S, h * S, r * S); };
        p.Fill(box(8, 8, 240, 240, 44), Paint::Linear({0, 8 * S}, Color::Hex(0x26305A), {0, 248 * S}, Color::Hex(0x141A33)));
        // The well, five wide columns standing for ten at this size, in its frame.
        p.Fill(box(42, 34, 172, 188, 12), Color::Hex(0x3D4A85));
        p.Fill(box(46, 38, 164, 180, 8), Color::Hex(0x0D1124));
        struct Cell {
            float x, y;
            unsigned colour;
        };
        static constexpr Cell CELLS[] = {
            {81, 53, 0xA55CF0},  {113, 53, 0xA55CF0}, {145, 53, 0xA55CF0}, {113, 85, 0xA55CF0},
            {49, 149, 0xFF9A1F}, {49, 181, 0xFF9A1F}, {81, 181, 0xFF9A1F},  {177, 149, 0x35C46A},
            {177, 181, 0x35C46A}, {145, 181, 0x35C46A},
        };
        // Where the falling piece will land: its outline.
        static constexpr Vector2 LANDING[] = {{82.5f, 150.5f}, {114.5f, 150.5f}, {146.5f, 150.5f}, {114.5f, 182.5f}};
        for (Vector2 c : LANDING)
            p.Fill(box(c.x - 1.5f, c.y - 1.5f, 30, 30, 5) - box(c.x + 1.5f, c.y + 1.5f, 24, 24, 3),
                   Color::Hex(0xA55CF0, 0.6f));
        for (const Cell& c : CELLS) {
            p.Fill(box(c.x, c.y, 30, 30, 5), Color::Hex(c.colour));
            p.Fill(box(c.x + 3, c.y + 2, 24, 6, 3), Color(1, 1, 1, 0.35f));
        }
    });
}

}  // namespace

std::shared_ptr<Sprite> GameArt::WindowIcon() {
    return DrawWindowIcon();
}

std::shared_ptr<Sprite> GameArt::White() {
    return Cached("white", DrawWhite);
}

std::vector<std::shared_ptr<const Texture>> GameArt::Painted() {
    std::vector<std::shared_ptr<const Texture>> painted;
    for (const auto& [key, sprite] : Cache())
        if (sprite->texture->Prepared()) painted.push_back(sprite->texture);
    return painted;
}

void GameArt::Clear() {
    Cache().clear();
}
