#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Math.h"

// A picture in memory, RGBA8, row 0 at the top. Pictures are drawn by the game's own code, most
// of them on first use: such a texture knows its size from the start and makes its pixels the
// first time anything reads or writes them, and can make them again after letting them go (once
// the parts drawn from them are made). Backends upload them on first use and again when
// `version` changes.
class Texture {
public:
    // Writes the pixels of a texture made on first use into `rgba` (width x height x 4 bytes,
    // zeroed), in the layout of Pixels().
    using Maker = std::function<void(uint8_t* rgba)>;

    Texture(std::string name, int width, int height);
    // A texture whose pixels `maker` makes, once, on whichever thread first needs them (the
    // others wait for it).
    Texture(std::string name, int width, int height, Maker maker);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& Name() const { return name; }
    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t Id() const { return id; }
    uint32_t Version() const { return version; }
    // Pixels as 0xAABBGGRR words in memory order R, G, B, A. A picture kept in one colour (see
    // below) is spread out to four bytes a pixel for good by these: the game thread's, for tests and
    // for pictures written after they are made.
    std::vector<uint8_t>& Pixels();
    const std::vector<uint8_t>& Pixels() const;
    // The pixels in the layout of Pixels(), for reading from any thread: where they are kept, or,
    // for a picture kept in one colour, spread into `scratch`. Null when the texture has none of
    // its size.
    const uint8_t* Rgba(std::vector<uint8_t>& scratch) const;
    // Whether a made picture is kept in one colour: every pixel that shows anything has the same
    // red, green and blue, and so has every clear one, so one byte a pixel (its alpha) and the two
    // colours say all of it (an icon: 9 KB instead of 36). Rgba() gives back the same bytes.
    bool KeptInOneColour() const;
    // Whether the texture holds pixels of its size, made now if they are not yet.
    bool HasPixels() const;
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Marks the pixels changed so backends upload them again.
    void Touch() { ++version; }
    // Makes the pixels of a texture made on first use now, if they are not made yet (or were let
    // go); safe from any thread.
    void Prepare() const;
    // Whether the pixels are ready without any more work.
    bool Prepared() const { return ready.load(std::memory_order_acquire); }
    // Lets the pixels go when they can be made again as they were: made by the texture's maker
    // and never handed out for writing. The next read makes them again (the same bytes: a
    // painted picture is painted again); HasPixels() still says yes meanwhile, without making
    // them. Only the thread that draws calls it, between frames, when no other thread reads
    // the pixels. Returns whether they went.
    bool LetGo() const;

    // Stores a colour (straight alpha, clamped) as the four bytes of one pixel.
    static void Store(uint8_t* pixel, Color c);

private:
    std::string name;
    int width, height;
    uint32_t id;
    uint32_t version = 1;
    // What a texture made on first use needs until it is made; the pixels are written only
    // inside the once, and by the game thread after it.
    mutable Maker maker;
    mutable std::mutex making;
    mutable std::atomic<bool> ready{true};
    mutable std::atomic<bool> letGo{false};  // the pixels went and can be made again
    bool written = false;                    // handed out for writing: kept for good
    // Four bytes a pixel, or one (the alpha) when `oneColour`, with `ink` the colour of every pixel
    // whose alpha is not 0 and `clear` that of every other.
    mutable std::vector<uint8_t> pixels;
    mutable bool oneColour = false;
    mutable uint8_t ink[3] = {0, 0, 0}, clear[3] = {0, 0, 0};

    // Keeps freshly made pixels in one colour when they are; called inside the once.
    void KeepSmall() const;
    // Writes the pixels, four bytes each, into `rgba`.
    void Spread(uint8_t* rgba) const;
};

// A part of a texture drawn as one picture. `border` (left, bottom, right, top, in texture pixels)
// marks the frame kept unscaled when the picture is drawn sliced.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;  // in texture pixels, y from the top
    float border[4] = {0, 0, 0, 0};
    float pixelsPerUnit = 100;
    // How round the picture's corners are, in its pixels (0: square, or not known), for what is
    // drawn around it (the focus ring).
    float cornerRadius = 0;

    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, std::string name = "");
};
