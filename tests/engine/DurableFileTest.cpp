#include "engine/DurableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class DurableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("brickwell_durable_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// What is not a regular file of a sane size is refused at once: never read for ever (a device),
// never waited on (a FIFO with no writer), never taken whole into memory (a huge file).
TEST_F(DurableFileTest, ReadsOnlyRegularFilesWithinTheBound) {
    const fs::path fifo = folder / "fifo", zero = folder / "zero", big = folder / "big", small = folder / "small",
                   link = folder / "link", dangling = folder / "dangling";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", zero);
    std::ofstream(big) << std::string(5000, 'a');
    std::ofstream(small) << "{}";
    fs::create_symlink(small, link);
    fs::create_symlink(folder / "nowhere", dangling);
    struct Case {
        fs::path path;
        DurableFile::ReadStatus status;
        const char* said;
    } cases[] = {
        {fifo, DurableFile::ReadStatus::NotRegular, "a pipe"},
        {zero, DurableFile::ReadStatus::NotRegular, "a device"},
        {folder, DurableFile::ReadStatus::NotRegular, "a folder"},
        {big, DurableFile::ReadStatus::TooLarge, "far too large"},
        {dangling, DurableFile::ReadStatus::Missing, "does not exist"},
        {folder / "absent", DurableFile::ReadStatus::Missing, "does not exist"},
        {small, DurableFile::ReadStatus::Ok, ""},
        {link, DurableFile::ReadStatus::Ok, ""},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string text = "left over", problem;
        EXPECT_EQ(DurableFile::Read(c.path.string(), 4096, text, problem), c.status);
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        EXPECT_EQ(text, c.status == DurableFile::ReadStatus::Ok ? "{}" : "");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Every write has a temporary file of its own, so two writers never write into one file, and
// a write leaves no temporary file behind.
TEST_F(DurableFileTest, WritesReplaceTheFileWholeThroughTemporaryNamesOfTheirOwn) {
    const std::string path = (folder / "state.json").string();
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) names.insert(DurableFile::TemporaryPath(path));
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(names.begin()->find(std::to_string(::getpid())), std::string::npos);

    std::string error, text, problem;
    ASSERT_TRUE(DurableFile::Write(path, "first", error)) << error;
    ASSERT_TRUE(DurableFile::Write(path, "second", error)) << error;
    ASSERT_EQ(DurableFile::Read(path, 100, text, problem), DurableFile::ReadStatus::Ok);
    EXPECT_EQ(text, "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A folder that cannot be written: the old contents stay, and the error says where.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool writable = ::access(folder.c_str(), W_OK) == 0;  // root writes anyway
    if (!writable) {
        EXPECT_FALSE(DurableFile::Write(path, "third", error));
        EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
        ASSERT_EQ(DurableFile::Read(path, 100, text, problem), DurableFile::ReadStatus::Ok);
        EXPECT_EQ(text, "second");
    }
    fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
