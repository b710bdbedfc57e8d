// Texts the game keeps in its data folder, and numbers it puts together from kept letters, are
// SDL2_ttf's own pictures to the bit; a damaged file is said and made again; SDL2_ttf is loaded
// only for a text not kept, and let go of.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "TestFiles.h"
#include "engine/LetterSet.h"
#include "engine/TextCache.h"
#include "platform/FontLibrary.h"

namespace fs = std::filesystem;

namespace {

// SDL2_ttf's own picture of `text`, as its coverage.
bool Drawn(FontLibrary& fonts, const std::string& text, int size, bool bold, int outline, int wrap, int align, int& w,
           int& h, std::vector<uint8_t>& coverage) {
    std::vector<uint8_t> argb;
    if (!fonts.Render(fonts.Face(size, bold, outline), text, wrap, align, w, h, argb)) return false;
    coverage.resize(argb.size() / 4);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = argb[4 * i + 3];
    return true;
}

class KeptTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        if (!fonts.Open(problem)) GTEST_SKIP() << problem;
        folder = fs::temp_directory_path() / ("brickwell-kept-texts-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A text as the player draws it: from the cache or drawn and kept.
    struct Text {
        std::string text;
        int size = 0;
        bool bold = false;
        int outline = 0, wrap = 0, align = 1;
        std::string Name(const FontLibrary&) const {
            return std::to_string(size) + " " + std::to_string(bold) + " " + std::to_string(wrap) +
                   " " + std::to_string(align) + " " + std::to_string(outline) + "\n" + text;
        }
    };
    // Draws `t` as the player does when it is not kept, and keeps it.
    void DrawAndKeep(FontLibrary& f, const Text& t) {
        int w = 0, h = 0;
        std::vector<uint8_t> argb;
        ASSERT_TRUE(f.Render(f.Face(t.size, t.bold, t.outline), t.text, t.wrap, t.align, w, h, argb));
        f.Keep(t.Name(f), t.text, t.size, t.bold, t.outline, t.wrap > 0, w, h, argb);
    }

    FontLibrary fonts;
    fs::path folder;
};

}  // namespace

// The letters' model against SDL2_ttf's own lines: numbers at the sizes the game draws them at on a
// phone's screen and a large one, with and without their outline, put together to the bit.
TEST_F(KeptTextsTest, NumbersPutTogetherAreSDL2ttfsOwnToTheBit) {
    const std::vector<std::tuple<int, bool, int>> faces = {
        {19, true, 0}, {19, true, 1}, {29, true, 2}, {33, true, 2}, {45, true, 3},  // 540x960
        {51, true, 4}, {60, true, 4}, {78, true, 0}, {118, true, 8}, {16, false, 0},  // 1080x2520, regular
    };
    const std::vector<std::string> numbers = {"0", "7", "+1", "-12", "3/10", "10/10", "1:23", "59:09", "1234567890",
                                              "111", "4444", "+40", "2/3:1-0", "1.5", "0.25"};
    for (const auto& [size, bold, outline] : faces) {
        LetterSet set;
        EXPECT_TRUE(fonts.MakeLetters(size, bold, outline, set)) << size << " " << outline;
        ASSERT_TRUE(set.usable) << size << " " << outline;
        std::string present;
        for (const auto& l : set.letters) present += l.code;
        EXPECT_EQ(present, LetterSet::CHARACTERS) << size << " " << outline;
        for (const std::string& text : numbers) {
            int w = 0, h = 0, cw = 0, ch = 0;
            std::vector<uint8_t> drawn, composed;
            ASSERT_TRUE(Drawn(fonts, text, size, bold, outline, 0, 1, w, h, drawn));
            ASSERT_TRUE(set.Compose(text, cw, ch, &composed)) << text;
            EXPECT_EQ(std::make_pair(cw, ch), std::make_pair(w, h)) << text << " at " << size << " outline " << outline;
            EXPECT_TRUE(composed == drawn) << text << " at " << size << " outline " << outline;
            if (outline == 0) {
                EXPECT_EQ(float(cw), fonts.Measure(text, size, bold)) << text;
            }
        }
        // A text with a letter outside the set is never put together.
        int w = 0, h = 0;
        EXPECT_FALSE(set.Compose("12a", w, h, nullptr));
        EXPECT_FALSE(set.Compose("1 2", w, h, nullptr));
        EXPECT_FALSE(set.Compose("", w, h, nullptr));
    }
}

// Labels, wrapped texts, outlines and numbers kept by one start are read back by the next exactly
// as SDL2_ttf draws them, without loading it; so are their measures.
TEST_F(KeptTextsTest, ALaterStartDrawsKeptTextsAsDrawnWithoutTheFontLibrary) {
    const std::vector<Text> texts = {
        {"SCORE", 19, true, 0, 0, 1},
        {"TAP TO HOLD", 14, true, 0, 110, 1},
        {"Brickwell keeps your scores, stars and settings on this device only.", 21, false, 0, 405, 1},
        {"Left aligned, and wrapped over lines", 18, false, 0, 120, 0},
        {"GAME OVER", 40, true, 3, 0, 1},
        {"+1", 37, true, 3, 0, 1},
        {"+1", 37, true, 0, 0, 1},
    };
    {
        FontLibrary first;
        std::string problem;
        ASSERT_TRUE(first.Open(problem));
        first.KeepTextsIn(folder.string(), "build 1");
        for (const Text& t : texts) DrawAndKeep(first, t);
        first.Measure("PLAY", 30, true);
    }  // written as it goes
    ASSERT_TRUE(fs::exists(folder / TextCache::FILE_NAME));

    FontLibrary later;
    std::string problem;
    ASSERT_TRUE(later.Open(problem));
    later.KeepTextsIn(folder.string(), "build 1");
    std::vector<std::vector<uint8_t>> kept;
    std::vector<std::pair<int, int>> sizes;
    for (const Text& t : texts) {
        int w = 0, h = 0;
        std::vector<uint8_t> coverage;
        EXPECT_TRUE(later.Kept(t.Name(later), t.text, t.size, t.bold, t.outline, t.wrap > 0, w, h, coverage)) << t.text;
        kept.push_back(coverage);
        sizes.push_back({w, h});
    }
    // Numbers at the size and outline of a number kept: put together, never drawn.
    int w = 0, h = 0;
    std::vector<uint8_t> number;
    const Text score{"+30", 37, true, 3, 0, 1};
    EXPECT_TRUE(later.Kept(score.Name(later), score.text, 37, true, 3, false, w, h, number));
    const float playWidth = later.Measure("PLAY", 30, true);
    EXPECT_EQ(later.Loads(), 0);
    EXPECT_FALSE(later.Loaded());

    for (size_t i = 0; i < texts.size(); ++i) {
        const Text& t = texts[i];
        int dw = 0, dh = 0;
        std::vector<uint8_t> drawn;
        ASSERT_TRUE(Drawn(fonts, t.text, t.size, t.bold, t.outline, t.wrap, t.align, dw, dh, drawn));
        EXPECT_EQ(sizes[i], std::make_pair(dw, dh)) << t.text;
        EXPECT_TRUE(kept[i] == drawn) << t.text;
    }
    int dw = 0, dh = 0;
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(Drawn(fonts, "+30", 37, true, 3, 0, 1, dw, dh, drawn));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(dw, dh));
    EXPECT_TRUE(number == drawn);
    EXPECT_EQ(playWidth, fonts.Measure("PLAY", 30, true));

    // Another build's file is not read.
    FontLibrary otherBuild;
    ASSERT_TRUE(otherBuild.Open(problem));
    otherBuild.KeepTextsIn(folder.string(), "build 2");
    std::vector<uint8_t> coverage;
    EXPECT_FALSE(otherBuild.Kept(texts[0].Name(otherBuild), texts[0].text, 19, true, 0, false, w, h, coverage));
}

// A miss loads SDL2_ttf and draws right; idle, it is let go of (faces, files and library), and the
// next miss loads it again and draws right again.
TEST_F(KeptTextsTest, AMissLoadsTheFontLibraryWhichIsLetGoOfAndLoadedAgain) {
    FontLibrary f;
    std::string problem;
    ASSERT_TRUE(f.Open(problem));
    f.KeepTextsIn(folder.string(), "build 1");
    EXPECT_EQ(f.Loads(), 0);
    const Text label{"NEXT", 19, true, 0, 0, 1};
    int w = 0, h = 0;
    std::vector<uint8_t> coverage;
    EXPECT_FALSE(f.Kept(label.Name(f), label.text, 19, true, 0, false, w, h, coverage));
    DrawAndKeep(f, label);
    EXPECT_EQ(f.Loads(), 1);
    f.LetGo();
    EXPECT_FALSE(f.Loaded());
    EXPECT_TRUE(f.Kept(label.Name(f), label.text, 19, true, 0, false, w, h, coverage));
    EXPECT_EQ(f.Loads(), 1);

    const Text other{"HOLD", 23, true, 2, 0, 1};
    DrawAndKeep(f, other);
    EXPECT_EQ(f.Loads(), 2);
    std::vector<uint8_t> kept, drawn;
    int dw = 0, dh = 0;
    ASSERT_TRUE(f.Kept(other.Name(f), other.text, 23, true, 2, false, w, h, kept));
    ASSERT_TRUE(Drawn(fonts, other.text, 23, true, 2, 0, 1, dw, dh, drawn));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(dw, dh));
    EXPECT_TRUE(kept == drawn);
}

// A damaged, cut or planted file is said on stderr and not used: the texts are drawn anew (and
// right), and the next save makes the file again, whole.
TEST_F(KeptTextsTest, ADamagedFileIsSaidAndMadeAgain) {
    const Text label{"LINES", 19, true, 0, 0, 1};
    {
        FontLibrary first;
        std::string problem;
        ASSERT_TRUE(first.Open(problem));
        first.KeepTextsIn(folder.string(), "build 1");
        DrawAndKeep(first, label);
    }
    const fs::path path = folder / TextCache::FILE_NAME;
    const std::string good = ReadFile(path);
    ASSERT_GT(good.size(), 64u);
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = char(s[at] ^ 0x20);
        return s;
    };
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut in its index", good.substr(0, 40)},
        {"cut in its pictures", good.substr(0, good.size() - 7)},
        {"a byte of its index changed", flipped(30)},
        {"a byte of a picture changed", flipped(good.size() - 20)},
        {"not ours", std::string(200, 'x')},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : damages) {
        WriteFile(path, bytes);
        FontLibrary later;
        std::string problem;
        ASSERT_TRUE(later.Open(problem));
        testing::internal::CaptureStderr();
        later.KeepTextsIn(folder.string(), "build 1");
        int w = 0, h = 0;
        std::vector<uint8_t> coverage;
        const bool served = later.Kept(label.Name(later), label.text, 19, true, 0, false, w, h, coverage);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(served) << what;
        if (!bytes.empty()) {
            EXPECT_NE(said.find("damaged"), std::string::npos) << what << ": " << said;
        }
        DrawAndKeep(later, label);
        std::string problemSaving;
        later.LetGo();  // written now
        EXPECT_EQ(ReadFile(path).size(), good.size()) << what;

        FontLibrary again;
        ASSERT_TRUE(again.Open(problem));
        again.KeepTextsIn(folder.string(), "build 1");
        EXPECT_TRUE(again.Kept(label.Name(again), label.text, 19, true, 0, false, w, h, coverage)) << what;
    }
}

// What another folder's cache keeps (the texts made ahead for a window's size) is taken in where
// this one lacks it, and a number's letters where that set holds more; this cache's own stay. It
// outlives that folder once saved. A cache of other fonts, library or build gives nothing.
TEST(TextCacheAdoptTest, TakesInWhatItLacksAndKeepsItOnceTheOtherFolderIsGone) {
    const fs::path root = fs::temp_directory_path() / ("brickwell-texts-adopt-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "ours");
    auto letters = [](std::string codes) {
        LetterSet set;
        set.usable = true;
        for (char c : codes) set.letters.push_back({c, 64 * 9, 0, 8, 9, 2, std::vector<uint8_t>(18, uint8_t(c))});
        return set;
    };
    const std::vector<uint8_t> mine(6, 1), theirsToo(6, 2), onlyTheirs(4, 3);
    auto open = [&](TextCache& cache, const std::string& folder, const std::string& key, const std::string& fonts) {
        cache.Open(folder, key);
        cache.SetFonts(fonts);
        cache.SetLibrary("libSDL2_ttf 1 2");
    };
    auto make = [&](const std::string& name, const std::string& key, const std::string& fonts) {
        fs::create_directories(root / name);
        TextCache cache;
        open(cache, (root / name).string(), key, fonts);
        cache.KeepPicture("SCORE", 3, 2, theirsToo.data());
        cache.KeepPicture("PAUSED", 2, 2, onlyTheirs.data());
        cache.KeepLetters("letters 40", letters("0123456789+"));
        cache.KeepLetters("letters 41", letters("+"));
        cache.KeepMeasure("measure PAUSED", 77);
        std::string problem;
        ASSERT_TRUE(cache.Save(problem)) << problem;
    };
    make("ahead", "build 1", "fonts 1");
    make("other fonts", "build 1", "fonts 2");
    make("other build", "build 2", "fonts 1");
    {
        TextCache ours;
        open(ours, (root / "ours").string(), "build 1", "fonts 1");
        ours.KeepPicture("SCORE", 3, 2, mine.data());
        ours.KeepLetters("letters 40", letters("+1"));
        ours.KeepLetters("letters 41", letters("+13"));
        EXPECT_EQ(ours.Adopt((root / "other fonts").string()), 0);
        EXPECT_EQ(ours.Adopt((root / "other build").string()), 0);
        EXPECT_EQ(ours.Adopt((root / "nowhere").string()), 0);
        EXPECT_EQ(ours.Adopt((root / "ahead").string()), 2);  // PAUSED and the fuller letters 40
        // Read from that file until saved, and kept once it has gone.
        int w = 0, h = 0;
        std::vector<uint8_t> coverage;
        ASSERT_TRUE(ours.Picture("PAUSED", w, h, coverage));
        EXPECT_EQ(coverage, onlyTheirs);
        std::string problem;
        ASSERT_TRUE(ours.Save(problem)) << problem;
        fs::remove_all(root / "ahead");
    }
    TextCache later;
    EXPECT_EQ(later.Open((root / "ours").string(), "build 1"), 4);
    later.SetFonts("fonts 1");
    int w = 0, h = 0, width = 0;
    std::vector<uint8_t> coverage;
    ASSERT_TRUE(later.Picture("SCORE", w, h, coverage));
    EXPECT_EQ(coverage, mine);
    ASSERT_TRUE(later.Picture("PAUSED", w, h, coverage));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(2, 2));
    EXPECT_EQ(coverage, onlyTheirs);
    ASSERT_NE(later.Letters("letters 40"), nullptr);
    EXPECT_EQ(later.Letters("letters 40")->letters.size(), 11u);
    ASSERT_NE(later.Letters("letters 41"), nullptr);
    EXPECT_EQ(later.Letters("letters 41")->letters.size(), 3u);
    EXPECT_TRUE(later.Measure("measure PAUSED", width));
    EXPECT_EQ(width, 77);
    fs::remove_all(root);
}
