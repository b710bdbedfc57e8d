#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/DrawList.h"
#include "platform/DamageRegion.h"

class FontLibrary;

// Plays the engine's draw list into an SDL renderer: pictures (uploaded once per texture version),
// fills, texts (rendered once per text and size, then tinted), outlines and nested clip regions.
//
// A target that keeps its pixels between frames (a software surface, the window's own surface)
// is drawn again only where the new list differs from the one played before: the two lists are
// aligned command by command, and the screen areas of the commands that came, went or changed are
// cleared and replayed with every command that reaches them, in order. What is on the target
// afterwards is exactly what a full replay would leave there.
class DrawListPlayer {
public:
    enum class Target { KeepsPixels, Forgets };

    // `fonts` may be null or closed: texts are then left out. A target that `Forgets` (a GPU back
    // buffer swapped on every present) is drawn whole every time. `surface`, when given, is the
    // surface a software renderer draws into: tinted and faded pictures and texts are then blended
    // into it by the player itself, with the very sums SDL's own blitters use for them (SDL's
    // general blitter for tints works out every pixel's channels one by one, through tests of the
    // blend kind on every pixel: over half of drawing a whole screen).
    DrawListPlayer(SDL_Renderer* renderer, FontLibrary* fonts, Target target = Target::KeepsPixels,
                   SDL_Surface* surface = nullptr);
    ~DrawListPlayer();
    DrawListPlayer(const DrawListPlayer&) = delete;
    DrawListPlayer& operator=(const DrawListPlayer&) = delete;

    // Leaves the target as if cleared to `background` and drawn with every command of the list
    // in order, drawing only what changed since the last call where it can.
    void Play(const DrawList& list, Color background = Color::Black());
    // Makes the next Play draw the whole target: its pixels were lost, uncovered or drawn by others.
    void RedrawAll() { shownValid = false; }
    // Drops every uploaded picture and text (and with them the memory of what the target shows).
    void Forget();
    // Lets the painted pictures the player read go (see LetGo in Texture), but those `list` draws:
    // for another scene, whose first frame is about to be drawn.
    void LetPicturesGoBut(const DrawList& list);

    // What the last Play drew: the whole target, or these rectangles of it (none when nothing
    // changed). A window shows the frame by updating just these.
    bool DrewAll() const { return drewAll; }
    const std::vector<SDL_Rect>& Drawn() const { return drawn; }

    // What playing `list` on a target of `width` x `height` will need, made without any renderer
    // (on another thread, before the window is there): the parts of pictures scaled to the size
    // they are drawn at and the texts' letters. Handed to a player, its next Play takes them from
    // there instead of making them; what that Play does not use is let go of.
    struct Ahead;
    // Made in two halves, which may run on threads of their own beside each other, each filling
    // its own share of `made`: the texts' letters (by `fonts`), and the parts (which need their
    // pictures prepared).
    static void MakeTextsAhead(const DrawList& list, FontLibrary* fonts, int width, int height, Ahead& made);
    static void MakePartsAhead(const DrawList& list, int width, int height, Ahead& made);
    void TakeAhead(std::unique_ptr<Ahead> made);
    // Makes (or finds kept) the letters of `text` unwrapped, as a text command with this size,
    // weight, alignment and (when `outlined`) outline draws them, so that they are kept.
    static void KeepText(FontLibrary* fonts, const std::string& text, int fontSize, bool bold, int align, bool outlined);
    // The same for the text command `c` as it stands (wrapped at its width when it wraps).
    static void KeepText(FontLibrary* fonts, const DrawCommand& c);

    int CachedPictures() const { return int(pictures.size()); }
    int CachedScaledPictures() const { return int(scaled.size()); }
    int64_t CachedScaledBytes() const { return scaledBytes; }
    size_t CachedTintedBytes() const { return tintedBytes; }
    int CachedTexts() const { return int(texts.size()); }
    // Pictures built so far: uploads of new textures or versions, and parts scaled to a new size.
    int Uploads() const { return uploads; }

private:
    // A texture's pixels, where the player can read them (a software renderer's texture): the
    // first row, the row length in pixels (0: every row is the first, which is all the texture
    // holds), and whether the channels are in RGBA byte order.
    struct Pixels {
        const Uint32* first = nullptr;
        int pitch = 0;
        bool rgba = false;
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        Pixels pixels;
        uint32_t version = 0;
        bool opaque = false;
        uint64_t lastUsed = 0;
    };
    struct Scaled;
    // A drawing command of a list as it lands on the target: its clip (the target itself when
    // none), the pixels it may touch inside that clip, and what it draws them with.
    struct Step {
        int command = 0;
        SDL_Rect clip{}, bounds{};
        SDL_Texture* texture = nullptr;  // a sprite's picture or part, a text's letters
        SDL_Texture* outline = nullptr;  // a text's outline
        Pixels pixels, outlinePixels;    // theirs, where readable
        SDL_Rect source{}, dest{}, outlineDest{};
        bool wholeTexture = false;  // the texture is the part itself, drawn at its own size
        bool opaque = false;        // every pixel of what is copied covers what lies below
        bool stretched = false;     // scaled while drawn: a clip may shift its pixels
        SDL_Rect cover{};           // what it overwrites with opaque pixels, whatever lies below
        uint64_t* lastUsed = nullptr;  // the play count of the kept picture, part or text it draws
        Scaled* part = nullptr;        // the kept part it draws, when it draws one
    };
    struct TextPicture {
        SDL_Texture* fill = nullptr;
        SDL_Texture* outline = nullptr;
        Pixels fillPixels, outlineData;
        int width = 0, height = 0;
        int outlineWidth = 0, outlineHeight = 0, outlinePixels = 0;
        bool outlineTried = false;
        uint64_t firstUsed = 0, lastUsed = 0;
    };
    // A part of a picture scaled once to the size it is drawn at.
    struct Scaled {
        SDL_Texture* texture = nullptr;
        Pixels pixels;
        bool opaque = false;
        int64_t bytes = 0;
        uint64_t firstUsed = 0, lastUsed = 0;
        // The part with a tint it is drawn with again and again (the grey cells of a level's
        // stack) worked in once, in OPAQUE_FORMAT's order, so that drawing it is a copy of rows
        // (or a blend with nothing to tint); made when a frame draws it with the tint an earlier
        // frame did (`tintSince`: the first play with this tint).
        Uint32 tint = 0;
        uint64_t tintSince = 0;
        std::vector<Uint32> tinted;
    };
    // Texture id, version, source x, y, w, h, drawn w, h.
    using ScaledKey = std::tuple<uint32_t, uint32_t, int, int, int, int, int, int>;
    // Text, pixel size, bold, wrap width (0 for none), horizontal alignment.
    using TextKey = std::tuple<std::string, int, bool, int, int>;

    void Place(const DrawList& list);
    bool PlaceSprite(const DrawCommand& c, Step& step);
    bool PlaceFill(const DrawCommand& c, Step& step);
    bool PlaceText(const DrawCommand& c, Step& step);
    bool FindDamage(const DrawList& list);
    void Draw(const DrawCommand& c, const Step& step);
    // The last step that covers all of `area` with opaque pixels: nothing drawn before it there
    // (the clear included) can be seen. -1 when there is none.
    int LastCover(const SDL_Rect& area) const;
    void SetClip(const SDL_Rect& r);
    Picture* PictureFor(const Texture& texture);
    Scaled* ScaledFor(const Texture& texture, const SDL_Rect& source, int width, int height);
    SDL_Texture* RenderText(const TextKey& key, int outline, int& width, int& height, Pixels& pixels);
    // Pixels in rows of `width` x 4 bytes, and whether every one of them is opaque. `alike`: every
    // row is the same, and `bytes` holds the first only.
    struct Rows {
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;
        bool opaque = false;
        bool alike = false;
    };
    // A picture as its texture holds it: opaque ones in OPAQUE_FORMAT's order (`converted`), the
    // others as they are; for the version of the picture it was made of.
    struct Converted {
        uint32_t version = 0;
        bool opaque = false;
        std::vector<uint8_t> converted;
    };
    static void Convert(const Texture& texture, Converted& into);
    // A text's letters (white, in OPAQUE_FORMAT's order), from the first frame's cache or drawn.
    static bool TextRows(FontLibrary* fonts, const TextKey& key, int outline, Rows& rows);
    // A part of `texture` scaled to `width` x `height` into `into` (RGBA rows); false when SDL cannot.
    static bool ScaleRows(const Texture& texture, const SDL_Rect& source, int width, int height, uint8_t* into);
    // An opaque part whose rows are all alike (the middle of a frame stretched up and down), scaled
    // to `width` x `height` as the one row it keeps (`alike`); false, `into` untouched, for any
    // other part.
    static bool ScaleAlikeRow(const Texture& texture, const SDL_Rect& source, int width, int height, Rows& into);

public:
    struct Ahead {
        std::map<ScaledKey, Rows> scaled;
        std::map<uint32_t, Converted> pictures;  // by texture id
        std::map<std::pair<TextKey, int>, Rows> texts;  // by text and outline thickness (0: the letters)
    };

private:
    // A texture of `format` holding `data`'s pixels (of `dataFormat`, `format` when unknown;
    // converted to `format`), whose pixels the player can read when the renderer is a software one.
    SDL_Texture* MakeTexture(Uint32 format, const void* data, int pitch, int width, int height, Pixels& pixels,
                             Uint32 dataFormat = SDL_PIXELFORMAT_UNKNOWN);
    // Blends or copies a tinted texture's `source` rectangle at `at` (its own size) into the
    // surface, inside the clip; false when SDL's own renderer is to draw it instead.
    bool Blit(const Pixels& pixels, const SDL_Rect& source, const SDL_Rect& at, Color tint, bool blend,
              bool tinted = false);
    // Blends the untinted RGBA pixels from (`sx`, `sy`) into `area` of the surface.
    void BlendRgba(const Pixels& pixels, int sx, int sy, const SDL_Rect& area);
    // The part's pixels with `tint` worked in (`tinted` for Blit), when they are kept or worth keeping.
    bool TintedPart(Scaled& part, Color tint, int width, int height, Pixels& pixels);
    // Fills `dest` into the surface inside the clip, rounded and blended with the very sums of
    // SDL's software renderer; false when that renderer is to fill it instead.
    bool FillInto(const Rect& dest, Color color);
    void Evict();
    // Painted pictures whose pixels the player read (to scale a part or upload the picture), and
    // the frame it last did: the pixels of one not read for a while are let go, and made again
    // if a part at a new size is ever needed, so a picture is not held twice (painted, and scaled
    // to the screen) through a whole scene.
    struct PictureRead {
        std::weak_ptr<const Texture> texture;
        uint64_t last = 0;
    };
    std::map<uint32_t, PictureRead> picturesRead;
    void NoteRead(const DrawList& list, const Texture* texture);
    void LetPicturesGo();

    SDL_Renderer* renderer;
    FontLibrary* fonts;
    Target target;
    SDL_Surface* surface;
    // Textures are made readable (streaming textures of a software renderer).
    bool readable = false;
    std::map<uint32_t, Picture> pictures;
    std::map<ScaledKey, Scaled> scaled;
    int64_t scaledBytes = 0;
    // What the parts' tinted copies hold, in bytes.
    size_t tintedBytes = 0;
    // The part the last sprite of the list being placed was drawn with (none between placings).
    ScaledKey lastScaledKey;
    Scaled* lastScaled = nullptr;
    std::map<TextKey, TextPicture> texts;
    std::unique_ptr<Ahead> ahead;
    uint64_t playCount = 0;
    int uploads = 0;

    // What the target shows: the last list played (holding its textures), where its commands
    // landed, and the size and background it was played at.
    DrawList shown;
    std::vector<Step> shownSteps, steps;
    // The steps that cover something with opaque pixels, in order.
    std::vector<int> covers;
    // For each command of the list on the target, the step it was placed as (-1: none).
    std::vector<int> shownStepOf;
    bool shownValid = false;
    int shownWidth = 0, shownHeight = 0;
    Color shownBackground;
    SDL_Rect full{}, clip{};
    DamageRegion damage;
    bool drewAll = false;
    std::vector<SDL_Rect> drawn;
    // Rows a part is scaled into before it is written into its texture; let go of after a frame
    // that needed a large one.
    std::vector<uint8_t> scratch;
    // Scratch space of the list alignment, kept between frames.
    std::vector<int> trace;
    std::vector<uint8_t> keptShown, keptNext;
};
