/*
 * Holds a picture's pixels either as RGBA or, when its colours allow, as alpha bytes alone with
 * one colour for ink and one for clear pixels. A texture with a maker gets its pixels on first use
 * through Prepare, and LetGo can drop them until they are needed again. The readers call Prepare
 * first and deal with both forms; asking for Pixels turns the compact form back into RGBA.
 * `making` guards the making and dropping, and `ready` tells other threads when the pixels can be
 * read.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace {
std::atomic<uint32_t> nextId{1};
// Rounds to the nearest step after clamping: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Texture::Texture(std::string n, int w, int h)
    : name(std::move(n)), width(w), height(h), id(nextId++), pixels(size_t(w) * size_t(h) * 4, 0) {}

Texture::Texture(std::string n, int w, int h, Maker m)
    : name(std::move(n)), width(w), height(h), id(nextId++), maker(std::move(m)) {
    if (maker)
        ready.store(false, std::memory_order_relaxed);
    else
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
}

void Texture::Prepare() const {
    if (ready.load(std::memory_order_acquire)) return;
    std::lock_guard lock(making);
    // Another thread may have made the pixels while this one waited for the lock.
    if (ready.load(std::memory_order_relaxed)) return;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    // The maker is kept: the pixels may be let go and made again.
    maker(rgba.data());
    pixels = std::move(rgba);
    oneColour = false;
    KeepSmall();
    letGo.store(false, std::memory_order_relaxed);
    // Set last, so that a thread seeing it true without the lock also sees the finished pixels.
    ready.store(true, std::memory_order_release);
}

bool Texture::LetGo() const {
    if (!ready.load(std::memory_order_acquire)) return false;
    std::lock_guard lock(making);
    // Only pixels that can be made again may go: there must be a maker, and no one may have asked
    // for them for writing.
    if (!maker || written || !ready.load(std::memory_order_relaxed)) return false;
    ready.store(false, std::memory_order_release);
    letGo.store(true, std::memory_order_release);
    std::vector<uint8_t>().swap(pixels);
    oneColour = false;
    return true;
}

// Alpha is not compared, so white at alpha 40 and white at 255 are one colour. Clear pixels are
// compared among themselves, so no hidden colour is lost. A 100 by 50 picture shrinks from 20000
// bytes to 5000; with a second colour it stays RGBA.
void Texture::KeepSmall() const {
    const size_t count = size_t(width) * size_t(height);
    if (count == 0 || pixels.size() != count * 4) return;
    const uint8_t* p = pixels.data();
    // The first pixel that shows anything and the first clear one give the two colours.
    const uint8_t* firstInk = nullptr;
    const uint8_t* firstClear = nullptr;
    for (size_t i = 0; i < count; ++i, p += 4) {
        const uint8_t*& first = p[3] ? firstInk : firstClear;
        if (!first)
            first = p;
        else if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2])
            return;
    }
    std::vector<uint8_t> alpha(count);
    for (size_t i = 0; i < count; ++i) alpha[i] = pixels[i * 4 + 3];
    for (int c = 0; c < 3; ++c) {
        ink[c] = firstInk ? firstInk[c] : 0;
        clear[c] = firstClear ? firstClear[c] : 0;
    }
    pixels = std::move(alpha);
    oneColour = true;
}

void Texture::Spread(uint8_t* rgba) const {
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        const uint8_t a = pixels[i];
        const uint8_t* c = a ? ink : clear;
        rgba[0] = c[0];
        rgba[1] = c[1];
        rgba[2] = c[2];
        rgba[3] = a;
    }
}

bool Texture::KeptInOneColour() const {
    Prepare();
    return oneColour;
}

bool Texture::HasPixels() const {
    // Pixels let go are made again when read, not when asked about.
    if (letGo.load(std::memory_order_acquire) && !ready.load(std::memory_order_acquire)) return width > 0 && height > 0;
    Prepare();
    const size_t count = size_t(width) * size_t(height);
    return count > 0 && pixels.size() >= (oneColour ? count : count * 4);
}

// The pointer leads into the texture's own pixels or into `scratch`, so it lasts only as long as
// neither changes. It is null when RGBA pixels are missing.
const uint8_t* Texture::Rgba(std::vector<uint8_t>& scratch) const {
    Prepare();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (!oneColour) return pixels.size() >= bytes && bytes > 0 ? pixels.data() : nullptr;
    scratch.resize(bytes);
    Spread(scratch.data());
    return scratch.data();
}

std::vector<uint8_t>& Texture::Pixels() {
    // The const overload makes the pixels and spreads them to RGBA, so the caller can write four
    // bytes a pixel.
    auto& rgba = const_cast<std::vector<uint8_t>&>(std::as_const(*this).Pixels());
    std::lock_guard lock(making);
    written = true;  // what is written here is kept: a maker would not make it again
    return rgba;
}

const std::vector<uint8_t>& Texture::Pixels() const {
    Prepare();
    if (oneColour) {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        Spread(rgba.data());
        pixels = std::move(rgba);
        oneColour = false;
    }
    return pixels;
}

void Texture::Store(uint8_t* p, Color c) {
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Store(&Pixels()[(size_t(y) * size_t(width) + size_t(x)) * 4], c);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // In this form the index counts pixels, not groups of four bytes, and the colour depends on
    // whether alpha is zero.
    if (KeptInOneColour()) {
        const uint8_t a = pixels[size_t(y) * size_t(width) + size_t(x)];
        const uint8_t* c = a ? ink : clear;
        return {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, a / 255.f};
    }
    const uint8_t* p = &Pixels()[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

// `texture` must not be null. It is moved only at the end, since its name and size are read
// before.
std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = name.empty() ? texture->Name() : std::move(name);
    s->rect = {0, 0, float(texture->Width()), float(texture->Height())};
    s->texture = std::move(texture);
    return s;
}
