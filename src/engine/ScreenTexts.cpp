#include "engine/ScreenTexts.h"

#include <algorithm>
#include <cmath>

namespace {

// A text fainter than this is fading in or out and not read yet.
constexpr float MIN_TEXT_ALPHA = 0.15f;
// A picture over a text hides it only where it is this opaque (a dim layer leaves texts readable).
constexpr float OPAQUE_ALPHA = 0.98f;
// Points tried across a text's letters: it is hidden when every one of them is covered.
constexpr int SAMPLES_X = 5, SAMPLES_Y = 3;
// Line height as a share of the font size, for the box the letters take.
constexpr float LINE_SHARE = 1.2f;

struct Placed {
    const DrawCommand* command;
    Rect clip;
};

// The box the letters of a text take inside its rectangle, by its alignment.
Rect InkBox(const DrawCommand& c) {
    if (c.wrap) return c.dest;
    float w = std::min(MeasureText(c.text, c.fontSize, c.bold), c.dest.w);
    if (w <= 0) w = c.dest.w;
    float h = std::min(float(c.fontSize) * LINE_SHARE, c.dest.h);
    int column = c.align % 3, row = c.align / 3;
    float x = c.dest.x + (column == 0 ? 0 : column == 1 ? (c.dest.w - w) / 2 : c.dest.w - w);
    float y = c.dest.y + (row == 0 ? 0 : row == 1 ? (c.dest.h - h) / 2 : c.dest.h - h);
    return {x, y, w, h};
}

// Whether a command drawn later paints the point opaquely.
bool Covers(const Placed& p, Vector2 at) {
    const DrawCommand& c = *p.command;
    if (!c.dest.Contains(at) || !p.clip.Contains(at) || c.color.a < OPAQUE_ALPHA) return false;
    if (c.kind == DrawCommand::Kind::Fill) return true;
    if (c.kind != DrawCommand::Kind::Sprite || !c.texture || c.dest.w <= 0 || c.dest.h <= 0) return false;
    const Texture& t = *c.texture;
    int x = int(c.source.x + (at.x - c.dest.x) / c.dest.w * c.source.w);
    int y = int(c.source.y + (at.y - c.dest.y) / c.dest.h * c.source.h);
    if (x < 0 || y < 0 || x >= t.Width() || y >= t.Height()) return false;
    return t.GetPixel(x, y).a >= OPAQUE_ALPHA;
}

}  // namespace

std::vector<std::string> ScreenTexts::Read(const DrawList& list, Vector2 screenSize) {
    // Every command with the clip region it is drawn in.
    std::vector<Placed> placed;
    std::vector<Rect> clips{{0, 0, screenSize.x, screenSize.y}};
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawCommand::Kind::PushClip)
            clips.push_back(clips.back().Intersect(c.dest));
        else if (c.kind == DrawCommand::Kind::PopClip) {
            if (clips.size() > 1) clips.pop_back();
        } else
            placed.push_back({&c, clips.back()});
    }

    struct Found {
        Rect box;
        size_t order;
        const std::string* text;
    };
    std::vector<Found> found;
    for (size_t i = 0; i < placed.size(); ++i) {
        const DrawCommand& c = *placed[i].command;
        if (c.kind != DrawCommand::Kind::Text || c.color.a < MIN_TEXT_ALPHA) continue;
        if (c.text.find_first_not_of(" \t\n") == std::string::npos) continue;
        Rect box = InkBox(c).Intersect(placed[i].clip);
        if (box.w < 1 || box.h < 1) continue;
        bool hidden = true;
        for (int sy = 0; sy < SAMPLES_Y && hidden; ++sy)
            for (int sx = 0; sx < SAMPLES_X && hidden; ++sx) {
                Vector2 at{box.x + box.w * (float(sx) + 0.5f) / SAMPLES_X,
                           box.y + box.h * (float(sy) + 0.5f) / SAMPLES_Y};
                bool covered = false;
                for (size_t j = i + 1; j < placed.size() && !covered; ++j) covered = Covers(placed[j], at);
                hidden = covered;
            }
        if (!hidden) found.push_back({box, i, &c.text});
    }

    // Top to bottom by whole pixels, so the order is the same on every run; texts whose middles
    // lie within half the smaller height of the first of a line share that line and read left to
    // right (a caption and its value), texts at one spot in drawing order.
    auto middle = [](const Found& f) { return std::lround(f.box.y + f.box.h / 2); };
    std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        long am = middle(a), bm = middle(b);
        return am != bm ? am < bm : a.order < b.order;
    });
    size_t lineStart = 0;
    for (size_t i = 0; i <= found.size(); ++i) {
        bool newLine = i == found.size();
        if (!newLine && i > lineStart) {
            const Found& first = found[lineStart];
            newLine = float(middle(found[i]) - middle(first)) > std::fmin(first.box.h, found[i].box.h) / 2;
        }
        if (!newLine) continue;
        std::stable_sort(found.begin() + long(lineStart), found.begin() + long(i), [](const Found& a, const Found& b) {
            long ax = std::lround(a.box.x), bx = std::lround(b.box.x);
            return ax != bx ? ax < bx : a.order < b.order;
        });
        lineStart = i;
    }
    std::vector<std::string> texts;
    texts.reserve(found.size());
    for (const Found& f : found) texts.push_back(*f.text);
    return texts;
}
