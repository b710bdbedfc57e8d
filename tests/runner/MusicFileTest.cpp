// The real program in a window (SDL's dummy video and sound drivers): the music's loop is kept in
// the data folder by the copy of the game that holds the folder, never by a second copy, and a
// damaged file is said and made again; the effects kept beside it are what a later start plays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "app/MusicTrack.h"
#include "app/SoundSynth.h"
#include "engine/FileChecksum.h"
#include "runner/GameProcess.h"

namespace fs = std::filesystem;

namespace {

// Header, one sum per block of 11025 samples, the samples as floats.
constexpr uintmax_t FILE_BYTES = 48 + 8 * 244 + 4 * uintmax_t(SoundSynth::MUSIC_LENGTH_SAMPLES);

class MusicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::string(BRICKWELL_BINARY_DIR) + "/brickwell";
        if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
        folder = fs::temp_directory_path() / ("brickwell-music-file-test-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        music = folder / "data" / SoundSynth::MUSIC_CACHE_FILE;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Plays the game on the home screen until `done` holds (or `limit` passes), then quits it as
    // Ctrl+C does; returns what it said on stderr.
    std::string Play(const std::function<bool()>& done, std::chrono::seconds limit,
                     const std::vector<std::string>& more = {}, const std::string& sound = "dummy") {
        return Watch([&](pid_t) { return done(); }, limit, sound, more);
    }
    // The same, `done` watching the game's process.
    std::string Watch(const std::function<bool(pid_t)>& done, std::chrono::seconds limit,
                      const std::string& sound = "dummy", const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {game, "--data-dir", (folder / "data").string()};
        args.insert(args.end(), more.begin(), more.end());
        // SDL's disk driver writes what the game plays to a file (16-bit stereo).
        return RunGameUntil(args,
                            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=" + sound,
                             "SDL_DISKAUDIOFILE=" + (folder / "played.raw").string()},
                            folder / "stderr.txt", done, limit);
    }
    // Turns the music on or off as a player does, by its button on the home screen (a headless
    // run in the same folder); returns the setting the run ended with.
    std::string TapTheMusicButton() {
        const fs::path script = folder / "music.json";
        WriteFile(script, R"({"seed": 7, "scene": 0, "frames": 40, "events": [{"frame": 30, "tap": "musicBtn"}]})");
        const std::string command = "'" + game + "' --headless --data-dir '" + (folder / "data").string() +
                                    "' --script '" + script.string() + "' > '" + (folder / "headless.txt").string() +
                                    "' 2>&1";
        if (std::system(command.c_str()) != 0) return "failed: " + ReadFile(folder / "headless.txt");
        const std::string said = ReadFile(folder / "headless.txt");
        const size_t at = said.rfind("\"music_enabled\":");
        return at == std::string::npos ? "no setting" : said.substr(at, 17);
    }
    // The file's identity: a file made again is renamed over the old one, so it is another.
    ino_t Inode() const {
        struct stat st {};
        return ::stat(music.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    bool NoTemporaryFile() const {
        for (const auto& entry : fs::directory_iterator(folder / "data"))
            if (entry.path().extension() == ".tmp") return false;
        return true;
    }

    std::string game;
    fs::path folder, music;
};

TEST_F(MusicFileTest, TheCopyThatHoldsTheFolderKeepsTheMusicAndMendsItASecondCopyNever) {
    // Another copy holds the folder: this one plays the music live and writes none of it.
    {
        const int lock = ::open((folder / "data" / "prefs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        const std::string said = Play([] { return false; }, std::chrono::seconds(4));
        ::close(lock);
        EXPECT_NE(said.find("another copy of the game"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(music)) << said;
        EXPECT_TRUE(NoTemporaryFile());
    }

    // Alone on the folder, it makes the file once the start's own work is done.
    std::string said = Play([&] { return fs::exists(music); }, std::chrono::seconds(90));
    ASSERT_TRUE(fs::exists(music)) << said;
    EXPECT_EQ(fs::file_size(music), FILE_BYTES);
    EXPECT_EQ(said.find("Music"), std::string::npos) << said;

    // A sample changed on the disk is found as it plays (here three seconds in), said, played
    // live, and the file is made again.
    std::string bytes = ReadFile(music);
    const size_t at = 48 + 8 * 244 + 4 * 3 * 44100;
    bytes[at] = char(bytes[at] ^ 0x10);
    WriteFile(music, bytes);
    const ino_t damaged = Inode();
    said = Play([&] { return Inode() != damaged; }, std::chrono::seconds(90));
    EXPECT_NE(said.find("music.cache\" has a damaged block"), std::string::npos) << said;
    EXPECT_NE(ReadFile(music)[at], bytes[at]) << said;
    EXPECT_EQ(fs::file_size(music), FILE_BYTES);
    EXPECT_TRUE(NoTemporaryFile());
}

// Every effect's sample in an effects file set to `value`, with its checksums made to match: a
// file the game cannot tell from its own, whose effects no synthesis would ever give.
void SetEveryEffectSample(const fs::path& file, float value) {
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 40u);
    const auto get = [&](size_t at, int size) {
        uint64_t v = 0;
        std::memcpy(&v, bytes.data() + at, size_t(size));
        return v;
    };
    const auto put = [&](size_t at, uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); };
    const size_t block = get(12, 4), blocks = get(16, 4), length = get(24, 8);
    const size_t samplesAt = 40 + 8 * blocks + 8;
    ASSERT_EQ(bytes.size(), samplesAt + 4 * length);
    for (size_t i = 0; i < length; ++i) std::memcpy(bytes.data() + samplesAt + 4 * i, &value, 4);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t n = std::min(block, length - b * block);
        put(40 + 8 * b, FileChecksum::Of(bytes.data() + samplesAt + 4 * b * block, 4 * n));
    }
    put(samplesAt - 8, FileChecksum::Of(bytes.data(), samplesAt - 8));
    WriteFile(file, bytes);
}

// The first start (the bot playing) synthesizes the effects and keeps them; the next one plays
// what the file holds, synthesizing none: here every sample of the file is far over full scale, so
// what the game played (through SDL's disk driver) reaches full scale, which the synthesized
// effects and the music never do.
TEST_F(MusicFileTest, AWarmStartPlaysTheEffectsFromTheirFile) {
    const fs::path effects = folder / "data" / SoundSynth::EFFECTS_CACHE_FILE;
    std::string said = Play([&] { return fs::exists(effects); }, std::chrono::seconds(90), {"--autoplay"});
    ASSERT_TRUE(fs::exists(effects)) << said;
    SetEveryEffectSample(effects, 1000.0f);
    const std::string planted = ReadFile(effects);

    said = Play([] { return false; }, std::chrono::seconds(5), {"--autoplay"}, "disk");
    EXPECT_EQ(said.find("effects.cache"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(effects), planted) << "the file was not made again";
    const std::string played = ReadFile(folder / "played.raw");
    std::vector<int16_t> samples(played.size() / 2);
    std::memcpy(samples.data(), played.data(), 2 * samples.size());
    ASSERT_GT(samples.size(), 44100u) << said;
    const auto loud = std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s == 32767; });
    EXPECT_GT(loud, 1000) << "the effects were not played from their file";
}

// The game's threads by name, and whether it holds `file` open.
std::set<std::string> ThreadNames(pid_t pid) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::string name = ReadFile(task.path() / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        names.insert(name);
    }
    return names;
}

bool HoldsOpen(pid_t pid, const fs::path& file) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fs::read_symlink(fd.path(), ec) == file) return true;
    return false;
}

// A warm start with the music turned off reads none of it and starts no thread for it; with the
// music on again, what the device plays is the composed track from its first sample on, without a
// gap, and its blocks are read ahead.
TEST_F(MusicFileTest, AWarmStartWithTheMusicOffReadsNoneOfItAndWithItOnPlaysItFromItsFirstSample) {
    std::string said = Play([&] { return fs::exists(music); }, std::chrono::seconds(90));
    ASSERT_TRUE(fs::exists(music)) << said;
    ASSERT_EQ(TapTheMusicButton(), "\"music_enabled\":0");

    std::set<std::string> threads;
    bool opened = false;
    auto start = std::chrono::steady_clock::now();
    const auto watch = [&](pid_t pid) {
        const auto names = ThreadNames(pid);
        threads.insert(names.begin(), names.end());
        opened = opened || HoldsOpen(pid, music);
        return std::chrono::steady_clock::now() - start > std::chrono::seconds(5);
    };
    said = Watch(watch, std::chrono::seconds(20));
    EXPECT_FALSE(opened) << "the music's file was read: " << said;
    EXPECT_EQ(threads.count("music ahead") + threads.count("music file"), 0u) << said;
    EXPECT_EQ(threads.count("effects file"), 1u) << "the watch saw the game's threads: " << said;

    ASSERT_EQ(TapTheMusicButton(), "\"music_enabled\":1");
    threads.clear();
    start = std::chrono::steady_clock::now();
    said = Watch(watch, std::chrono::seconds(20), "disk");
    EXPECT_TRUE(opened) << said;
    EXPECT_EQ(threads.count("music ahead"), 1u) << said;
    // The device's left channel from its first sound on, beside the composed track from its first
    // sample that is not silence at 16 bits: two seconds of it, to the bit.
    const std::string played = ReadFile(folder / "played.raw");
    std::vector<int16_t> left(played.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], played.data() + 4 * i, 2);
    const size_t heard = size_t(std::find_if(left.begin(), left.end(), [](int16_t v) { return v != 0; }) - left.begin());
    const int seconds2 = 2 * 44100;
    ASSERT_GE(left.size(), heard + size_t(seconds2)) << said;
    const MusicTrack composed;
    std::vector<float> track(size_t(seconds2) + 44100);
    composed.Render(track.data(), int(track.size()), 0);
    std::vector<int16_t> want;
    for (float x : track) {
        ASSERT_LE(std::fabs(x), 0.9f) << "the music is never loud enough to be limited";
        const auto v = int16_t(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f));
        if (v != 0 || !want.empty()) want.push_back(v);
    }
    want.resize(size_t(seconds2));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), left.begin() + std::ptrdiff_t(heard)))
        << "the music's first two seconds are not the composed ones";
}

}  // namespace
