#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads the fields of one of the game's cache files in order, little-endian; any read past the end
// marks the whole reading bad, so a cut or tampered file is told apart from a sound one by Ok()
// alone, with no field read out of bounds.
class ByteReader {
public:
    ByteReader(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}
    bool Bytes(void* out, size_t n) {
        if (!ok || n > size - at) return ok = false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    bool Skip(size_t n) {
        if (!ok || n > size - at) return ok = false;
        at += n;
        return true;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        if (!Bytes(b, 4)) return 0;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint64_t U64() {
        const uint64_t low = U32();
        return low | uint64_t(U32()) << 32;
    }
    // A string of at most `longest` bytes, its length first; a longer one marks the reading bad.
    std::string Text(size_t longest) {
        const uint32_t n = U32();
        if (n > longest) {
            ok = false;
            return {};
        }
        std::string s(n, '\0');
        Bytes(s.data(), n);
        return ok ? s : std::string();
    }
    bool Ok() const { return ok; }
    size_t At() const { return at; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;
};
