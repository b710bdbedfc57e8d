#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture;

// The pictures the first frame showed, kept in "pictures.cache" beside the store so that the
// next start reads them instead of painting them again. The file belongs to one build of the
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
    // After the first frame: the pictures it needed (`shown`, already painted). Unless the cache
    // served exactly these, they are written as the new cache now (a failure is said on stderr).
    // Whatever the cache held is let go.
    static void FirstFrameShown(const std::vector<std::shared_ptr<const Texture>>& shown);
    // Writes `pictures` as the cache file in `folder` for `key` at once (atomically: a temporary
    // file renamed over the old one). False, with `problem` said, when it cannot.
    static bool Write(const std::string& folder, const std::string& key,
                      const std::vector<std::shared_ptr<const Texture>>& pictures, std::string& problem);
    // The cache file's full path in `folder`.
    static std::string FilePath(const std::string& folder);
    // Forgets what was read and where (tests).
    static void Reset();
};
