/*
 * Saves a window's place and size to a folder and reads them back, feeds the loader damaged files,
 * and parses the window and data folder options from argument arrays. The file tests share a
 * fixture that gives each test an empty folder of its own and removes it afterwards. Loading
 * answers in two ways, with a result that tests false when nothing usable was read and with a
 * problem text, so the tests check both.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runner/CommandLine.h"
#include "runner/WindowState.h"

namespace fs = std::filesystem;

namespace {

class WindowStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs going on at the same time out of each
        // other's folders.
        folder =
            fs::temp_directory_path() / ("brickwell-window-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // test loads it.
    void Write(const std::string& text) { std::ofstream(folder / WindowState::FILE_NAME) << text; }
    fs::path folder;
};

TEST_F(WindowStateTest, KeepsThePlaceAndSizeForTheNextStart) {
    std::string problem;
    EXPECT_FALSE(WindowState::Load(folder.string(), problem));
    EXPECT_EQ(problem, "") << "no file yet is no problem";

    // The negative x must survive the round trip: it is a valid place, not a sign of a bad file.
    WindowState state{-20, 300, 700, 1000};
    ASSERT_TRUE(state.Save(folder.string(), problem)) << problem;
    auto back = WindowState::Load(folder.string(), problem);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -20);
    EXPECT_EQ(back->y, 300);
    EXPECT_EQ(back->width, 700);
    EXPECT_EQ(back->height, 1000);
    EXPECT_FALSE(fs::exists(folder / "window.json.tmp"));
}

TEST_F(WindowStateTest, AnUnusableFileMeansTheDefaultWindowAndSaysWhy) {
    // In order: nothing at all, a missing height, a height too small, one beyond a 32-bit int, a
    // number given as a string, an array instead of an object, and bytes that are not UTF-8.
    const char* files[] = {
        "",
        "{\"x\": 1, \"y\": 2, \"width\": 300}",
        "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 5}",
        "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": 99999999999}",
        "{\"x\": \"1\", \"y\": 2, \"width\": 300, \"height\": 400}",
        "[1, 2, 300, 400]",
        "\xff\xfe garbage",
    };
    for (const char* text : files) {
        Write(text);
        // Declared anew for each file, so a message left by the previous one cannot satisfy the
        // check.
        std::string problem;
        EXPECT_FALSE(WindowState::Load(folder.string(), problem)) << text;
        EXPECT_NE(problem.find("window.json"), std::string::npos) << text;
    }
}

TEST(WindowOptionsTest, FullscreenDataFolderAndAGivenSize) {
    const char* plain[] = {"brickwell"};
    CommandLine none = CommandLine::Parse(1, plain);
    EXPECT_FALSE(none.fullscreen);
    EXPECT_FALSE(none.windowGiven);
    EXPECT_EQ(none.dataDir, "");

    const char* all[] = {"brickwell", "--fullscreen", "--data-dir", "/tmp/saves", "--window", "600x900"};
    CommandLine o = CommandLine::Parse(6, all);
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.windowGiven);
    EXPECT_EQ(o.dataDir, "/tmp/saves");

    // The option comes last with no value after it; the parser must report that rather than read
    // past the count.
    const char* noFolder[] = {"brickwell", "--data-dir"};
    EXPECT_NE(CommandLine::Parse(2, noFolder).error.find("--data-dir"), std::string::npos);
    const char* emptyFolder[] = {"brickwell", "--data-dir", ""};
    EXPECT_NE(CommandLine::Parse(3, emptyFolder).error.find("--data-dir"), std::string::npos);
}

}  // namespace
