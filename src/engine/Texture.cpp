#include "engine/Texture.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint32_t> nextId{1};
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
    std::call_once(made, [this] {
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
        maker(rgba.data());
        pixels = std::move(rgba);
        maker = nullptr;  // whatever it held is not needed again
        ready.store(true, std::memory_order_release);
    });
}

std::vector<uint8_t>& Texture::Pixels() {
    Prepare();
    return pixels;
}

const std::vector<uint8_t>& Texture::Pixels() const {
    Prepare();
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
    const uint8_t* p = &Pixels()[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = name.empty() ? texture->Name() : std::move(name);
    s->rect = {0, 0, float(texture->Width()), float(texture->Height())};
    s->texture = std::move(texture);
    return s;
}
