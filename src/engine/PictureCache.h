#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture;

// The pictures the first frame showed and the texts it drew, kept in "pictures.cache" beside the
// store so that the next start reads them instead of painting them again. The file belongs to one build of the
// game (a key names it) and carries a checksum: a missing file, a file of another build or a
// damaged one is simply not used (a damaged one is said on stderr), and the pictures are painted
// as they always are. The cache never decides what a picture looks like, only whether it is
// painted or read back.
class PictureCache {
public:
    // Reads the cache from `folder` for the build `key`; does nothing when `folder` is empty.
    // Returns the number of pictures it holds.
    static int Open(const std::string& folder, const std::string& key);
    // Copies the cached pixels of picture `name` into `rgba` (width x height x 4 bytes) and lets go
    // of them; false when the cache has no such picture of that size. Safe from any thread.
    static bool Take(const std::string& name, int width, int height, uint8_t* rgba);
    // A picture the drawing side made for the first frame (a text's letters), kept by a name that
    // says all it depends on: the pixels of `name` as the cache holds them, with their size; false
    // when it has none. Safe from any thread.
    static bool TakeMade(const std::string& name, int& width, int& height, std::vector<uint8_t>& pixels);
    // Whether pictures made for the first frame are being collected: a cache folder is open and the
    // first frame is not shown yet.
    static bool Collecting();
    // Hands over a picture made (or taken) for the first frame, to be written with the others.
    static void KeepMade(const std::string& name, int width, int height, const uint8_t* pixels);

    // A picture made by the drawing side, as kept in the file.
    struct Made {
        std::string name;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };

    // After the first frame: the pictures it needed (`shown`, already painted) and those the
    // drawing side made for it. Unless the cache served exactly these, they are written as the new
    // cache now (a failure is said on stderr). Whatever the cache held is let go.
    static void FirstFrameShown(const std::vector<std::shared_ptr<const Texture>>& shown);
    // Writes `pictures` and `made` as the cache file in `folder` for `key` at once (atomically: a
    // temporary file renamed over the old one). False, with `problem` said, when it cannot.
    static bool Write(const std::string& folder, const std::string& key,
                      const std::vector<std::shared_ptr<const Texture>>& pictures, std::string& problem,
                      const std::vector<Made>& made = {});
    // The cache file's full path in `folder`.
    static std::string FilePath(const std::string& folder);
    // Forgets what was read and where (tests).
    static void Reset();
};
