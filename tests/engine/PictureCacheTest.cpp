#include "engine/PictureCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* KEY = "brickwell test build 1";

std::shared_ptr<const Texture> Picture(const std::string& name, int width, int height, uint8_t seed) {
    auto texture = std::make_shared<Texture>(name, width, height);
    auto& rgba = texture->Pixels();
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(seed + i * 7);
    return texture;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        PictureCache::Reset();
        folder = fs::temp_directory_path() / ("brickwell_pictures_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = PictureCache::FilePath(folder.string());
    }
    void TearDown() override {
        PictureCache::Reset();
        fs::remove_all(folder);
    }

    // Writes the two pictures of a first frame as the cache.
    void WriteTwo() {
        std::string problem;
        ASSERT_TRUE(PictureCache::Write(folder.string(), KEY, {Picture("a", 3, 2, 1), Picture("b", 1, 4, 50)}, problem))
            << problem;
    }

    fs::path folder, file;
};

}  // namespace

TEST_F(PictureCacheTest, PicturesWrittenAfterTheFirstFrameAreReadBackOnceAtTheNextStart) {
    WriteTwo();
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    ASSERT_EQ(PictureCache::Open(folder.string(), KEY), 2);

    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    ASSERT_TRUE(PictureCache::Take("a", 3, 2, rgba.data()));
    EXPECT_EQ(rgba, Picture("a", 3, 2, 1)->Pixels());
    // Each picture is handed out once: the texture keeps it from then on.
    EXPECT_FALSE(PictureCache::Take("a", 3, 2, rgba.data()));
    // A picture asked for at another size than it was kept is painted, not read back.
    std::vector<uint8_t> other(2 * 2 * 4, 0);
    EXPECT_FALSE(PictureCache::Take("b", 2, 2, other.data()));
    EXPECT_FALSE(PictureCache::Take("c", 1, 1, other.data()));
}

TEST_F(PictureCacheTest, ACacheOfAnotherBuildIsQuietlyLeftUnused) {
    WriteTwo();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PictureCache::Open(folder.string(), "brickwell test build 2"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    uint8_t rgba[3 * 2 * 4];
    EXPECT_FALSE(PictureCache::Take("a", 3, 2, rgba));
}

TEST_F(PictureCacheTest, ADamagedCacheIsSaidAndLeftUnusedWithoutHarm) {
    WriteTwo();
    const std::vector<uint8_t> good = ReadFile(file);
    const std::vector<std::pair<const char*, std::function<std::vector<uint8_t>()>>> damages = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"not ours", [] { return std::vector<uint8_t>(100, 'x'); }},
        {"cut short", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)); }},
        {"one pixel changed",
         [&] {
             auto bad = good;
             bad[bad.size() - 20] ^= 0x40;
             return bad;
         }},
        {"checksum changed",
         [&] {
             auto bad = good;
             bad.back() ^= 1;
             return bad;
         }},
        {"bytes added", [&] {
             auto bad = good;
             bad.insert(bad.end() - 8, {1, 2, 3});
             return bad;
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        WriteFile(file, damage());
        PictureCache::Reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(PictureCache::Open(folder.string(), KEY), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
        uint8_t rgba[3 * 2 * 4];
        EXPECT_FALSE(PictureCache::Take("a", 3, 2, rgba));
    }
}

TEST_F(PictureCacheTest, TheFirstFrameIsKeptUnlessTheCacheServedExactlyIt) {
    // No cache yet: the first frame's pictures are written.
    PictureCache::Open(folder.string(), KEY);
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1)});
    ASSERT_EQ(PictureCache::Open(folder.string(), KEY), 1);

    // The next start is served the same picture: nothing is written again.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    ASSERT_TRUE(PictureCache::Take("a", 3, 2, rgba.data()));
    fs::remove(file);
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1)});
    EXPECT_FALSE(fs::exists(file));

    // A first frame that shows something new is written anew.
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1), Picture("b", 1, 4, 50)});
    EXPECT_EQ(PictureCache::Open(folder.string(), KEY), 2);
}

TEST_F(PictureCacheTest, WithoutAFolderNothingIsReadOrWritten) {
    EXPECT_EQ(PictureCache::Open("", KEY), 0);
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1)});
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PictureCacheTest, TheFirstFramesTextsAreKeptWithItsPicturesAndReadBackWithTheirSize) {
    PictureCache::Open(folder.string(), KEY);
    EXPECT_TRUE(PictureCache::Collecting());
    std::vector<uint8_t> letters(5 * 3 * 4);
    for (size_t i = 0; i < letters.size(); ++i) letters[i] = uint8_t(i * 11 + 3);
    PictureCache::KeepMade("text 1", 5, 3, letters.data());
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1)});
    EXPECT_FALSE(PictureCache::Collecting());
    // Made after the first frame: not kept.
    PictureCache::KeepMade("text 2", 5, 3, letters.data());
    ASSERT_EQ(PictureCache::Open(folder.string(), KEY), 2);

    int width = 0, height = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(PictureCache::TakeMade("text 1", width, height, got));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(got, letters);
    EXPECT_FALSE(PictureCache::TakeMade("text 2", width, height, got));

    // A start served exactly its first frame from the cache writes nothing.
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    ASSERT_TRUE(PictureCache::Take("a", 3, 2, rgba.data()));
    PictureCache::KeepMade("text 1", 5, 3, got.data());
    fs::remove(file);
    PictureCache::FirstFrameShown({Picture("a", 3, 2, 1)});
    EXPECT_FALSE(fs::exists(file));
}

// Pictures are read from the file when taken, not held in memory beside it from the start: a file
// cut short after it was opened gives what it still holds and no more (the rest is painted), and a
// cache made again in its place (renamed over it) leaves what was opened readable.
TEST_F(PictureCacheTest, PicturesAreReadWhenTakenAndAFileCutShortMeanwhileGivesNoneOfWhatItLost) {
    WriteTwo();
    const std::vector<uint8_t> good = ReadFile(file);
    ASSERT_EQ(PictureCache::Open(folder.string(), KEY), 2);
    WriteFile(file, std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() - 30)));
    std::vector<uint8_t> rgba(3 * 2 * 4, 0);
    ASSERT_TRUE(PictureCache::Take("a", 3, 2, rgba.data()));
    EXPECT_EQ(rgba, Picture("a", 3, 2, 1)->Pixels());
    std::vector<uint8_t> b(1 * 4 * 4, 7);
    EXPECT_FALSE(PictureCache::Take("b", 1, 4, b.data()));
    EXPECT_EQ(b, std::vector<uint8_t>(b.size(), 0)) << "left as the painter expects it: clear";

    WriteFile(file, good);
    ASSERT_EQ(PictureCache::Open(folder.string(), KEY), 2);
    std::string problem;
    ASSERT_TRUE(PictureCache::Write(folder.string(), KEY, {Picture("a", 3, 2, 9)}, problem)) << problem;
    ASSERT_TRUE(PictureCache::Take("b", 1, 4, b.data()));
    EXPECT_EQ(b, Picture("b", 1, 4, 50)->Pixels());
}
