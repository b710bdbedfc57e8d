#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

// A picture in memory, RGBA8, row 0 at the top. Pictures are drawn by the game's own code at
// start-up; backends upload them on first use and again when `version` changes.
class Texture {
public:
    Texture(std::string name, int width, int height);
    const std::string& Name() const { return name; }
    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t Id() const { return id; }
    uint32_t Version() const { return version; }
    // Pixels as 0xAABBGGRR words in memory order R, G, B, A.
    std::vector<uint8_t>& Pixels() { return pixels; }
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Marks the pixels changed so backends upload them again.
    void Touch() { ++version; }

private:
    std::string name;
    int width, height;
    uint32_t id;
    uint32_t version = 1;
    std::vector<uint8_t> pixels;
};

// A part of a texture drawn as one picture. `border` (left, bottom, right, top, in texture pixels)
// marks the frame kept unscaled when the picture is drawn sliced.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;  // in texture pixels, y from the top
    float border[4] = {0, 0, 0, 0};
    float pixelsPerUnit = 100;

    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, std::string name = "");
};
