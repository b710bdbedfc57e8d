#include "platform/DrawListPlayer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/FontLibrary.h"

namespace {

// Past these counts, entries not used by the latest frame are dropped, oldest first.
constexpr size_t MAX_PICTURES = 256;
constexpr size_t MAX_SCALED = 768;
// Parts drawn larger than this many pixels are scaled on every draw instead of kept.
constexpr int MAX_SCALED_PIXELS = 1024 * 1024;
constexpr size_t MAX_TEXTS = 384;

Uint8 Byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

SDL_FRect ToF(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// Whole-pixel rectangle covering the same area as `r` (edges rounded, so neighbours meet exactly).
SDL_Rect ToPixels(const Rect& r) {
    int x0 = int(std::lround(r.x)), y0 = int(std::lround(r.y));
    int x1 = int(std::lround(r.x + r.w)), y1 = int(std::lround(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Tint(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

// Outline thickness for a font size: thin but visible at every size.
int OutlinePixels(int fontSize) {
    return std::max(1, int(std::lround(fontSize / 14.0)));
}

}  // namespace

DrawListPlayer::DrawListPlayer(SDL_Renderer* renderer_, FontLibrary* fonts_)
    : renderer(renderer_), fonts(fonts_) {}

DrawListPlayer::~DrawListPlayer() {
    Forget();
}

void DrawListPlayer::Forget() {
    for (auto& [id, p] : pictures) SDL_DestroyTexture(p.texture);
    pictures.clear();
    for (auto& [key, p] : scaled) SDL_DestroyTexture(p.texture);
    scaled.clear();
    for (auto& [key, t] : texts) {
        if (t.fill) SDL_DestroyTexture(t.fill);
        if (t.outline) SDL_DestroyTexture(t.outline);
    }
    texts.clear();
}

void DrawListPlayer::Play(const DrawList& list, Color background) {
    ++playCount;
    clips.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Byte(background.r), Byte(background.g), Byte(background.b), 255);
    SDL_RenderClear(renderer);
    for (const DrawCommand& c : list.commands) {
        switch (c.kind) {
            case DrawCommand::Kind::Sprite:
                DrawSprite(c);
                break;
            case DrawCommand::Kind::Fill:
                DrawFill(c);
                break;
            case DrawCommand::Kind::Text:
                DrawText(c);
                break;
            case DrawCommand::Kind::PushClip:
                PushClip(c.dest);
                break;
            case DrawCommand::Kind::PopClip:
                PopClip();
                break;
        }
    }
    // A list with more pushes than pops must not leave its clip on the next frame's clear.
    clips.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
    Evict();
}

void DrawListPlayer::DrawFill(const DrawCommand& c) {
    SDL_SetRenderDrawBlendMode(renderer, c.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), Byte(c.color.a));
    SDL_FRect r = ToF(c.dest);
    SDL_RenderFillRectF(renderer, &r);
}

SDL_Texture* DrawListPlayer::PictureFor(const Texture& texture) {
    Picture& p = pictures[texture.Id()];
    p.lastUsed = playCount;
    if (p.texture && p.version == texture.Version()) return p.texture;
    if (texture.Width() <= 0 || texture.Height() <= 0 ||
        texture.Pixels().size() < size_t(texture.Width()) * size_t(texture.Height()) * 4)
        return nullptr;
    if (!p.texture) {
        p.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      texture.Width(), texture.Height());
        if (!p.texture) return nullptr;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(p.texture, nullptr, texture.Pixels().data(), texture.Width() * 4);
    p.version = texture.Version();
    ++uploads;
    return p.texture;
}

SDL_Texture* DrawListPlayer::ScaledFor(const Texture& texture, const SDL_Rect& source, int width,
                                       int height) {
    ScaledKey key{texture.Id(), texture.Version(), source.x, source.y, source.w, source.h, width, height};
    Scaled& entry = scaled[key];
    entry.lastUsed = playCount;
    if (entry.texture) return entry.texture;
    // The picture's own pixels, read in place.
    SDL_Surface* whole =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture.Pixels().data()), texture.Width(),
                                           texture.Height(), 32, texture.Width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (whole && part) {
        SDL_Rect from = source;
        if (SDL_SoftStretchLinear(whole, &from, part, nullptr) == 0) {
            entry.texture = SDL_CreateTextureFromSurface(renderer, part);
            if (entry.texture) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                ++uploads;
            }
        }
    }
    SDL_FreeSurface(part);
    SDL_FreeSurface(whole);
    SDL_Texture* made = entry.texture;
    if (!made) scaled.erase(key);
    return made;
}

void DrawListPlayer::DrawSprite(const DrawCommand& c) {
    if (!c.texture) return;
    const Texture& texture = *c.texture;
    if (texture.Pixels().size() < size_t(texture.Width()) * size_t(texture.Height()) * 4) return;
    SDL_Rect src = ToPixels(c.source);
    SDL_Rect dst = ToPixels(c.dest);
    SDL_Rect bounds{0, 0, texture.Width(), texture.Height()};
    if (!SDL_IntersectRect(&src, &bounds, &src) || dst.w <= 0 || dst.h <= 0) return;
    // The software renderer scales and blends in one slow step; a part scaled once to the size
    // it is drawn at and then only blended costs a fraction of that on every later frame.
    bool sameSize = src.w == dst.w && src.h == dst.h;
    if (!sameSize && dst.w * dst.h <= MAX_SCALED_PIXELS) {
        if (SDL_Texture* part = ScaledFor(texture, src, dst.w, dst.h)) {
            Tint(part, c.color);
            SDL_RenderCopy(renderer, part, nullptr, &dst);
            return;
        }
    }
    SDL_Texture* t = PictureFor(texture);
    if (!t) return;
    Tint(t, c.color);
    SDL_RenderCopy(renderer, t, &src, &dst);
}

SDL_Texture* DrawListPlayer::RenderText(const TextKey& key, int outline, int& width, int& height) {
    const auto& [text, size, bold, wrapWidth, hAlign] = key;
    TTF_Font* face = fonts->Face(size, bold, outline);
    if (!face) return nullptr;
    TTF_SetFontWrappedAlign(face, hAlign == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
    // White letters, tinted when drawn, so one picture serves every colour and fade.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(face, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    Uint32(std::max(0, wrapWidth)));
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void DrawListPlayer::DrawText(const DrawCommand& c) {
    if (!fonts || !fonts->IsOpen()) return;
    int hAlign = c.align % 3, vAlign = c.align / 3;
    int wrapWidth = c.wrap ? std::max(1, int(std::lround(c.dest.w))) : 0;
    TextKey key{c.text, c.fontSize, c.bold, wrapWidth, hAlign};
    TextPicture& t = texts[key];
    t.lastUsed = playCount;
    if (!t.fill) t.fill = RenderText(key, 0, t.width, t.height);
    if (!t.fill) return;
    bool outlined = c.outline.a > 0;
    if (outlined && !t.outlineTried) {
        t.outlineTried = true;
        t.outlinePixels = OutlinePixels(c.fontSize);
        t.outline = RenderText(key, t.outlinePixels, t.outlineWidth, t.outlineHeight);
    }
    // Text is placed on whole pixels so letters stay crisp.
    float x = hAlign == 0   ? c.dest.x
              : hAlign == 1 ? c.dest.x + (c.dest.w - float(t.width)) / 2
                            : c.dest.x + c.dest.w - float(t.width);
    float y = vAlign == 0   ? c.dest.y
              : vAlign == 1 ? c.dest.y + (c.dest.h - float(t.height)) / 2
                            : c.dest.y + c.dest.h - float(t.height);
    int ix = int(std::lround(x)), iy = int(std::lround(y));
    if (outlined && t.outline) {
        Tint(t.outline, c.outline);
        SDL_Rect o{ix - t.outlinePixels, iy - t.outlinePixels, t.outlineWidth, t.outlineHeight};
        SDL_RenderCopy(renderer, t.outline, nullptr, &o);
    }
    Tint(t.fill, c.color);
    SDL_Rect d{ix, iy, t.width, t.height};
    SDL_RenderCopy(renderer, t.fill, nullptr, &d);
}

void DrawListPlayer::PushClip(const Rect& r) {
    SDL_Rect next = ToPixels(r);
    if (!clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clips.back(), &next, &both)) both = {next.x, next.y, 0, 0};
        next = both;
    }
    clips.push_back(next);
    ApplyClip();
}

void DrawListPlayer::PopClip() {
    if (!clips.empty()) clips.pop_back();
    ApplyClip();
}

void DrawListPlayer::ApplyClip() {
    if (clips.empty()) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_Rect r = clips.back();
    if (r.w <= 0 || r.h <= 0) {
        // An empty region hides everything. A zero-sized rectangle is not read alike by every
        // SDL version, so clip to a pixel off the target instead.
        r = {-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer, &r);
}

void DrawListPlayer::Evict() {
    auto trim = [this](auto& cache, size_t limit, auto destroy) {
        if (cache.size() <= limit) return;
        std::vector<std::pair<uint64_t, typename std::decay_t<decltype(cache)>::iterator>> old;
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.lastUsed < playCount) old.push_back({it->second.lastUsed, it});
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [used, it] : old) {
            if (cache.size() <= limit) break;
            destroy(it->second);
            cache.erase(it);
        }
    };
    trim(pictures, MAX_PICTURES, [](Picture& p) { SDL_DestroyTexture(p.texture); });
    trim(scaled, MAX_SCALED, [](Scaled& p) { SDL_DestroyTexture(p.texture); });
    trim(texts, MAX_TEXTS, [](TextPicture& t) {
        if (t.fill) SDL_DestroyTexture(t.fill);
        if (t.outline) SDL_DestroyTexture(t.outline);
    });
}
