#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Resources.h"

// A throw-away content folder that the game reads its text resources from while it lives.
class ContentFolder {
public:
    ContentFolder() : previousRoot(Resources::Root()) {
        static int serial = 0;
        root = std::filesystem::temp_directory_path() /
               ("brickwell_content_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(root);
        Resources::SetRoot(root.string());
    }
    ~ContentFolder() {
        Resources::SetRoot(previousRoot);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    // Writes a file under the folder, given as "World_1/level_1.json".
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::path p = root / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Writes `count` playable levels into World_<world>.
    void Levels(int world, int count) {
        for (int l = 1; l <= count; ++l)
            Write("World_" + std::to_string(world) + "/level_" + std::to_string(l) + ".json",
                  R"({"bricks": "x o x x x x x x x x", "time": 60, "difficulty": )" + std::to_string(l) + "}");
    }

    std::filesystem::path root;

private:
    std::string previousRoot;
};
