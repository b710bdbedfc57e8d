#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/DrawList.h"

class FontLibrary;

// Plays the engine's draw list into an SDL renderer: pictures (uploaded once per texture version),
// fills, texts (rendered once per text and size, then tinted), outlines and nested clip regions.
class DrawListPlayer {
public:
    // `fonts` may be null or closed: texts are then left out.
    DrawListPlayer(SDL_Renderer* renderer, FontLibrary* fonts);
    ~DrawListPlayer();
    DrawListPlayer(const DrawListPlayer&) = delete;
    DrawListPlayer& operator=(const DrawListPlayer&) = delete;

    // Clears the target to `background`, then draws every command of the list in order.
    void Play(const DrawList& list, Color background = Color::Black());
    // Drops every uploaded picture and text.
    void Forget();

    int CachedPictures() const { return int(pictures.size()); }
    int CachedScaledPictures() const { return int(scaled.size()); }
    int CachedTexts() const { return int(texts.size()); }
    // Pictures built so far: uploads of new textures or versions, and parts scaled to a new size.
    int Uploads() const { return uploads; }

private:
    struct Picture {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        uint64_t lastUsed = 0;
    };
    struct TextPicture {
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        int width = 0, height = 0;
        int outlineWidth = 0, outlineHeight = 0, outlinePixels = 0;
        bool outlineTried = false;
        uint64_t lastUsed = 0;
    };
    // A part of a picture scaled once to the size it is drawn at.
    struct Scaled {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    // Texture id, version, source x, y, w, h, drawn w, h.
    using ScaledKey = std::tuple<uint32_t, uint32_t, int, int, int, int, int, int>;
    // Text, pixel size, bold, wrap width (0 for none), horizontal alignment.
    using TextKey = std::tuple<std::string, int, bool, int, int>;

    void DrawSprite(const DrawCommand& c);
    void DrawFill(const DrawCommand& c);
    void DrawText(const DrawCommand& c);
    void PushClip(const Rect& r);
    void PopClip();
    void ApplyClip();
    SDL_Texture* PictureFor(const Texture& texture);
    SDL_Texture* ScaledFor(const Texture& texture, const SDL_Rect& source, int width, int height);
    SDL_Texture* RenderText(const TextKey& key, int outline, int& width, int& height);
    void Evict();

    SDL_Renderer* renderer;
    FontLibrary* fonts;
    std::map<uint32_t, Picture> pictures;
    std::map<ScaledKey, Scaled> scaled;
    std::map<TextKey, TextPicture> texts;
    std::vector<SDL_Rect> clips;
    uint64_t playCount = 0;
    int uploads = 0;
};
