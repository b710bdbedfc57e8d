// Draws every picture of the game onto one contact sheet so that a person can look them over:
//   art_sheet OUT.png [--crop X Y W H SCALE]
// With --crop only that part of the sheet is written, enlarged SCALE times, for a close look.
// Besides the pictures as they are, the sheet shows the sliced frames stretched to other sizes,
// the background tile repeated, and a few pieces on the well with their outline and ghost, the
// way the board puts them together.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scenes/GameArt.h"

namespace {

// ---- a tiny PNG writer: stored (uncompressed) deflate blocks are valid zlib data ----------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutBE(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(v >> shift));
    }
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE(out, Crc32(out.data() + start, out.size() - start));
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Each row starts with filter type 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgba.begin() + ptrdiff_t(size_t(y) * size_t(width) * 4);
        raw.insert(raw.end(), row, row + width * 4);
    }
    std::vector<uint8_t> z{0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + len >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(len & 0xFF));
        z.push_back(uint8_t(len >> 8));
        z.push_back(uint8_t(~len & 0xFF));
        z.push_back(uint8_t((~len >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + ptrdiff_t(pos), raw.begin() + ptrdiff_t(pos + len));
        pos += len;
        if (last) break;
    }
    PutBE(z, (b << 16) | a);

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBE(header, uint32_t(width));
    PutBE(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

// ---- a canvas to lay the pictures out on ---------------------------------------------------

struct Sheet {
    int width, height;
    std::vector<float> px;  // straight RGB, opaque

    Sheet(int w, int h, Color ground) : width(w), height(h), px(size_t(w) * size_t(h) * 3) {
        for (size_t i = 0; i < px.size(); i += 3) {
            px[i] = ground.r;
            px[i + 1] = ground.g;
            px[i + 2] = ground.b;
        }
    }

    void Blend(int x, int y, Color c) {
        if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0) return;
        float* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] += (c.r - p[0]) * c.a;
        p[1] += (c.g - p[1]) * c.a;
        p[2] += (c.b - p[2]) * c.a;
    }

    void FillRect(int x, int y, int w, int h, Color c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Blend(i, j, c);
    }

    // Draws a region of a sprite's texture scaled to w x h (nearest pixel), tinted.
    void DrawRegion(const Texture& t, float sx, float sy, float sw, float sh, int x, int y, int w, int h,
                    Color tint) {
        if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const int tx = int(sx + (float(i) + 0.5f) * sw / float(w));
                const int ty = int(sy + (float(j) + 0.5f) * sh / float(h));
                Blend(x + i, y + j, t.GetPixel(tx, ty) * tint);
            }
        }
    }

    void Draw(const Sprite& s, int x, int y, int scale = 1, Color tint = Color::White()) {
        DrawRegion(*s.texture, s.rect.x, s.rect.y, s.rect.w, s.rect.h, x, y, int(s.rect.w) * scale,
                   int(s.rect.h) * scale, tint);
    }

    // Draws a sprite sliced: the border stays unscaled, the middle stretches to w x h.
    void DrawSliced(const Sprite& s, int x, int y, int w, int h, Color tint = Color::White()) {
        const float l = s.border[0], b = s.border[1], r = s.border[2], t = s.border[3];
        const float srcX[4] = {s.rect.x, s.rect.x + l, s.rect.x + s.rect.w - r, s.rect.x + s.rect.w};
        const float srcY[4] = {s.rect.y, s.rect.y + t, s.rect.y + s.rect.h - b, s.rect.y + s.rect.h};
        const int dstX[4] = {x, x + int(l), x + w - int(r), x + w};
        const int dstY[4] = {y, y + int(t), y + h - int(b), y + h};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                DrawRegion(*s.texture, srcX[col], srcY[row], srcX[col + 1] - srcX[col],
                           srcY[row + 1] - srcY[row], dstX[col], dstY[row], dstX[col + 1] - dstX[col],
                           dstY[row + 1] - dstY[row], tint);
            }
        }
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
        for (size_t i = 0, j = 0; i < px.size(); i += 3, j += 4) {
            for (int k = 0; k < 3; ++k) {
                out[j + size_t(k)] = uint8_t(std::clamp(px[i + size_t(k)], 0.f, 1.f) * 255.f + 0.5f);
            }
            out[j + 3] = 255;
        }
        return out;
    }
};

// Cells of a few pieces as (column, row from the top) on a 10 x 8 well.
struct Piece {
    int shape;
    std::vector<std::array<int, 2>> cells;
};

// Draws the outline the board puts around a piece: a strip along every free side, a patch at
// every outer and inner corner.
void DrawOutline(Sheet& sheet, const Piece& piece, int ox, int oy, int scale) {
    const Color c = GameArt::OutlineColor();
    const int size = 40 * scale, t = 2 * scale;
    auto has = [&](int x, int y) {
        for (auto& q : piece.cells)
            if (q[0] == x && q[1] == y) return true;
        return false;
    };
    for (auto& p : piece.cells) {
        const int x = ox + p[0] * size, y = oy + p[1] * size;
        const bool up = has(p[0], p[1] - 1), down = has(p[0], p[1] + 1);
        const bool left = has(p[0] - 1, p[1]), right = has(p[0] + 1, p[1]);
        if (!up) sheet.FillRect(x, y, size, t, c);
        if (!down) sheet.FillRect(x, y + size - t, size, t, c);
        if (!left) sheet.FillRect(x, y, t, size, c);
        if (!right) sheet.FillRect(x + size - t, y, t, size, c);
        // Inner corners: a patch where both sides are taken closes the gap between the strips
        // of the two neighbours (outer corners are already covered by the strips here).
        const bool corners[4][2] = {{up, left}, {up, right}, {down, left}, {down, right}};
        const int cx[4] = {x, x + size - t, x, x + size - t};
        const int cy[4] = {y, y, y + size - t, y + size - t};
        for (int k = 0; k < 4; ++k) {
            if (corners[k][0] && corners[k][1]) sheet.FillRect(cx[k], cy[k], t, t, c);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool crop = argc == 8 && std::string(argv[2]) == "--crop";
    if (argc != 2 && !crop) {
        std::fprintf(stderr, "usage: art_sheet OUT.png [--crop X Y W H SCALE]\n");
        return 2;
    }
    const int W = 1400, H = 1400;
    Sheet sheet(W, H, Color::Hex(0x30343F));
    int y = 16;

    // Row 1: the cells at natural size and at 2x, the ghost and the burst.
    for (int i = 0; i < GameArt::NUM_CELL_SPRITES; ++i) {
        sheet.Draw(*GameArt::Cell(i), 16 + i * 48, y);
        sheet.Draw(*GameArt::Cell(i), 16 + i * 88, y + 52, 2);
    }
    sheet.Draw(*GameArt::GhostCell(), 16 + 9 * 48, y);
    sheet.Draw(*GameArt::GhostCell(), 16 + 9 * 88, y + 52, 2);
    // The layout cell as the board shows it, tinted half grey.
    sheet.Draw(*GameArt::Cell(8), 16 + 10 * 48, y, 1, Color(0.5f, 0.5f, 0.5f));
    sheet.Draw(*GameArt::Cell(8), 16 + 10 * 88, y + 52, 2, Color(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 3; ++i) {
        const Color tint = i == 0 ? Color::White() : GameArt::ShapeColor(i * 2);
        sheet.Draw(*GameArt::Burst(), 1000 + i * 130, y + 52, 2, tint);
    }
    y += 52 + 96;

    // Row 2: a well with pieces, outline and ghost, at natural size; beside it the frames.
    {
        auto well = GameArt::WellBackground();
        const int wx = 16, wy = y, rows = 12;
        const int border = int(well->border[0]);
        sheet.DrawSliced(*well, wx, wy, 400 + 2 * border, rows * 40 + 2 * border);
        const int ox = wx + border, oy = wy + border;
        const std::vector<Piece> pieces = {
            {8,
             {{0, 11},
              {1, 11},
              {2, 11},
              {4, 11},
              {5, 11},
              {6, 11},
              {7, 11},
              {9, 11},
              {0, 10},
              {2, 10},
              {7, 10},
              {8, 10}}},
            {0, {{3, 8}, {3, 9}, {3, 10}, {4, 10}}},
            {1, {{8, 9}, {9, 9}, {9, 8}, {9, 10}}},
            {2, {{0, 8}, {1, 8}, {1, 9}, {2, 9}}},
            {3, {{5, 9}, {6, 9}, {6, 8}, {7, 8}}},
            {4, {{4, 6}, {5, 6}, {6, 6}, {5, 7}}},
            {5, {{0, 4}, {0, 5}, {0, 6}, {0, 7}}},
            {6, {{8, 6}, {9, 6}, {8, 7}, {9, 7}}},
            {4, {{3, 0}, {4, 0}, {5, 0}, {4, 1}}},
        };
        for (size_t n = 0; n < pieces.size(); ++n) {
            const Piece& piece = pieces[n];
            const bool layout = piece.shape == 8;
            const Color tint = layout ? Color(0.5f, 0.5f, 0.5f) : Color::White();
            for (auto& c : piece.cells) {
                sheet.Draw(*GameArt::Cell(piece.shape), ox + c[0] * 40, oy + c[1] * 40, 1, tint);
            }
            if (!layout) DrawOutline(sheet, piece, ox, oy, 1);
        }
        // The falling tee's ghost as the board draws it, the ghost picture at 0.2; beside it a
        // zigzag ghost, one cell of it over a landed piece.
        for (auto& c : std::vector<std::array<int, 2>>{{3, 4}, {4, 4}, {5, 4}, {4, 5}}) {
            sheet.Draw(*GameArt::GhostCell(), ox + c[0] * 40, oy + c[1] * 40, 1, Color(1, 1, 1, 0.2f));
        }
        for (auto& c : std::vector<std::array<int, 2>>{{7, 5}, {8, 5}, {8, 6}, {9, 6}}) {
            sheet.Draw(*GameArt::GhostCell(), ox + c[0] * 40, oy + c[1] * 40, 1, Color(1, 1, 1, 0.2f));
        }
        // A landing highlight over a piece (0.6).
        for (auto& c : std::vector<std::array<int, 2>>{{1, 1}, {1, 2}, {1, 3}, {0, 3}}) {
            sheet.Draw(*GameArt::Cell(7), ox + c[0] * 40, oy + c[1] * 40, 1, Color(1, 1, 1, 0.6f));
        }
    }
    {
        // The background tile, three by three, to show the seams; the frames on top of it.
        const int bx = 460, by = y;
        auto tile = GameArt::BackgroundTile();
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 7; ++i) sheet.Draw(*tile, bx + i * 128, by + j * 128);
        for (int s = 0; s < 3; ++s) {
            sheet.Draw(*GameArt::Panel(s), bx + 16 + s * 90, by + 16);
            sheet.DrawSliced(*GameArt::Panel(s), bx + 300 + s * 200, by + 16, 180, 120);
            sheet.Draw(*GameArt::ButtonFace(s), bx + 16 + s * 100, by + 160);
            sheet.DrawSliced(*GameArt::ButtonFace(s), bx + 320 + s * 190, by + 160, 170, 90);
        }
        // Icons on buttons, as the interface will show them.
        const char* onButtons[] = {"play", "pause", "home", "replay", "settings", "next"};
        for (int i = 0; i < 6; ++i) {
            const int x = bx + 16 + i * 140, yy = by + 300;
            sheet.DrawSliced(*GameArt::ButtonFace(i % 3), x, yy, 120, 100);
            sheet.DrawRegion(*GameArt::Icon(onButtons[i])->texture, 0, 0, 96, 96, x + 28, yy + 14, 64, 64,
                             Color::White());
        }
        sheet.Draw(*GameArt::White(), bx + 860, by + 300, 4);
    }
    y += 12 * 40 + 24 + 24;

    // Row 3: the icons, white on the dark ground, then tinted at a small size on a light panel.
    const char* icons[] = {"left",      "right",    "down",      "rotate", "drop",        "hold", "pause",
                           "play",      "menu",     "home",      "replay", "next",        "back", "sound_on",
                           "sound_off", "music_on", "music_off", "star",   "star_empty",  "lock", "settings",
                           "close",     "check",    "trophy",    "clock",  "no_such_icon"};
    const int iconCount = int(std::size(icons));
    for (int i = 0; i < iconCount; ++i) {
        const int col = i % 13, row = i / 13;
        sheet.Draw(*GameArt::Icon(icons[i]), 16 + col * 104, y + row * 104);
    }
    y += 2 * 104 + 8;
    sheet.DrawSliced(*GameArt::Panel(1), 16, y, 13 * 56 + 24, 2 * 56 + 24);
    for (int i = 0; i < iconCount; ++i) {
        const int col = i % 13, row = i / 13;
        sheet.DrawRegion(*GameArt::Icon(icons[i])->texture, 0, 0, 96, 96, 28 + col * 56, y + 12 + row * 56,
                         48, 48, Color::Hex(0x2A3566));
    }
    y += 2 * 56 + 24 + 16;

    // Row 4: the difficulty badges, 0 to 20, at natural size and half size.
    for (int d = 0; d < GameArt::NUM_DIFFICULTY_BADGES; ++d) {
        const int col = d % 11, row = d / 11;
        sheet.Draw(*GameArt::DifficultyBadge(d), 16 + col * 124, y + row * 132);
        sheet.DrawRegion(*GameArt::DifficultyBadge(d)->texture, 0, 0, 128, 128, 16 + d * 64, y + 2 * 132, 56,
                         56, Color::White());
    }

    if (crop) {
        const int cx = std::atoi(argv[3]), cy = std::atoi(argv[4]);
        const int cw = std::clamp(std::atoi(argv[5]), 1, W), ch = std::clamp(std::atoi(argv[6]), 1, H);
        const int scale = std::clamp(std::atoi(argv[7]), 1, 16);
        Sheet zoomed(cw * scale, ch * scale, Color::Black());
        for (int j = 0; j < ch * scale; ++j) {
            for (int i = 0; i < cw * scale; ++i) {
                const int sx = cx + i / scale, sy = cy + j / scale;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                const float* p = &sheet.px[(size_t(sy) * size_t(W) + size_t(sx)) * 3];
                zoomed.Blend(i, j, Color(p[0], p[1], p[2]));
            }
        }
        sheet = std::move(zoomed);
    }
    if (!WritePng(argv[1], sheet.width, sheet.height, sheet.Bytes())) {
        std::fprintf(stderr, "art_sheet: could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", argv[1], sheet.width, sheet.height);
    return 0;
}
