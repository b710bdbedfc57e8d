#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Whole files byte for byte, for tests that plant a file for the game or look at what it wrote.

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes `text` as the whole file, replacing what was there.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
