// The music's loop kept in a file: what is read back is the loop to the bit, a file that is not a
// good copy of it is said, played around (live) and made again, and a copy of the game that does
// not hold the data folder never writes it.
#include "engine/LoopCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/ChunkedReads.h"
#include "engine/RenderAhead.h"

namespace fs = std::filesystem;

namespace {

// Pure functions of the position, as the music is; the second is "another track".
void Tone(float* out, int count, int64_t position) {
    for (int i = 0; i < count; ++i) out[i] = float(std::sin(double(position + i) * 0.003) * 0.5);
}
void OtherTone(float* out, int count, int64_t position) {
    for (int i = 0; i < count; ++i) out[i] = float(std::sin(double(position + i) * 0.0031) * 0.5);
}

// Ten whole blocks and a short one.
constexpr int64_t LENGTH = 10500;
constexpr int BLOCK = 1000;

std::vector<float> Live(int64_t from, int count) {
    std::vector<float> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) Tone(&out[size_t(i)], 1, (from + i) % LENGTH);
    return out;
}

// Every block of the loop asked for whole, as the blocks made ahead ask for them.
std::vector<float> EveryBlock(LoopCache& cache) {
    std::vector<float> all(static_cast<size_t>(LENGTH));
    for (int64_t at = 0; at < LENGTH; at += BLOCK)
        cache.Render(all.data() + at, int(std::min<int64_t>(BLOCK, LENGTH - at)), at);
    return all;
}

class LoopCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("brickwell-loopcache-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "music.cache").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // A run of the game: the first samples asked for start the keeper; returns once it settled.
    std::unique_ptr<LoopCache> Run(bool mayWrite, LoopCache::Generator live = Tone) {
        auto cache = std::make_unique<LoopCache>(live, LENGTH, BLOCK, path, mayWrite);
        float first[16];
        cache->Render(first, 16, 0);
        cache->WaitSettled();
        return cache;
    }
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
        return found;
    }

    fs::path folder;
    std::string path;
};

TEST_F(LoopCacheTest, TheLoopReadBackIsTheLiveOneToTheBitInAnyChunksAcrossTheEndAndAfterASeek) {
    {
        auto first = Run(true);
        EXPECT_EQ(first->FilesMade(), 1);
        EXPECT_TRUE(first->Streaming());
    }
    EXPECT_EQ(fs::file_size(path), 48 + 8 * 11 + 4 * LENGTH) << "the header, a sum per block, the samples";
    EXPECT_TRUE(TemporaryFiles().empty());

    // The next run reads the file it finds, through the blocks made ahead as the game plays it.
    auto cache = Run(true);
    EXPECT_EQ(cache->FilesMade(), 0);
    ASSERT_TRUE(cache->Streaming());
    EXPECT_EQ(EveryBlock(*cache), Live(0, int(LENGTH)));
    RenderAhead ahead([&](float* out, int count, int64_t at) { cache->Render(out, count, at); }, LENGTH, BLOCK, 4);
    ExpectChunkedReads(ahead, LENGTH, 9800, [&](int64_t from, int count) { return Live(from, count); });
    EXPECT_GT(ahead.SamplesFromBlocks(), 0);
    EXPECT_GT(cache->SamplesFromFile(), LENGTH) << "the blocks made ahead were read from the file";
}

TEST_F(LoopCacheTest, AFileThatIsNotAGoodCopyIsSaidPlayedLiveAndMadeAgain) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
        LoopCache::Generator madeBy = Tone;
    };
    const auto flip = [](size_t at) {
        return [at](const std::string& file) {
            std::string bytes = ReadFile(file);
            bytes[at] = char(bytes[at] ^ 0x40);
            WriteFile(file, bytes);
        };
    };
    const Case cases[] = {
        {"cut short", [](const std::string& file) { fs::resize_file(file, fs::file_size(file) - 4); }},
        {"empty", [](const std::string& file) { WriteFile(file, ""); }},
        {"of another version", flip(8)},
        {"with a block's sum changed", flip(60)},
        // The header is good: only reading the block, as it plays, finds it.
        {"with a sample changed", flip(size_t(48 + 8 * 11 + 4 * 5432))},
        {"of another track", [](const std::string&) {}, OtherTone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        Run(true, c.madeBy);
        c.damage(path);

        ::testing::internal::CaptureStderr();
        auto cache = Run(true);
        const std::vector<float> played = EveryBlock(*cache);
        cache->WaitSettled();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(played, Live(0, int(LENGTH))) << "every sample is the track's, damaged or not";
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find("synthesized as it plays and the file is made again"), std::string::npos) << said;
        EXPECT_EQ(cache->FilesMade(), 1);
        EXPECT_TRUE(cache->Streaming());
        cache.reset();

        // Made again: the next run reads it without a word.
        ::testing::internal::CaptureStderr();
        auto next = Run(true);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(next->FilesMade(), 0);
        EXPECT_TRUE(next->Streaming());
        EXPECT_EQ(EveryBlock(*next), Live(0, int(LENGTH)));
        EXPECT_EQ(next->SamplesFromFile(), LENGTH);
    }
}

TEST_F(LoopCacheTest, ACopyThatDoesNotHoldTheFolderNeverWritesTheFile) {
    // No file: the loop is synthesized, and nothing is written, not even a temporary file.
    auto cache = Run(false);
    EXPECT_EQ(EveryBlock(*cache), Live(0, int(LENGTH)));
    EXPECT_FALSE(cache->Streaming());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(TemporaryFiles().empty());
    cache.reset();

    // A damaged file is said and played around, and left as it is.
    Run(true);
    std::string bytes = ReadFile(path);
    bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 1);
    WriteFile(path, bytes);
    ::testing::internal::CaptureStderr();
    cache = Run(false);
    EXPECT_EQ(EveryBlock(*cache), Live(0, int(LENGTH)));
    cache->WaitSettled();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(said.find("made again"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_TRUE(TemporaryFiles().empty());
}

// A run that stops while the file is being made leaves nothing half-made behind, and a temporary
// file left by a run that died is cleared by the next one that makes the file.
TEST_F(LoopCacheTest, NoHalfMadeFileStaysBehind) {
    WriteFile(folder / "music.cache.4242.0.tmp", "left by a run that died");
    {
        LoopCache stopped(Tone, LENGTH, BLOCK, path, true);
        float first[16];
        stopped.Render(first, 16, 0);
    }
    // Stopped before, while or after making it: a whole file or none, and no temporary one of its own.
    EXPECT_FALSE(fs::exists(path) && fs::file_size(path) != 48 + 8 * 11 + 4 * LENGTH);
    for (const std::string& name : TemporaryFiles()) EXPECT_EQ(name, "music.cache.4242.0.tmp");
    fs::remove(path);
    Run(true);
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_TRUE(fs::exists(path));
}

}  // namespace
