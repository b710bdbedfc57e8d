/*
 * Puts the picture of a short text together from letters drawn beforehand, and turns a set of such
 * letters into bytes and back. Compose checks the text, looks each letter up with Find, walks a
 * pen along the line to measure it, then merges the letters' coverage into one buffer. Bytes and
 * FromBytes share one fixed order of fields, so a change to either needs the same change in the
 * other.
 */
#include "engine/LetterSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/ByteReader.h"

namespace {

constexpr uint32_t MAX_SIDE = 4096;
// The plain letters a set may hold: printable ASCII.
constexpr uint8_t FIRST_PLAIN = 0x20, LAST_PLAIN = 0x7e;

// Least significant byte first, whatever the processor. A negative `left` or `advance` goes out as
// its two's complement, and int() in FromBytes restores it.
void PutU32(std::string& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.append(b, 4);
}

}  // namespace

const LetterSet::Letter* LetterSet::Find(char code) const {
    for (const Letter& l : letters)
        if (l.code == code) return &l;
    return nullptr;
}

// strchr also finds the string's closing zero, so a zero byte in the text has to be refused on its
// own.
bool LetterSet::Fits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c == '\0' || !std::strchr(CHARACTERS, c)) return false;
    return true;
}

bool LetterSet::Plain(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (uint8_t(c) < FIRST_PLAIN || uint8_t(c) > LAST_PLAIN) return false;
    return true;
}

bool LetterSet::Compose(const std::string& text, int& width, int& height, std::vector<uint8_t>* coverage) const {
    if (!usable || !Plain(text)) return false;
    std::vector<const Letter*> line;
    line.reserve(text.size());
    for (char c : text) {
        const Letter* l = Find(c);
        if (!l || (!line.empty() && l->height != line.front()->height)) return false;
        line.push_back(l);
    }
    // The pen's positions (whole pixels), and how far the ink reaches either side of the line's start.
    int pen = 0, minX = 0, maxX = 0;
    std::vector<int> at(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // The fraction stays in the pen, so rounding does not add up along the line: advances of
        // 600 put three letters at 0, 9 and 18 (600 >> 6, 1200 >> 6).
        at[i] = pen >> 6;
        minX = std::min(minX, at[i] + line[i]->left);
        maxX = std::max(maxX, at[i] + line[i]->right);
        pen += line[i]->advance;
    }
    // Two letters with advance 640, left 1, right 9 and outline 1 have ink up to 19 while the pen
    // reaches 20, so the width is 20 + 2 = 22.
    maxX = std::max(maxX, pen >> 6);
    width = maxX - minX;
    if (width != 0) width += 2 * outline;
    height = line.front()->height;
    if (width <= 0 || height <= 0 || width > int(MAX_SIDE)) return false;
    if (!coverage) return true;
    coverage->assign(size_t(width) * size_t(height), 0);
    // Each letter's own picture starts where its ink (or its pen) starts, less the outline; it
    // lands where the line's pen put it.
    const int start = -minX + outline;
    for (size_t i = 0; i < line.size(); ++i) {
        const Letter& l = *line[i];
        // Columns of the letter's picture before its pen: left -2 and outline 1 give 3.
        const int own = std::max(0, -l.left) + outline;
        const int x0 = start + at[i] - own;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = coverage->data() + size_t(y) * size_t(width);
            const uint8_t* from = l.coverage.data() + size_t(y) * size_t(l.width);
            for (int x = 0; x < l.width; ++x) {
                const int to = x0 + x;
                if (to >= 0 && to < width) row[to] |= from[x];
            }
        }
    }
    return true;
}

std::string LetterSet::Bytes() const {
    std::string out;
    PutU32(out, usable ? 1 : 0);
    PutU32(out, uint32_t(outline));
    PutU32(out, uint32_t(letters.size()));
    for (const Letter& l : letters) {
        PutU32(out, uint32_t(uint8_t(l.code)));
        PutU32(out, uint32_t(l.advance));
        PutU32(out, uint32_t(l.left));
        PutU32(out, uint32_t(l.right));
        PutU32(out, uint32_t(l.width));
        PutU32(out, uint32_t(l.height));
        out.append(reinterpret_cast<const char*>(l.coverage.data()), l.coverage.size());
    }
    return out;
}

bool LetterSet::FromBytes(const uint8_t* data, size_t size, LetterSet& out) {
    ByteReader in(data, size);
    out = {};
    out.usable = in.U32() == 1;
    out.outline = int(in.U32());
    const uint32_t count = in.U32();
    // 95 letters at most, checked before the loop trusts the count.
    if (!in.Ok() || count > LAST_PLAIN - FIRST_PLAIN + 1u || out.outline < 0 || out.outline > int(MAX_SIDE)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Letter l;
        const uint32_t code = in.U32();
        l.advance = int(in.U32());
        l.left = int(in.U32());
        l.right = int(in.U32());
        const uint32_t w = in.U32(), h = in.U32();
        if (!in.Ok() || code < FIRST_PLAIN || code > LAST_PLAIN || w > MAX_SIDE ||
            h > MAX_SIDE || std::abs(l.advance) > int(MAX_SIDE) * 64 || std::abs(l.left) > int(MAX_SIDE) ||
            std::abs(l.right) > int(MAX_SIDE))
            return false;
        l.code = char(code);
        l.width = int(w);
        l.height = int(h);
        // Both sides are at most 4096 here, so a damaged size asks for 16 MiB at the most.
        l.coverage.resize(size_t(w) * h);
        if (!in.Bytes(l.coverage.data(), l.coverage.size())) return false;
        out.letters.push_back(std::move(l));
    }
    // Leftover bytes also mean failure. On false, `out` may hold the letters read so far.
    return in.Ok() && in.At() == size;
}
