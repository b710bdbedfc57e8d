#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// The parts of a picture to draw again, gathered as rectangles and handed back as a few larger
// ones. The picture is split into square tiles; a tile that any added rectangle touches is
// damaged whole, and damaged tiles are joined into runs along rows and then down columns. So
// however many small changes a frame brings (a piece's cells, their outlines, a timer's digits),
// the redraw and the window update see a handful of rectangles that never overlap.
class DamageRegion {
public:
    static constexpr int TILE = 16;

    // Forgets every rectangle and sets the size of the picture they lie in.
    void Reset(int width, int height);
    // Marks the tiles under `r` (clipped to the picture) damaged.
    void Add(const SDL_Rect& r);
    bool Empty() const { return damagedTiles == 0; }
    // Pixels under damaged tiles (inside the picture).
    int64_t Area() const;
    // The damaged tiles as rectangles in picture pixels, clipped to the picture, none overlapping.
    std::vector<SDL_Rect> Rects() const;

private:
    int width = 0, height = 0, columns = 0, rows = 0;
    int damagedTiles = 0;
    std::vector<uint8_t> tiles;
};
