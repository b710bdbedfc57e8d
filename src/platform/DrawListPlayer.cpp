#include "platform/DrawListPlayer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/FontLibrary.h"

namespace {

// A wrapped text keeps a mark set off by a space ("the game ?") on the line of the word before it:
// that space becomes a no-break space, which the font draws the same and the wrapping never breaks.
std::string GlueMarks(const std::string& text) {
    static constexpr char MARKS[] = "?!:;";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        bool beforeMark = text[i] == ' ' && i + 1 < text.size() && std::strchr(MARKS, text[i + 1]) &&
                          (i + 2 == text.size() || text[i + 2] == ' ');
        if (beforeMark)
            out.append("\u00A0");
        else
            out.push_back(text[i]);
    }
    return out;
}

// Past these counts, entries not used by the latest frame are dropped, oldest first.
constexpr size_t MAX_PICTURES = 256;
constexpr size_t MAX_SCALED = 768;
// Parts drawn larger than the target (and than this many pixels) are scaled on every draw
// instead of kept.
constexpr int64_t MIN_SCALED_LIMIT = 1024 * 1024;
// Scaled parts not drawn by the latest frame are dropped, oldest first, past this many bytes (or
// twice the target's own, on a larger screen): a panel that grows over a few frames leaves one
// part per size behind.
constexpr int64_t MAX_SCALED_BYTES = 16 * 1024 * 1024;
constexpr size_t MAX_TEXTS = 384;
// Scaled parts and texts not drawn for this many frames are dropped whatever the counts: the sizes
// a panel passed through as it grew, the scores of a game long over. Without this they pile up to
// the limits above over a long game, megabytes of them, each kept until the limit is reached.
constexpr uint64_t MAX_IDLE_PLAYS = 180;
// How often (in frames played) the idle entries are looked for.
constexpr uint64_t IDLE_SWEEP_EVERY = 30;
// Past this many commands come, gone or changed between two frames (a scene switch, the stack
// falling after a cleared row), aligning the lists costs more than it saves: everything between
// the parts alike at both ends of the lists is drawn again.
constexpr int MAX_EDITS = 200;
// Opaque pictures are kept in the window's own channel order, so copying one is a copy of rows;
// pictures with see-through pixels keep the order they are painted in, blended as they always were.
constexpr Uint32 OPAQUE_FORMAT = SDL_PIXELFORMAT_ARGB8888;
// A painted picture of at least this many pixels whose pixels were not read for this many frames
// (two seconds at the usual pace) lets them go: its parts are made, and it is painted again only
// for a part at a new size (the next pop of a dialog, a resize).
constexpr int64_t LET_GO_PIXELS = 64 * 64;
constexpr uint64_t LET_GO_PLAYS = 120;
// Scratch rows for scaling parts are kept between frames up to this size.
constexpr size_t MAX_KEPT_SCRATCH = 256 * 1024;
// Damage over this share of the target is drawn as a whole frame: the same work, in one pass.
constexpr double MAX_DAMAGE_SHARE = 0.75;
// Parts kept with their tint worked in: none over this size, and no more than this in all (the
// level's grey cells at a phone's size are four parts of 4-5 KB; on a 1080-pixel screen 18 KB).
constexpr size_t MAX_TINTED_PART_BYTES = 24 * 1024;
constexpr size_t MAX_TINTED_BYTES = 96 * 1024;

Uint8 Byte(float v) {
    return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// A screen coordinate made safe to turn into whole pixels: whatever a scene holds (a huge or
// broken number) stays far off the target instead of overflowing.
float Finite(float v) {
    return std::isfinite(v) ? std::clamp(v, -1e8f, 1e8f) : 0.f;
}
long Nearest(float v) {
    return std::lround(Finite(v));
}

// Whole-pixel rectangle covering the same area as `r` (edges rounded, so neighbours meet exactly).
SDL_Rect ToPixels(const Rect& r) {
    long x0 = Nearest(r.x), y0 = Nearest(r.y);
    long x1 = Nearest(r.x + r.w), y1 = Nearest(r.y + r.h);
    return {int(x0), int(y0), int(std::max(0L, x1 - x0)), int(std::max(0L, y1 - y0))};
}

bool Meet(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& both) {
    return SDL_IntersectRect(&a, &b, &both) == SDL_TRUE;
}

bool operator==(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The clips a draw list's commands lie in, as they are pushed and popped: nested clips meet, and
// one that meets nothing hides what it holds. Placing a frame and making its parts ahead walk the
// list through the same one, so both reach exactly the same commands.
class ClipStack {
public:
    explicit ClipStack(SDL_Rect whole) : clips{whole} {}
    // Takes a push or a pop of a clip (true); any other command is left to the caller (false).
    bool Take(const DrawCommand& c) {
        if (c.kind == DrawCommand::Kind::PushClip) {
            SDL_Rect both;
            if (!Meet(clips.back(), ToPixels(c.dest), both)) both = {0, 0, 0, 0};
            clips.push_back(both);
            return true;
        }
        if (c.kind == DrawCommand::Kind::PopClip) {
            if (clips.size() > 1) clips.pop_back();
            return true;
        }
        return false;
    }
    const SDL_Rect& Current() const { return clips.back(); }
    bool HidesAll() const { return clips.back().w <= 0 || clips.back().h <= 0; }

private:
    std::vector<SDL_Rect> clips;
};

void Tint(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

// Outline thickness for a font size: thin but visible at every size.
int OutlinePixels(int fontSize) {
    return FontLibrary::OutlineFor(fontSize);
}

// True when every pixel of the RGBA rows is fully opaque.
bool Opaque(const uint8_t* pixels, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x)
            if (p[size_t(x) * 4 + 3] != 255) return false;
    }
    return true;
}

// True when every row of the RGBA rows (`width` pixels each, packed) is the same as the first.
bool SameRows(const uint8_t* pixels, int width, int height) {
    const size_t row = size_t(width) * 4;
    for (int y = 1; y < height; ++y)
        if (std::memcmp(pixels, pixels + size_t(y) * row, row) != 0) return false;
    return true;
}

#ifdef __SSE2__
// floor(x / 255) in each 16-bit lane, for x up to 255 * 255.
inline __m128i Divide255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

// a * b / 255, rounded down as SDL's blitters do it, for every pair of bytes.
struct Products {
    uint8_t v[256][256];
    Products() {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) v[a][b] = uint8_t(a * b / 255);
    }
};
const Products& Times() {
    static const Products products;
    return products;
}

// Aligns two sequences with Myers' greedy algorithm: marks in `keptA` and `keptB` the items of a
// longest common subsequence. When that would leave out more than `maxEdits` items of the two,
// only the runs alike at both ends are kept. `same(i, j)` compares item i of the first with item
// j of the second.
template <class Same>
void Align(int n, int m, const Same& same, int maxEdits, std::vector<int>& trace, std::vector<uint8_t>& keptA,
           std::vector<uint8_t>& keptB) {
    keptA.assign(size_t(n), 0);
    keptB.assign(size_t(m), 0);
    // Most of two neighbouring frames is alike at both ends: take those parts off first.
    int lo = 0;
    while (lo < n && lo < m && same(lo, lo)) {
        keptA[size_t(lo)] = keptB[size_t(lo)] = 1;
        ++lo;
    }
    int hiA = n, hiB = m;
    while (hiA > lo && hiB > lo && same(hiA - 1, hiB - 1)) {
        --hiA;
        --hiB;
        keptA[size_t(hiA)] = keptB[size_t(hiB)] = 1;
    }
    const int N = hiA - lo, M = hiB - lo;
    if (N == 0 || M == 0) return;
    const int limit = std::min(maxEdits, N + M);
    // Row d holds, for each diagonal k = x - y it can reach (k = -d, -d + 2, ..., d), the furthest
    // x reached with d edits; the rows are packed one after the other, row d from d(d + 1) / 2.
    auto at = [&](int d, int k) -> int& { return trace[size_t(d) * size_t(d + 1) / 2 + size_t((k + d) / 2)]; };
    trace.clear();
    for (int d = 0; d <= limit; ++d) {
        trace.resize(size_t(d + 1) * size_t(d + 2) / 2);
        for (int k = -d; k <= d; k += 2) {
            int x = d == 0                                                       ? 0
                    : (k == -d || (k != d && at(d - 1, k - 1) < at(d - 1, k + 1))) ? at(d - 1, k + 1)
                                                                                   : at(d - 1, k - 1) + 1;
            int y = x - k;
            while (x < N && y < M && same(lo + x, lo + y)) ++x, ++y;
            at(d, k) = x;
            if (x < N || y < M) continue;
            // Reached the end: walk back through the rows, keeping each diagonal run.
            int cx = N, cy = M;
            for (int e = d; e >= 0; --e) {
                int ck = cx - cy, start = 0, px = 0, py = 0;
                if (e > 0) {
                    bool down = ck == -e || (ck != e && at(e - 1, ck - 1) < at(e - 1, ck + 1));
                    int pk = down ? ck + 1 : ck - 1;
                    px = at(e - 1, pk);
                    py = px - pk;
                    start = down ? px : px + 1;
                }
                for (int i = start; i < cx; ++i) {
                    keptA[size_t(lo + i)] = 1;
                    keptB[size_t(lo + i - ck)] = 1;
                }
                cx = px;
                cy = py;
            }
            return;
        }
    }
}

}  // namespace

DrawListPlayer::DrawListPlayer(SDL_Renderer* renderer_, FontLibrary* fonts_, Target target_, SDL_Surface* surface_)
    : renderer(renderer_), fonts(fonts_), target(target_), surface(surface_) {
    // Only a software renderer keeps a texture's pixels where a lock points, and only these two
    // kinds of target are blended by the player.
    SDL_RendererInfo info{};
    readable = surface && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
               std::strcmp(info.name, "software") == 0 &&
               (surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                surface->format->format == SDL_PIXELFORMAT_RGB888) &&
               !SDL_MUSTLOCK(surface);
}

DrawListPlayer::~DrawListPlayer() {
    Forget();
}

void DrawListPlayer::Forget() {
    for (auto& [id, p] : pictures) SDL_DestroyTexture(p.texture);
    pictures.clear();
    for (auto& [key, p] : scaled) SDL_DestroyTexture(p.texture);
    scaled.clear();
    tintedBytes = 0;
    scaledBytes = 0;
    for (auto& [key, t] : texts) {
        if (t.fill) SDL_DestroyTexture(t.fill);
        if (t.outline) SDL_DestroyTexture(t.outline);
    }
    texts.clear();
    shown.Clear();
    shownSteps.clear();
    shownValid = false;
}

void DrawListPlayer::Play(const DrawList& list, Color background) {
    ++playCount;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) width = height = 0;
    full = {0, 0, width, height};
    Place(list);
    bool incremental = target == Target::KeepsPixels && shownValid && width == shownWidth &&
                       height == shownHeight && background == shownBackground;
    clip = {0, 0, -1, -1};
    if (incremental && FindDamage(list)) {
        drewAll = false;
        for (const SDL_Rect& area : drawn) {
            // Each area is drawn as a frame of its own: cleared, then every command reaching it
            // (from the last one that covers all of it, when one does).
            SetClip(area);
            const int from = LastCover(area);
            if (from < 0) {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, Byte(background.r), Byte(background.g), Byte(background.b), 255);
                SDL_RenderFillRect(renderer, &area);
            }
            for (size_t i = size_t(std::max(from, 0)); i < steps.size(); ++i) {
                const Step& step = steps[i];
                SDL_Rect reach, within;
                if (!Meet(step.bounds, area, reach) || !Meet(step.clip, area, within)) continue;
                SetClip(within);
                Draw(list.commands[size_t(step.command)], step);
            }
        }
    } else {
        drewAll = true;
        drawn.assign(1, full);
        SDL_RenderSetClipRect(renderer, nullptr);
        const int from = LastCover(full);
        if (from < 0) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, Byte(background.r), Byte(background.g), Byte(background.b), 255);
            SDL_RenderClear(renderer);
        }
        for (size_t i = size_t(std::max(from, 0)); i < steps.size(); ++i) {
            SetClip(steps[i].clip);
            Draw(list.commands[size_t(steps[i].command)], steps[i]);
        }
    }
    // The next frame starts unclipped, whatever this list pushed and popped.
    SDL_RenderSetClipRect(renderer, nullptr);
    shown = list;
    std::swap(shownSteps, steps);
    shownValid = true;
    shownWidth = width;
    shownHeight = height;
    shownBackground = background;
    // What was made ahead for this list and not used is let go of.
    ahead.reset();
    Evict();
    LetPicturesGo();
}

void DrawListPlayer::SetClip(const SDL_Rect& r) {
    if (r == clip) return;
    clip = r;
    SDL_RenderSetClipRect(renderer, &r);
}

void DrawListPlayer::Place(const DrawList& list) {
    lastScaled = nullptr;
    steps.clear();
    covers.clear();
    // A command that is the same as one of the list on the target, at its place from either end
    // of the lists and under the same clip, lands where that one did: it is not worked out again
    // (rounded, its picture, part or text looked up). Most of two frames' commands are alike.
    const bool sameTarget = full.w == shownWidth && full.h == shownHeight;
    shownStepOf.assign(sameTarget ? shown.commands.size() : 0, -1);
    if (sameTarget)
        for (size_t k = 0; k < shownSteps.size(); ++k) shownStepOf[size_t(shownSteps[k].command)] = int(k);
    const std::ptrdiff_t shift = std::ptrdiff_t(shown.commands.size()) - std::ptrdiff_t(list.commands.size());
    const auto placedBefore = [&](size_t i, const DrawCommand& c, const SDL_Rect& within) -> const Step* {
        for (std::ptrdiff_t j : {std::ptrdiff_t(i), std::ptrdiff_t(i) + shift}) {
            if (j < 0 || size_t(j) >= shownStepOf.size() || shownStepOf[size_t(j)] < 0) continue;
            const Step& old = shownSteps[size_t(shownStepOf[size_t(j)])];
            if (old.clip == within && shown.commands[size_t(j)] == c) return &old;
        }
        return nullptr;
    };
    ClipStack clips(full);
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (clips.Take(c) || clips.HidesAll()) continue;
        Step step;
        bool draws = true;
        if (const Step* old = placedBefore(i, c, clips.Current())) {
            step = *old;
            step.cover = {};
            // What it draws with is kept as if looked up again.
            if (step.lastUsed) *step.lastUsed = playCount;
        } else {
            step.clip = clips.Current();
            const int uploadsBefore = uploads;
            draws = c.kind == DrawCommand::Kind::Sprite ? PlaceSprite(c, step)
                    : c.kind == DrawCommand::Kind::Fill ? PlaceFill(c, step)
                                                        : PlaceText(c, step);
            if (c.kind == DrawCommand::Kind::Sprite && uploads != uploadsBefore) NoteRead(list, c.texture);
        }
        step.command = int(i);
        // Opaque fills on whole pixels and opaque pictures copied at their own size overwrite every
        // pixel they reach.
        SDL_Rect covered{};
        if (c.kind == DrawCommand::Kind::Fill && c.color.a >= 1) {
            const Rect& r = c.dest;
            if (r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.w == std::floor(r.w) && r.h == std::floor(r.h) &&
                std::fabs(r.x) < 1e6f && std::fabs(r.y) < 1e6f && r.w < 1e6f && r.h < 1e6f)
                covered = {int(r.x), int(r.y), int(r.w), int(r.h)};
        } else if (c.kind == DrawCommand::Kind::Sprite && step.opaque && !step.stretched) {
            covered = step.dest;
        }
        if (covered.w > 0 && covered.h > 0 && !Meet(covered, step.clip, step.cover)) step.cover = {};
        if (draws && Meet(step.bounds, step.clip, step.bounds)) {
            if (step.cover.w > 0) covers.push_back(int(steps.size()));
            steps.push_back(step);
        }
    }
    // A part the size of the screen is scaled rarely (a new scene, a resize): its rows are not
    // kept for the next one.
    if (scratch.size() > MAX_KEPT_SCRATCH) std::vector<uint8_t>().swap(scratch);
}

bool DrawListPlayer::PlaceFill(const DrawCommand& c, Step& step) {
    // The renderer rounds a fill's edges its own way (and never below one pixel): a pixel of
    // margin all round holds whatever it does.
    const Rect& r = c.dest;
    long x0 = long(std::floor(Finite(r.x))) - 1, y0 = long(std::floor(Finite(r.y))) - 1;
    long x1 = long(std::ceil(Finite(std::max(r.x + r.w, r.x + 1)))) + 1;
    long y1 = long(std::ceil(Finite(std::max(r.y + r.h, r.y + 1)))) + 1;
    step.bounds = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return true;
}

bool DrawListPlayer::PlaceSprite(const DrawCommand& c, Step& step) {
    if (!c.texture) return false;
    const Texture& texture = *c.texture;
    if (!texture.HasPixels()) return false;
    SDL_Rect src = ToPixels(c.source);
    SDL_Rect dst = ToPixels(c.dest);
    SDL_Rect bounds{0, 0, texture.Width(), texture.Height()};
    if (!Meet(src, bounds, src) || dst.w <= 0 || dst.h <= 0) return false;
    bool solid = Byte(c.color.a) == 255;
    step.dest = step.bounds = dst;
    // The software renderer scales and blends in one slow step; a part scaled once to the size
    // it is drawn at and then only blended costs a fraction of that on every later frame.
    bool sameSize = src.w == dst.w && src.h == dst.h;
    if (!sameSize && int64_t(dst.w) * dst.h <= std::max(MIN_SCALED_LIMIT, int64_t(full.w) * full.h)) {
        if (Scaled* part = ScaledFor(texture, src, dst.w, dst.h)) {
            step.lastUsed = &part->lastUsed;
            step.part = part;
            step.texture = part->texture;
            step.pixels = part->pixels;
            step.wholeTexture = true;
            step.opaque = solid && part->opaque;
            return true;
        }
    }
    Picture* picture = PictureFor(texture);
    if (!picture) return false;
    step.lastUsed = &picture->lastUsed;
    step.texture = picture->texture;
    step.pixels = picture->pixels;
    step.source = src;
    step.opaque = solid && picture->opaque;
    step.stretched = !sameSize;
    return true;
}

bool DrawListPlayer::PlaceText(const DrawCommand& c, Step& step) {
    if (!fonts || !fonts->IsOpen()) return false;
    int hAlign = c.align % 3, vAlign = c.align / 3;
    int wrapWidth = c.wrap ? std::max(1, int(Nearest(c.dest.w))) : 0;
    TextKey key{c.text, c.fontSize, c.bold, wrapWidth, hAlign};
    TextPicture& t = texts[key];
    t.lastUsed = playCount;
    step.lastUsed = &t.lastUsed;
    if (!t.fill) {
        t.firstUsed = playCount;
        t.fill = RenderText(key, 0, t.width, t.height, t.fillPixels);
    }
    if (!t.fill) return false;
    bool outlined = c.outline.a > 0;
    if (outlined && !t.outlineTried) {
        t.outlineTried = true;
        t.outlinePixels = OutlinePixels(c.fontSize);
        t.outline = RenderText(key, t.outlinePixels, t.outlineWidth, t.outlineHeight, t.outlineData);
    }
    // Text is placed on whole pixels so letters stay crisp.
    float x = hAlign == 0   ? c.dest.x
              : hAlign == 1 ? c.dest.x + (c.dest.w - float(t.width)) / 2
                            : c.dest.x + c.dest.w - float(t.width);
    float y = vAlign == 0   ? c.dest.y
              : vAlign == 1 ? c.dest.y + (c.dest.h - float(t.height)) / 2
                            : c.dest.y + c.dest.h - float(t.height);
    int ix = int(Nearest(x)), iy = int(Nearest(y));
    step.texture = t.fill;
    step.pixels = t.fillPixels;
    step.wholeTexture = true;
    step.dest = step.bounds = {ix, iy, t.width, t.height};
    if (outlined && t.outline) {
        step.outline = t.outline;
        step.outlinePixels = t.outlineData;
        step.outlineDest = {ix - t.outlinePixels, iy - t.outlinePixels, t.outlineWidth, t.outlineHeight};
        SDL_UnionRect(&step.bounds, &step.outlineDest, &step.bounds);
    }
    return true;
}

bool DrawListPlayer::FindDamage(const DrawList& list) {
    auto same = [&](int i, int j) {
        const Step& a = shownSteps[size_t(i)];
        const Step& b = steps[size_t(j)];
        return a.bounds == b.bounds && a.clip == b.clip &&
               shown.commands[size_t(a.command)] == list.commands[size_t(b.command)];
    };
    Align(int(shownSteps.size()), int(steps.size()), same, MAX_EDITS, trace, keptShown, keptNext);
    damage.Reset(full.w, full.h);
    for (size_t i = 0; i < shownSteps.size(); ++i)
        if (!keptShown[i]) damage.Add(shownSteps[i].bounds);
    for (size_t j = 0; j < steps.size(); ++j)
        if (!keptNext[j]) damage.Add(steps[j].bounds);
    drawn = damage.Rects();
    int64_t area = 0;
    for (const SDL_Rect& r : drawn) area += int64_t(r.w) * r.h;
    if (double(area) > MAX_DAMAGE_SHARE * double(full.w) * double(full.h)) return false;
    // A picture scaled while drawn lands a little differently when clipped: where one is to be
    // drawn again in part, the frame is drawn whole.
    for (const Step& step : steps) {
        if (!step.stretched) continue;
        for (const SDL_Rect& r : drawn)
            if (SDL_HasIntersection(&step.bounds, &r)) return false;
    }
    return true;
}

int DrawListPlayer::LastCover(const SDL_Rect& area) const {
    for (size_t k = covers.size(); k-- > 0;) {
        const SDL_Rect& c = steps[size_t(covers[k])].cover;
        if (c.x <= area.x && c.y <= area.y && c.x + c.w >= area.x + area.w && c.y + c.h >= area.y + area.h)
            return covers[k];
    }
    return -1;
}

void DrawListPlayer::Draw(const DrawCommand& c, const Step& step) {
    switch (c.kind) {
        case DrawCommand::Kind::Fill: {
            if (FillInto(c.dest, c.color)) break;
            SDL_SetRenderDrawBlendMode(renderer, c.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, Byte(c.color.r), Byte(c.color.g), Byte(c.color.b), Byte(c.color.a));
            SDL_FRect r{c.dest.x, c.dest.y, c.dest.w, c.dest.h};
            SDL_RenderFillRectF(renderer, &r);
            break;
        }
        case DrawCommand::Kind::Sprite: {
            const SDL_Rect whole{0, 0, step.dest.w, step.dest.h};
            Pixels tinted;
            if (!step.stretched && step.part && TintedPart(*step.part, c.color, step.dest.w, step.dest.h, tinted) &&
                Blit(tinted, whole, step.dest, Color::White(), !step.opaque, true))
                break;
            if (!step.stretched && Blit(step.pixels, step.wholeTexture ? whole : step.source, step.dest, c.color,
                                        !step.opaque))
                break;
            // What covers everything below it is copied, not blended: the same pixels, less work.
            SDL_SetTextureBlendMode(step.texture, step.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            Tint(step.texture, c.color);
            SDL_RenderCopy(renderer, step.texture, step.wholeTexture ? nullptr : &step.source, &step.dest);
            break;
        }
        case DrawCommand::Kind::Text:
            if (step.outline) {
                const SDL_Rect whole{0, 0, step.outlineDest.w, step.outlineDest.h};
                if (!Blit(step.outlinePixels, whole, step.outlineDest, c.outline, true)) {
                    Tint(step.outline, c.outline);
                    SDL_RenderCopy(renderer, step.outline, nullptr, &step.outlineDest);
                }
            }
            if (!Blit(step.pixels, {0, 0, step.dest.w, step.dest.h}, step.dest, c.color, true)) {
                Tint(step.texture, c.color);
                SDL_RenderCopy(renderer, step.texture, nullptr, &step.dest);
            }
            break;
        case DrawCommand::Kind::PushClip:
        case DrawCommand::Kind::PopClip:
            break;
    }
}

void DrawListPlayer::Convert(const Texture& texture, Converted& into) {
    const int w = texture.Width(), h = texture.Height();
    into.version = texture.Version();
    std::vector<uint8_t> spread;
    const uint8_t* rgba = texture.Rgba(spread);
    into.opaque = rgba && Opaque(rgba, w, h, w * 4);
    if (!into.opaque) return;
    into.converted.resize(size_t(w) * size_t(h) * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, w * 4, OPAQUE_FORMAT, into.converted.data(), w * 4);
}

DrawListPlayer::Picture* DrawListPlayer::PictureFor(const Texture& texture) {
    Picture& p = pictures[texture.Id()];
    p.lastUsed = playCount;
    if (p.texture && p.version == texture.Version()) return &p;
    const int w = texture.Width(), h = texture.Height();
    if (w <= 0 || h <= 0 || !texture.HasPixels()) return nullptr;
    // Converted ahead, or now.
    Converted made;
    bool ready = false;
    if (ahead) {
        if (auto it = ahead->pictures.find(texture.Id()); it != ahead->pictures.end()) {
            ready = it->second.version == texture.Version();
            if (ready) made = std::move(it->second);
            ahead->pictures.erase(it);
        }
    }
    if (!ready) Convert(texture, made);
    const bool opaque = made.opaque;
    if (p.texture && opaque != p.opaque) {
        SDL_DestroyTexture(p.texture);
        p.texture = nullptr;
    }
    std::vector<uint8_t> spread;
    const uint8_t* data = opaque ? made.converted.data() : texture.Rgba(spread);
    if (!data) return nullptr;
    if (p.texture) {
        SDL_UpdateTexture(p.texture, nullptr, data, w * 4);
    } else {
        p.texture = MakeTexture(opaque ? OPAQUE_FORMAT : Uint32(SDL_PIXELFORMAT_RGBA32), data, w * 4, w, h, p.pixels);
        if (!p.texture) return nullptr;
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    }
    p.version = texture.Version();
    p.opaque = opaque;
    ++uploads;
    return &p;
}

void DrawListPlayer::MakeTextsAhead(const DrawList& list, FontLibrary* fonts, int width, int height, Ahead& made) {
    if (!fonts || !fonts->IsOpen()) return;
    // What Play will reach: what lies inside the clips (as Place sees them).
    ClipStack clips({0, 0, width, height});
    for (const DrawCommand& c : list.commands) {
        if (clips.Take(c) || clips.HidesAll() || c.kind != DrawCommand::Kind::Text) continue;
        const int hAlign = c.align % 3;
        const TextKey key{c.text, c.fontSize, c.bold, c.wrap ? std::max(1, int(Nearest(c.dest.w))) : 0, hAlign};
        for (int outline : {0, c.outline.a > 0 ? OutlinePixels(c.fontSize) : -1}) {
            if (outline < 0 || made.texts.count({key, outline})) continue;
            Rows rows;
            if (TextRows(fonts, key, outline, rows)) made.texts.emplace(std::make_pair(key, outline), std::move(rows));
        }
    }
}

void DrawListPlayer::MakePartsAhead(const DrawList& list, int width, int height, Ahead& made) {
    // What Play will reach: what lies inside the clips (as Place sees them), placed as it places it.
    ClipStack clips({0, 0, width, height});
    for (const DrawCommand& c : list.commands) {
        if (clips.Take(c) || clips.HidesAll()) continue;
        if (c.kind != DrawCommand::Kind::Sprite || !c.texture) continue;
        const Texture& texture = *c.texture;
        if (!texture.HasPixels()) continue;
        SDL_Rect src = ToPixels(c.source), dst = ToPixels(c.dest);
        SDL_Rect bounds{0, 0, texture.Width(), texture.Height()};
        if (!Meet(src, bounds, src) || dst.w <= 0 || dst.h <= 0) continue;
        if ((src.w == dst.w && src.h == dst.h) ||
            int64_t(dst.w) * dst.h > std::max(MIN_SCALED_LIMIT, int64_t(width) * height)) {
            // Drawn from the picture's own texture.
            if (!made.pictures.count(texture.Id())) Convert(texture, made.pictures[texture.Id()]);
            continue;
        }
        ScaledKey key{texture.Id(), texture.Version(), src.x, src.y, src.w, src.h, dst.w, dst.h};
        if (made.scaled.count(key)) continue;
        Rows rows;
        if (ScaleAlikeRow(texture, src, dst.w, dst.h, rows)) {
            made.scaled.emplace(key, std::move(rows));
            continue;
        }
        rows = {dst.w, dst.h, std::vector<uint8_t>(size_t(dst.w) * size_t(dst.h) * 4)};
        if (!ScaleRows(texture, src, dst.w, dst.h, rows.bytes.data())) continue;
        rows.opaque = Opaque(rows.bytes.data(), dst.w, dst.h, dst.w * 4);
        // An opaque part whose rows are all alike (the well's face, a panel's middle) waits as its
        // one row, which is all its texture keeps: the well's face alone is a megabyte at full height.
        if (rows.opaque && dst.h > 1 && SameRows(rows.bytes.data(), dst.w, dst.h)) {
            rows.bytes.resize(size_t(dst.w) * 4);
            rows.bytes.shrink_to_fit();
            rows.alike = true;
        }
        made.scaled.emplace(key, std::move(rows));
    }
}

void DrawListPlayer::KeepText(FontLibrary* fonts, const DrawCommand& c) {
    if (!fonts || !fonts->IsOpen() || c.kind != DrawCommand::Kind::Text || c.fontSize < 1) return;
    const TextKey key{c.text, c.fontSize, c.bold, c.wrap ? std::max(1, int(Nearest(c.dest.w))) : 0, c.align % 3};
    Rows rows;
    TextRows(fonts, key, 0, rows);
    if (c.outline.a > 0) TextRows(fonts, key, OutlinePixels(c.fontSize), rows);
}

void DrawListPlayer::KeepText(FontLibrary* fonts, const std::string& text, int fontSize, bool bold, int align,
                              bool outlined) {
    if (!fonts || !fonts->IsOpen() || fontSize < 1) return;
    const TextKey key{text, fontSize, bold, 0, align % 3};
    Rows rows;
    TextRows(fonts, key, 0, rows);
    if (outlined) TextRows(fonts, key, OutlinePixels(fontSize), rows);
}

void DrawListPlayer::TakeAhead(std::unique_ptr<Ahead> made) {
    ahead = std::move(made);
}

bool DrawListPlayer::ScaleRows(const Texture& texture, const SDL_Rect& source, int width, int height, uint8_t* into) {
    std::vector<uint8_t> spread;
    const uint8_t* rgba = texture.Rgba(spread);
    if (!rgba) return false;
    SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), texture.Width(),
                                                            texture.Height(), 32, texture.Width() * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(into, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    bool done = false;
    if (whole && part) {
        SDL_Rect from = source;
        done = SDL_SoftStretchLinear(whole, &from, part, nullptr) == 0;
    }
    SDL_FreeSurface(part);
    SDL_FreeSurface(whole);
    return done;
}

bool DrawListPlayer::ScaleAlikeRow(const Texture& texture, const SDL_Rect& source, int width, int height,
                                   Rows& into) {
    if (height <= 1 || width <= 0 || source.h <= 1) return false;
    std::vector<uint8_t> spread;
    const uint8_t* rgba = texture.Rgba(spread);
    if (!rgba) return false;
    const size_t pitch = size_t(texture.Width()) * 4, row = size_t(source.w) * 4;
    const uint8_t* first = rgba + size_t(source.y) * pitch + size_t(source.x) * 4;
    for (int y = 1; y < source.h; ++y)
        if (std::memcmp(first, first + size_t(y) * pitch, row) != 0) return false;
    // Rows alike give rows alike, each the picture's row scaled across: scaled to one row, it is
    // the row every other one would be.
    std::vector<uint8_t> one(size_t(width) * 4);
    if (!ScaleRows(texture, source, width, 1, one.data()) || !Opaque(one.data(), width, 1, width * 4)) return false;
    into = {width, height, std::move(one), true, true};
    return true;
}

DrawListPlayer::Scaled* DrawListPlayer::ScaledFor(const Texture& texture, const SDL_Rect& source, int width,
                                                  int height) {
    ScaledKey key{texture.Id(), texture.Version(), source.x, source.y, source.w, source.h, width, height};
    // Runs of the same part at the same size (a tiled background) find it once.
    if (lastScaled && key == lastScaledKey) return lastScaled;
    Scaled& entry = scaled[key];
    entry.lastUsed = playCount;
    if (entry.texture) {
        lastScaledKey = key;
        lastScaled = &entry;
        return &entry;
    }
    entry.firstUsed = playCount;
    // Scaled ahead, or now: the picture's own pixels, read in place, scaled into rows (the
    // player's scratch rows) and from there written once into the texture (converted to the
    // window's order when opaque): no surface of its own for the part, nor a second one for the
    // conversion.
    Rows made;
    if (ahead) {
        if (auto it = ahead->scaled.find(key); it != ahead->scaled.end()) {
            made = std::move(it->second);
            ahead->scaled.erase(it);
        }
    }
    // An opaque part whose picture rows are all alike is scaled as the one row it keeps, not at
    // its full height to be found alike and cut down: the well's face was a megabyte of scratch
    // rows for the moment a game began.
    if (made.bytes.empty() && readable) ScaleAlikeRow(texture, source, width, height, made);
    const uint8_t* rows = made.bytes.empty() ? nullptr : made.bytes.data();
    bool alike = rows && made.alike;
    if (alike && !readable) {
        // Only a texture whose pixels the player reads can be kept as one row: the row is laid
        // down at every row of the part.
        const size_t row = size_t(width) * 4;
        if (scratch.size() < row * size_t(height)) scratch.resize(row * size_t(height));
        for (int y = 0; y < height; ++y) std::memcpy(scratch.data() + row * size_t(y), rows, row);
        rows = scratch.data();
        alike = false;
    }
    if (!rows) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        if (scratch.size() < bytes) scratch.resize(bytes);
        if (ScaleRows(texture, source, width, height, scratch.data())) rows = scratch.data();
        made.opaque = rows && Opaque(rows, width, height, width * 4);
    }
    if (rows) {
        entry.opaque = made.opaque;
        // An opaque part whose rows are all alike (the middle of a frame stretched up and down: the
        // well's face, a panel's) keeps one row, which the player copies or blends into every row
        // it is drawn at. The well's face alone is a megabyte a copy on a phone's screen.
        const int kept = alike || (readable && entry.opaque && SameRows(rows, width, height)) ? 1 : height;
        entry.texture = MakeTexture(entry.opaque ? OPAQUE_FORMAT : Uint32(SDL_PIXELFORMAT_RGBA32), rows, width * 4,
                                    width, kept, entry.pixels, SDL_PIXELFORMAT_RGBA32);
        if (entry.texture && kept < height) {
            if (entry.pixels.first) {
                entry.pixels.pitch = 0;
            } else {
                SDL_DestroyTexture(entry.texture);
                entry.texture = nullptr;
            }
        }
        if (entry.texture) {
            entry.bytes = int64_t(width) * kept * 4;
            scaledBytes += entry.bytes;
            ++uploads;
        }
    }
    if (!entry.texture) {
        scaled.erase(key);
        return nullptr;
    }
    return &entry;
}

bool DrawListPlayer::TextRows(FontLibrary* fonts, const TextKey& key, int outline, Rows& rows) {
    const auto& [text, size, bold, wrapWidth, hAlign] = key;
    // Texts drawn before are kept in the data folder by a name that says all else they depend on
    // (the font files and library are the cache's own), and
    // numbers are put together from kept letters; the font library draws the others.
    const std::string name = std::to_string(size) + " " + std::to_string(bold) + " " + std::to_string(wrapWidth) + " " +
                             std::to_string(hAlign) + " " + std::to_string(outline) + "\n" + text;
    std::vector<uint8_t> coverage;
    if (fonts->Kept(name, text, size, bold, outline, wrapWidth > 0, rows.width, rows.height, coverage)) {
        rows.bytes.resize(coverage.size() * 4);
        for (size_t i = 0; i < coverage.size(); ++i) {
            const uint32_t pixel = uint32_t(coverage[i]) << 24 | 0xFFFFFFu;
            std::memcpy(rows.bytes.data() + 4 * i, &pixel, 4);
        }
        return true;
    }
    TTF_Font* face = fonts->Face(size, bold, outline);
    if (!face) return false;
    // White letters, tinted when drawn, so one picture serves every colour and fade. An outline
    // makes every letter wider by its thickness on each side; its picture wraps at a width as much
    // wider, so that its lines break where the letters' own lines do.
    const int wrap = wrapWidth > 0 ? wrapWidth + 2 * outline : 0;
    static_assert(OPAQUE_FORMAT == SDL_PIXELFORMAT_ARGB8888, "the font library draws ARGB8888 rows");
    if (!fonts->Render(face, wrap > 0 ? GlueMarks(text) : text, wrap, hAlign, rows.width, rows.height, rows.bytes))
        return false;
    fonts->Keep(name, text, size, bold, outline, wrapWidth > 0, rows.width, rows.height, rows.bytes);
    return true;
}

SDL_Texture* DrawListPlayer::RenderText(const TextKey& key, int outline, int& width, int& height, Pixels& pixels) {
    Rows made;
    bool ready = false;
    if (ahead) {
        if (auto it = ahead->texts.find({key, outline}); it != ahead->texts.end()) {
            made = std::move(it->second);
            ahead->texts.erase(it);
            ready = true;
        }
    }
    if (!ready && !TextRows(fonts, key, outline, made)) return nullptr;
    width = made.width;
    height = made.height;
    return MakeTexture(OPAQUE_FORMAT, made.bytes.data(), made.width * 4, made.width, made.height, pixels);
}

SDL_Texture* DrawListPlayer::MakeTexture(Uint32 format, const void* data, int pitch, int width, int height,
                                         Pixels& pixels, Uint32 dataFormat) {
    pixels = {};
    if (dataFormat == SDL_PIXELFORMAT_UNKNOWN) dataFormat = format;
    // A streaming texture of a software renderer is a surface that a lock points into; its pixels
    // stay where they are for as long as the texture lives.
    SDL_Texture* t = SDL_CreateTexture(renderer, format,
                                       readable ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    void* first = nullptr;
    int rowBytes = 0;
    bool filled = false;
    if (readable && SDL_LockTexture(t, nullptr, &first, &rowBytes) == 0) {
        // Written straight into the texture's own pixels, converted on the way when asked.
        filled = first && SDL_ConvertPixels(width, height, dataFormat, data, pitch, format, first, rowBytes) == 0;
        SDL_UnlockTexture(t);
        if (filled && rowBytes % 4 == 0)
            pixels = {static_cast<const Uint32*>(first), rowBytes / 4, format == SDL_PIXELFORMAT_RGBA32};
    } else if (dataFormat == format) {
        filled = SDL_UpdateTexture(t, nullptr, data, pitch) == 0;
    } else {
        std::vector<uint8_t> converted(size_t(width) * size_t(height) * 4);
        filled = SDL_ConvertPixels(width, height, dataFormat, data, pitch, format, converted.data(), width * 4) == 0 &&
                 SDL_UpdateTexture(t, nullptr, converted.data(), width * 4) == 0;
    }
    if (!filled) {
        SDL_DestroyTexture(t);
        pixels = {};
        return nullptr;
    }
    return t;
}

bool DrawListPlayer::TintedPart(Scaled& part, Color tint, int width, int height, Pixels& pixels) {
    if (!part.pixels.first) return false;
    const Uint32 mr = Byte(tint.r), mg = Byte(tint.g), mb = Byte(tint.b), ma = Byte(tint.a);
    const Uint32 key = (ma << 24) | (mr << 16) | (mg << 8) | mb;
    if (key == 0xFFFFFFFFu) return false;
    if (key != part.tint || part.tintSince == 0) {
        // Another tint (a fade in steps, or tints that take turns within a frame): drawn tinted as
        // it goes, until one holds from a frame to the next.
        part.tint = key;
        part.tintSince = playCount;
        tintedBytes -= part.tinted.size() * 4;
        std::vector<Uint32>().swap(part.tinted);
    }
    const int rows = part.pixels.pitch == 0 ? 1 : height;
    if (part.tinted.empty()) {
        if (part.tintSince == playCount) return false;
        const size_t count = size_t(width) * size_t(rows);
        if (count * 4 > MAX_TINTED_PART_BYTES || tintedBytes + count * 4 > MAX_TINTED_BYTES) return false;
        tintedBytes += count * 4;
        // The sums the tinted blit makes of every pixel, made once.
        const auto& times = Times().v;
        const int rShift = part.pixels.rgba ? 0 : 16, bShift = part.pixels.rgba ? 16 : 0;
        part.tinted.resize(count);
        for (int y = 0; y < rows; ++y) {
            const Uint32* src = part.pixels.first + size_t(y) * size_t(part.pixels.pitch);
            Uint32* out = part.tinted.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const Uint32 s = src[x];
                out[x] = Uint32(times[ma][s >> 24]) << 24 | Uint32(times[mr][(s >> rShift) & 0xFF]) << 16 |
                         Uint32(times[mg][(s >> 8) & 0xFF]) << 8 | times[mb][(s >> bShift) & 0xFF];
            }
        }
    }
    pixels = {part.tinted.data(), part.pixels.pitch == 0 ? 0 : width, false};
    return true;
}

bool DrawListPlayer::FillInto(const Rect& dest, Color color) {
    if (!readable) return false;
    // SDL's software renderer cuts a fill's corner and size to whole pixels toward zero, never
    // under one pixel; far-off or broken numbers are left to it.
    for (float v : {dest.x, dest.y, dest.w, dest.h})
        if (!(std::fabs(v) < 1e8f)) return false;
    const SDL_Rect r{int(dest.x), int(dest.y), std::max(int(dest.w), 1), std::max(int(dest.h), 1)};
    SDL_Rect area;
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (clip.w >= 0 && !Meet(bounds, clip, bounds)) return true;
    if (!Meet(r, bounds, area)) return true;
    SDL_RenderFlush(renderer);
    const bool alpha = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const Uint32 cr = Byte(color.r), cg = Byte(color.g), cb = Byte(color.b), ca = Byte(color.a);
    auto* dstRows = static_cast<uint8_t*>(surface->pixels);
    auto row = [&](int y) { return reinterpret_cast<Uint32*>(dstRows + size_t(area.y + y) * size_t(surface->pitch)) + area.x; };
    if (color.a >= 1) {
        const Uint32 value = (alpha ? 0xFF000000u : 0) | cr << 16 | cg << 8 | cb;
        // One row filled, then copied into the others (a screen's background is half a million pixels).
        std::fill_n(row(0), area.w, value);
        for (int y = 1; y < area.h; ++y) std::memcpy(row(y), row(0), size_t(area.w) * 4);
        return true;
    }
    // SDL's blended fill: the colour taken by its alpha once, what lies below by the rest.
    const auto& times = Times().v;
    const uint8_t* keep = times[255 - ca];
    const Uint32 pr = times[cr][ca], pg = times[cg][ca], pb = times[cb][ca];
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), rest = _mm_set1_epi16(short(255 - ca));
    const __m128i add = alpha ? _mm_set_epi16(short(ca), short(pr), short(pg), short(pb), short(ca), short(pr),
                                              short(pg), short(pb))
                              : _mm_set_epi16(0, short(pr), short(pg), short(pb), 0, short(pr), short(pg), short(pb));
    const __m128i rgbOnly = alpha ? _mm_set1_epi16(-1) : _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto mix = [&](__m128i d16) { return _mm_and_si128(_mm_add_epi16(Divide255(_mm_mullo_epi16(d16, rest)), add), rgbOnly); };
#endif
    for (int y = 0; y < area.h; ++y) {
        Uint32* dst = row(y);
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= area.w; x += 4) {
            const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            const __m128i out = _mm_packus_epi16(mix(_mm_unpacklo_epi8(d4, zero)), mix(_mm_unpackhi_epi8(d4, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
        }
#endif
        for (; x < area.w; ++x) {
            const Uint32 d = dst[x];
            const Uint32 R = keep[(d >> 16) & 0xFF] + pr, G = keep[(d >> 8) & 0xFF] + pg, B = keep[d & 0xFF] + pb;
            dst[x] = (alpha ? (keep[d >> 24] + ca) << 24 : 0) | R << 16 | G << 8 | B;
        }
    }
    return true;
}

bool DrawListPlayer::Blit(const Pixels& pixels, const SDL_Rect& source, const SDL_Rect& at, Color tint, bool blend,
                          bool tinted) {
    if (!pixels.first) return false;
    const Uint32 mr = Byte(tint.r), mg = Byte(tint.g), mb = Byte(tint.b), ma = Byte(tint.a);
    // Untinted opaque pictures are copied here as SDL copies them, the pixel as it is, with no alpha
    // on a target that has none (a part kept as one row has no SDL picture of its full height).
    const bool untinted = (mr & mg & mb & ma) == 255;
    // Untinted see-through pictures in the window's order (texts' letters) go through SDL's own
    // blitter; the others are drawn here as SDL's blitters for them draw them.
    if (untinted && !tinted && blend && !pixels.rgba) return false;
    // Opaque copies of see-through RGBA pictures never happen; SDL draws anything else.
    if (!blend && pixels.rgba) return false;
    SDL_Rect area;
    SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (clip.w >= 0 && !Meet(bounds, clip, bounds)) return true;
    if (!Meet(at, bounds, area)) return true;
    SDL_RenderFlush(renderer);
    const int sx = source.x + (area.x - at.x), sy = source.y + (area.y - at.y);
    const bool alpha = surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const auto& times = Times().v;
    const uint8_t* modR = times[mr];
    const uint8_t* modG = times[mg];
    const uint8_t* modB = times[mb];
    const uint8_t* modA = times[ma];
    const int rShift = pixels.rgba ? 0 : 16, bShift = pixels.rgba ? 16 : 0;
    auto* dstRows = static_cast<uint8_t*>(surface->pixels);
#ifdef __SSE2__
    // Four pixels at a time, a channel in each 16-bit lane: the same sums, none of them over 16 bits.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), channelMax = _mm_set1_epi16(255);
    const __m128i rgbOnly = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaFull = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const short lane0 = short(pixels.rgba ? mr : mb), lane2 = short(pixels.rgba ? mb : mr);
    const __m128i modulate = _mm_set_epi16(short(ma), lane2, short(mg), lane0, short(ma), lane2, short(mg), lane0);
    // floor(x / 255) for x up to 255 * 255.
    auto divide = [&](__m128i x) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8); };
    auto mix = [&](__m128i s16, __m128i d16) {
        __m128i c = divide(_mm_mullo_epi16(s16, modulate));
        if (pixels.rgba) c = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        if (!blend) return alpha ? c : _mm_and_si128(c, rgbOnly);
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i premultiplied = divide(_mm_mullo_epi16(c, _mm_or_si128(_mm_and_si128(a, rgbOnly), alphaFull)));
        const __m128i out = _mm_add_epi16(premultiplied, divide(_mm_mullo_epi16(d16, _mm_sub_epi16(channelMax, a))));
        return alpha ? out : _mm_and_si128(out, rgbOnly);
    };
#endif
    if (untinted && !blend) {
        // Rows of the same few hundred bytes, thousands of them in a whole frame: the steps are
        // worked out once, outside the copies.
        const size_t srcStep = size_t(pixels.pitch), dstStep = size_t(surface->pitch), bytes = size_t(area.w) * 4;
        const Uint32* src = pixels.first + size_t(sy) * srcStep + sx;
        uint8_t* dst = dstRows + size_t(area.y) * dstStep + size_t(area.x) * 4;
        for (int y = 0; y < area.h; ++y, src += srcStep, dst += dstStep) {
            if (alpha) {
                std::memcpy(dst, src, bytes);
            } else {
                auto* out = reinterpret_cast<Uint32*>(dst);
                for (int x = 0; x < area.w; ++x) out[x] = src[x] & 0x00FFFFFFu;
            }
        }
        return true;
    }
    if (untinted && blend && !tinted) {
        BlendRgba(pixels, sx, sy, area);
        return true;
    }
    for (int y = 0; y < area.h; ++y) {
        const Uint32* src = pixels.first + size_t(sy + y) * size_t(pixels.pitch) + sx;
        auto* dst = reinterpret_cast<Uint32*>(dstRows + size_t(area.y + y) * size_t(surface->pitch)) + area.x;
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= area.w; x += 4) {
            const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            const __m128i low = mix(_mm_unpacklo_epi8(s4, zero), _mm_unpacklo_epi8(d4, zero));
            const __m128i high = mix(_mm_unpackhi_epi8(s4, zero), _mm_unpackhi_epi8(d4, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(low, high));
        }
#endif
        for (; x < area.w; ++x) {
            const Uint32 s = src[x];
            // The sums of SDL's blitters for a tinted copy and a tinted blend (SDL_blit_auto.c).
            Uint32 sA = modA[s >> 24];
            Uint32 sR = modR[(s >> rShift) & 0xFF], sG = modG[(s >> 8) & 0xFF], sB = modB[(s >> bShift) & 0xFF];
            if (!blend) {
                dst[x] = (alpha ? sA << 24 : 0) | (sR << 16) | (sG << 8) | sB;
                continue;
            }
            const Uint32 d = dst[x];
            if (sA == 0) {
                // Nothing added; a target without alpha has its top byte written as zero.
                if (!alpha) dst[x] = d & 0xFFFFFF;
                continue;
            }
            if (sA == 255) {
                dst[x] = (alpha ? 0xFF000000u : 0) | (sR << 16) | (sG << 8) | sB;
                continue;
            }
            sR = times[sR][sA];
            sG = times[sG][sA];
            sB = times[sB][sA];
            const uint8_t* keep = times[255 - sA];
            const Uint32 dR = sR + keep[(d >> 16) & 0xFF], dG = sG + keep[(d >> 8) & 0xFF], dB = sB + keep[d & 0xFF];
            const Uint32 dA = alpha ? sA + keep[d >> 24] : 0;
            dst[x] = (dA << 24) | (dR << 16) | (dG << 8) | dB;
        }
    }
    return true;
}

void DrawListPlayer::BlendRgba(const Pixels& pixels, int sx, int sy, const SDL_Rect& area) {
    // SDL's blitter for a picture in RGBA order over the window's (BlitRGBtoBGRPixelAlpha): an
    // empty pixel leaves what is below, an opaque one replaces it (with a full alpha byte, on a
    // target with no alpha too), any other mixes each channel as d + (s - d) * a / 256, rounded
    // down, and the alpha byte as a + d * (255 - a) / 256. Written as (d * (256 - a) + s * a) / 256,
    // every sum stays within 16 bits.
    auto* dstRows = static_cast<uint8_t*>(surface->pixels);
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), alphaByte = _mm_set1_epi32(-16777216);
    const __m128i below = _mm_set_epi16(255, 256, 256, 256, 255, 256, 256, 256);
    const __m128i rgbOnly = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    auto mix = [&](__m128i s16, __m128i d16, __m128i& swapped) {
        swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(swapped, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(below, a)),
                                          _mm_mullo_epi16(swapped, _mm_or_si128(_mm_and_si128(a, rgbOnly), alphaLane)));
        return _mm_srli_epi16(sum, 8);
    };
#endif
    for (int y = 0; y < area.h; ++y) {
        const Uint32* src = pixels.first + size_t(sy + y) * size_t(pixels.pitch) + sx;
        auto* dst = reinterpret_cast<Uint32*>(dstRows + size_t(area.y + y) * size_t(surface->pitch)) + area.x;
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= area.w; x += 4) {
            const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i a4 = _mm_and_si128(s4, alphaByte);
            const __m128i empty = _mm_cmpeq_epi32(a4, zero), opaque = _mm_cmpeq_epi32(a4, alphaByte);
            if (_mm_movemask_epi8(empty) == 0xFFFF) continue;
            const __m128i d4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            __m128i swapLow, swapHigh;
            const __m128i low = mix(_mm_unpacklo_epi8(s4, zero), _mm_unpacklo_epi8(d4, zero), swapLow);
            const __m128i high = mix(_mm_unpackhi_epi8(s4, zero), _mm_unpackhi_epi8(d4, zero), swapHigh);
            const __m128i mixed = _mm_packus_epi16(low, high), swapped = _mm_packus_epi16(swapLow, swapHigh);
            const __m128i out = _mm_or_si128(_mm_and_si128(empty, d4),
                                             _mm_or_si128(_mm_and_si128(opaque, swapped),
                                                          _mm_andnot_si128(_mm_or_si128(empty, opaque), mixed)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
        }
#endif
        for (; x < area.w; ++x) {
            const Uint32 s = src[x], a = s >> 24;
            if (a == 0) continue;
            const Uint32 sR = s & 0xFF, sG = (s >> 8) & 0xFF, sB = (s >> 16) & 0xFF;
            if (a == 255) {
                dst[x] = 0xFF000000u | sR << 16 | sG << 8 | sB;
                continue;
            }
            const Uint32 d = dst[x];
            auto channel = [&](Uint32 sc, Uint32 dc) { return (dc * (256 - a) + sc * a) >> 8; };
            dst[x] = (a + ((d >> 24) * (255 - a) >> 8)) << 24 | channel(sR, (d >> 16) & 0xFF) << 16 |
                     channel(sG, (d >> 8) & 0xFF) << 8 | channel(sB, d & 0xFF);
        }
    }
}

void DrawListPlayer::NoteRead(const DrawList& list, const Texture* texture) {
    if (!texture || int64_t(texture->Width()) * texture->Height() < LET_GO_PIXELS) return;
    PictureRead& read = picturesRead[texture->Id()];
    read.last = playCount;
    if (!read.texture.expired()) return;
    for (const auto& t : list.textures)
        if (t.get() == texture) {
            read.texture = t;
            break;
        }
}

void DrawListPlayer::LetPicturesGoBut(const DrawList& list) {
    for (auto it = picturesRead.begin(); it != picturesRead.end();) {
        auto texture = it->second.texture.lock();
        const bool wanted = texture && std::any_of(list.textures.begin(), list.textures.end(),
                                                  [&](const auto& t) { return t.get() == texture.get(); });
        if (wanted) {
            ++it;
            continue;
        }
        if (texture) texture->LetGo();
        it = picturesRead.erase(it);
    }
}

void DrawListPlayer::LetPicturesGo() {
    if (playCount % IDLE_SWEEP_EVERY != 0) return;
    for (auto it = picturesRead.begin(); it != picturesRead.end();) {
        if (playCount - it->second.last < LET_GO_PLAYS) {
            ++it;
            continue;
        }
        if (auto texture = it->second.texture.lock()) texture->LetGo();
        it = picturesRead.erase(it);
    }
}

void DrawListPlayer::Evict() {
    if (playCount % IDLE_SWEEP_EVERY == 0 && playCount > MAX_IDLE_PLAYS) {
        const uint64_t oldest = playCount - MAX_IDLE_PLAYS;
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (it->second.lastUsed >= oldest) {
                ++it;
                continue;
            }
            SDL_DestroyTexture(it->second.texture);
            scaledBytes -= it->second.bytes;
            it = scaled.erase(it);
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (it->second.lastUsed >= oldest) {
                ++it;
                continue;
            }
            if (it->second.fill) SDL_DestroyTexture(it->second.fill);
            if (it->second.outline) SDL_DestroyTexture(it->second.outline);
            it = texts.erase(it);
        }
    }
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
    trim(scaled, MAX_SCALED, [this](Scaled& p) {
        SDL_DestroyTexture(p.texture);
        scaledBytes -= p.bytes;
    });
    // A size drawn in one frame only and gone in the next is a step of an animation (a badge
    // growing, a burst, a score popping): it is not drawn at that size again soon, so it is not
    // kept. So is a text shown for one frame (a number counted past).
    for (auto it = scaled.begin(); it != scaled.end();) {
        if (it->second.lastUsed < playCount && it->second.firstUsed == it->second.lastUsed) {
            SDL_DestroyTexture(it->second.texture);
            scaledBytes -= it->second.bytes;
            it = scaled.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts.begin(); it != texts.end();) {
        if (it->second.lastUsed < playCount && it->second.firstUsed == it->second.lastUsed) {
            if (it->second.fill) SDL_DestroyTexture(it->second.fill);
            if (it->second.outline) SDL_DestroyTexture(it->second.outline);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    int64_t byteLimit = std::max(MAX_SCALED_BYTES, 2 * int64_t(full.w) * full.h * 4);
    if (scaledBytes > byteLimit) {
        std::vector<std::pair<uint64_t, decltype(scaled)::iterator>> old;
        for (auto it = scaled.begin(); it != scaled.end(); ++it)
            if (it->second.lastUsed < playCount) old.push_back({it->second.lastUsed, it});
        std::sort(old.begin(), old.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [used, it] : old) {
            if (scaledBytes <= byteLimit) break;
            SDL_DestroyTexture(it->second.texture);
            scaledBytes -= it->second.bytes;
            scaled.erase(it);
        }
    }
    trim(texts, MAX_TEXTS, [](TextPicture& t) {
        if (t.fill) SDL_DestroyTexture(t.fill);
        if (t.outline) SDL_DestroyTexture(t.outline);
    });
    // The tinted copies left with the parts kept.
    tintedBytes = 0;
    for (const auto& [key, part] : scaled) tintedBytes += part.tinted.size() * 4;
}
