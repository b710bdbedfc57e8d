#include "platform/DamageRegion.h"

#include <algorithm>

void DamageRegion::Reset(int width_, int height_) {
    width = std::max(0, width_);
    height = std::max(0, height_);
    columns = (width + TILE - 1) / TILE;
    rows = (height + TILE - 1) / TILE;
    tiles.assign(size_t(columns) * size_t(rows), 0);
    damagedTiles = 0;
}

void DamageRegion::Add(const SDL_Rect& r) {
    int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    // Far corners computed in 64 bits: a rectangle may come from any float the scene holds.
    int x1 = int(std::min<int64_t>(width, int64_t(r.x) + std::max(0, r.w)));
    int y1 = int(std::min<int64_t>(height, int64_t(r.y) + std::max(0, r.h)));
    if (x0 >= x1 || y0 >= y1) return;
    for (int ty = y0 / TILE; ty <= (y1 - 1) / TILE; ++ty)
        for (int tx = x0 / TILE; tx <= (x1 - 1) / TILE; ++tx) {
            uint8_t& t = tiles[size_t(ty) * size_t(columns) + size_t(tx)];
            if (!t) ++damagedTiles;
            t = 1;
        }
}

int64_t DamageRegion::Area() const {
    int64_t area = 0;
    for (const SDL_Rect& r : Rects()) area += int64_t(r.w) * r.h;
    return area;
}

std::vector<SDL_Rect> DamageRegion::Rects() const {
    std::vector<SDL_Rect> done;
    if (damagedTiles == 0) return done;
    // Runs of the row above that may still grow downward, as tile columns [first, last).
    struct Run {
        int first, last, top;
    };
    std::vector<Run> open, next;
    auto close = [&](const Run& run, int bottomRow) {
        int x = run.first * TILE, y = run.top * TILE;
        done.push_back({x, y, std::min(width, run.last * TILE) - x, std::min(height, bottomRow * TILE) - y});
    };
    for (int ty = 0; ty <= rows; ++ty) {
        next.clear();
        if (ty < rows) {
            const uint8_t* row = &tiles[size_t(ty) * size_t(columns)];
            for (int tx = 0; tx < columns;) {
                if (!row[tx]) {
                    ++tx;
                    continue;
                }
                int first = tx;
                while (tx < columns && row[tx]) ++tx;
                next.push_back({first, tx, ty});
            }
        }
        // A run exactly as wide as one of the row above continues it; the others close.
        for (const Run& run : open) {
            auto same = std::find_if(next.begin(), next.end(),
                                     [&](const Run& n) { return n.first == run.first && n.last == run.last; });
            if (same != next.end())
                same->top = run.top;
            else
                close(run, ty);
        }
        std::swap(open, next);
    }
    return done;
}
