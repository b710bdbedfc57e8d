#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The checksum the game's cache files carry (the pictures' and the music's): FNV-1a, 64 bits, taken
// eight bytes at a time (a byte at a time it cost more than reading the file), enough to tell a
// damaged file from a good one. The state carries over between calls only at multiples of eight
// bytes, so a writer and a reader must feed it in the same pieces.
namespace FileChecksum {

constexpr uint64_t START = 0xcbf29ce484222325ull;

inline uint64_t Of(const void* data, size_t size, uint64_t hash = START) {
    constexpr uint64_t PRIME = 0x100000001b3ull;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        hash ^= word;
        hash *= PRIME;
    }
    for (; i < size; ++i) {
        hash ^= bytes[i];
        hash *= PRIME;
    }
    return hash;
}

}  // namespace FileChecksum
