#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PrefKinds.h"
#include "engine/PrefStore.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::string_literals;

namespace {

// A store file with a valid seal around the given body, as a (possibly newer) game would write it.
std::string Sealed(json body) {
    body["checksum"] = PrefStore::Checksum(body.dump());
    return body.dump();
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrefStore::Reset();
        // The store on its own: no game has said which keys are plain.
        PrefKinds::SetPlainRule({});
        folder =
            fs::temp_directory_path() / ("brickwell_prefstore_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override {
        PrefStore::Reset();
        PrefKinds::SetPlainRule({});
        fs::remove_all(folder);
    }

    fs::path File(const char* suffix = "") const { return folder / (std::string("prefs.json") + suffix); }

    // Starts the store afresh on the folder, as a new launch of the game would.
    PrefStore::LoadResult Relaunch() {
        PrefStore::Reset();
        return PrefStore::Open(folder.string());
    }

    fs::path folder;
};

TEST_F(PrefStoreTest, BoolIsTrueOnlyForAStoredProtectedOne) {
    PrefStore::SetBool("on", true);
    PrefStore::SetBool("off", false);
    PrefStore::SetInt("two", 2);
    PrefStore::SetString("text", "1");
    PrefStore::SetPlainInt("plain", 1);

    EXPECT_TRUE(PrefStore::GetBool("on", false));
    EXPECT_FALSE(PrefStore::GetBool("off", true));
    EXPECT_FALSE(PrefStore::GetBool("two", true));
    EXPECT_FALSE(PrefStore::GetBool("text", true));
    EXPECT_FALSE(PrefStore::GetBool("plain", true));
    EXPECT_TRUE(PrefStore::GetBool("absent", true));
    EXPECT_FALSE(PrefStore::GetBool("absent", false));

    const PrefStore::Entry& on = PrefStore::Entries().at("on");
    EXPECT_TRUE(on.isProtected && on.isInt);
    EXPECT_EQ(on.intValue, 1);
    EXPECT_EQ(PrefStore::GetInt("off", 9), 0);
}

TEST_F(PrefStoreTest, LongIsProtectedDecimalTextAndBadTextReadsTheDefault) {
    for (int64_t value : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{0}, int64_t{1} << 40,
                          std::numeric_limits<int64_t>::max()}) {
        PrefStore::SetLong("long", value);
        EXPECT_EQ(PrefStore::GetLong("long", 5), value);
    }
    PrefStore::SetLong("long", -42);
    EXPECT_EQ(PrefStore::GetString("long"), "-42");
    EXPECT_TRUE(PrefStore::Entries().at("long").isProtected);

    EXPECT_EQ(PrefStore::GetLong("absent", 77), 77);
    EXPECT_EQ(PrefStore::GetLong("absent"), 0);
    for (const char* bad : {"", "12a", " 12", "+12", "1.5", "abc", "9223372036854775808"}) {
        SCOPED_TRACE(bad);
        PrefStore::SetString("bad", bad);
        EXPECT_EQ(PrefStore::GetLong("bad", 77), 77);
    }
    PrefStore::SetInt("int", 12);
    EXPECT_EQ(PrefStore::GetLong("int", 77), 77);
}

TEST_F(PrefStoreTest, DoubleIsPlainTextThatReadsBackExactly) {
    const double values[] = {0.1,     1.0 / 3.0,      -0.0, 5e-324,
                             DBL_MAX, -123456789.125, 1e21, std::numeric_limits<double>::infinity()};
    for (double value : values) {
        SCOPED_TRACE(value);
        PrefStore::SetDouble("d", value);
        double read = PrefStore::GetDouble("d", 7.0);
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0);
    }
    PrefStore::SetDouble("d", 0.1);
    EXPECT_FALSE(PrefStore::Entries().at("d").isProtected);
    EXPECT_EQ(PrefStore::GetPlainString("d"), "0.1");
}

TEST_F(PrefStoreTest, DoubleReadingRules) {
    EXPECT_EQ(PrefStore::GetDouble("absent", 2.5), 2.5);
    EXPECT_EQ(PrefStore::GetDouble("absent"), 0.0);
    PrefStore::SetPlainString("empty", "");
    EXPECT_EQ(PrefStore::GetDouble("empty", 2.5), 0.0);
    // "0,1" is how a comma-decimal language would have written 0.1; it does not parse.
    for (const char* bad : {"abc", "0,1", "1.5x", " 1.5"}) {
        SCOPED_TRACE(bad);
        PrefStore::SetPlainString("bad", bad);
        EXPECT_EQ(PrefStore::GetDouble("bad", 2.5), 2.5);
    }
    PrefStore::SetString("protected", "1.5");
    EXPECT_EQ(PrefStore::GetDouble("protected", 2.5), 2.5);
}

TEST_F(PrefStoreTest, GetterOfAnotherTypeOrKindReadsTheDefault) {
    PrefStore::SetString("text", "5");
    PrefStore::SetInt("int", 5);
    PrefStore::SetPlainInt("plain", 5);
    EXPECT_EQ(PrefStore::GetInt("text", 9), 9);
    EXPECT_EQ(PrefStore::GetString("int", "d"), "d");
    EXPECT_EQ(PrefStore::GetPlainInt("int", 9), 9);
    EXPECT_EQ(PrefStore::GetInt("plain", 9), 9);
    EXPECT_EQ(PrefStore::GetPlainString("plain", "d"), "d");
    EXPECT_TRUE(PrefStore::HasKey("int") && PrefStore::HasKey("plain"));

    // One key space: writing another kind replaces the entry.
    PrefStore::SetPlainInt("int", 6);
    EXPECT_EQ(PrefStore::GetInt("int", 9), 9);
    EXPECT_EQ(PrefStore::GetPlainInt("int", 9), 6);
    PrefStore::DeleteKey("int");
    EXPECT_FALSE(PrefStore::HasKey("int"));
    PrefStore::DeleteAll();
    EXPECT_TRUE(PrefStore::Entries().empty());
}

TEST_F(PrefStoreTest, SavedStoreReadsBackOnTheNextLaunch) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PrefStore::Open(folder.string()), PrefStore::LoadResult::Missing);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(PrefStore::FilePath(), File().string());

    PrefStore::SetInt("level", -3);
    PrefStore::SetInt("max", std::numeric_limits<int>::max());
    PrefStore::SetString("name", "Zoë \"the\" Brick\n");
    PrefStore::SetString("bytes", std::string("\xff\x00\x01", 3));
    PrefStore::SetString("empty", "");
    PrefStore::SetPlainInt("plain", std::numeric_limits<int>::min());
    PrefStore::SetPlainString("plainText", "ünïcode");
    PrefStore::SetBool("flag", true);
    PrefStore::SetLong("long", std::numeric_limits<int64_t>::min());
    PrefStore::SetDouble("tenth", 0.1);
    PrefStore::SetPlainString("key with \"quotes\" and ü", "x");
    const std::map<std::string, PrefStore::Entry> saved = PrefStore::Entries();
    ASSERT_TRUE(PrefStore::Save());
    ASSERT_TRUE(PrefStore::Save());
    EXPECT_EQ(PrefStore::SaveCount(), 2);
    EXPECT_FALSE(fs::exists(File(".tmp")));

    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    const auto& loaded = PrefStore::Entries();
    ASSERT_EQ(loaded.size(), saved.size());
    for (const auto& [key, entry] : saved) {
        SCOPED_TRACE(key);
        ASSERT_EQ(loaded.count(key), 1u);
        const PrefStore::Entry& back = loaded.at(key);
        EXPECT_EQ(back.isProtected, entry.isProtected);
        EXPECT_EQ(back.isInt, entry.isInt);
        EXPECT_EQ(back.intValue, entry.intValue);
        EXPECT_EQ(back.textValue, entry.textValue);
    }
    EXPECT_EQ(PrefStore::GetDouble("tenth"), 0.1);
    EXPECT_EQ(PrefStore::GetLong("long"), std::numeric_limits<int64_t>::min());
}

// Every pause and scene change saves; only a save with something to write touches the disk.
TEST_F(PrefStoreTest, ASaveWritesOnlyWhenSomethingChanged) {
    PrefStore::Open(folder.string());
    PrefStore::SetInt("a", 1);
    PrefStore::SetString("b", "text");
    ASSERT_TRUE(PrefStore::Save());
    struct Case {
        const char* story;
        void (*change)(const fs::path& file);
        bool writes;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"the same values again", [](const fs::path&) { PrefStore::SetInt("a", 1); PrefStore::SetString("b", "text"); }, false},
        {"a missing key deleted", [](const fs::path&) { PrefStore::DeleteKey("none"); }, false},
        {"a new value", [](const fs::path&) { PrefStore::SetInt("a", 2); }, true},
        {"the same value in the other kind", [](const fs::path&) { PrefStore::SetPlainInt("a", 2); }, true},
        {"a new key", [](const fs::path&) { PrefStore::SetBool("c", false); }, true},
        {"a key deleted", [](const fs::path&) { PrefStore::DeleteKey("c"); }, true},
        {"the file removed behind our back", [](const fs::path& file) { fs::remove(file); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        c.change(File());
        const int writes = PrefStore::WriteCount();
        EXPECT_TRUE(PrefStore::Save());
        EXPECT_EQ(PrefStore::WriteCount(), writes + (c.writes ? 1 : 0));
        EXPECT_TRUE(fs::exists(File()));
    }
    // A store read back whole has nothing to write either.
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    EXPECT_TRUE(PrefStore::Save());
    EXPECT_EQ(PrefStore::WriteCount(), 0);
    EXPECT_EQ(PrefStore::GetPlainInt("a"), 2);
}

TEST_F(PrefStoreTest, TextThatIsNotUtf8DoesNotStopTheSave) {
    PrefStore::Open(folder.string());
    PrefStore::SetPlainString("broken", "a\xff");
    PrefStore::SetInt("kept", 4);
    EXPECT_TRUE(PrefStore::Save());
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    EXPECT_EQ(PrefStore::GetPlainString("broken"), "a\xEF\xBF\xBD");
    EXPECT_EQ(PrefStore::GetInt("kept"), 4);
}

TEST_F(PrefStoreTest, SaveWithoutAFolderWritesNothingQuietly) {
    PrefStore::SetInt("a", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PrefStore::Save());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PrefStore::SaveCount(), 0);
    EXPECT_EQ(PrefStore::FilePath(), "");
}

TEST_F(PrefStoreTest, SaveToAFolderThatCannotBeWrittenSaysSoAndKeepsTheEntries) {
    fs::path store = folder / "store";
    PrefStore::Open(store.string());
    PrefStore::SetInt("a", 1);
    fs::remove_all(store);
    WriteFile(store, "a file where the folder should be");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PrefStore::Save());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot save"), std::string::npos) << err;
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(PrefStore::GetInt("a"), 1);
    EXPECT_EQ(PrefStore::SaveCount(), 0);
}

TEST_F(PrefStoreTest, ProtectedValuesAreNotReadableInTheFile) {
    PrefStore::Open(folder.string());
    PrefStore::SetString("player_name", "ZebraQuartz");
    PrefStore::SetInt("coins", 987654);
    PrefStore::SetPlainString("note", "VisibleText");
    PrefStore::SetPlainInt("plain_number", 424242);
    ASSERT_TRUE(PrefStore::Save());
    std::string text = ReadFile(File());
    EXPECT_EQ(text.find("ZebraQuartz"), std::string::npos);
    EXPECT_EQ(text.find("987654"), std::string::npos);
    // Keys and plain values stay as they are.
    for (const char* clear : {"player_name", "coins", "VisibleText", "424242"}) {
        EXPECT_NE(text.find(clear), std::string::npos) << clear;
    }

    // The obfuscation follows the key from the settings: another key gives another file.
    PrefStore::SetObfuscationKey("another key");
    ASSERT_TRUE(PrefStore::Save());
    json first = json::parse(text);
    json second = json::parse(ReadFile(File()));
    EXPECT_NE(first["entries"]["coins"]["v"], second["entries"]["coins"]["v"]);
    EXPECT_EQ(first["entries"]["note"]["v"], second["entries"]["note"]["v"]);
    EXPECT_EQ(second.dump().find("another key"), std::string::npos);
}

// A new store key (an update of the game's settings) reads the records written under the one
// before, says so, and writes them under the new key from then on; the backup keeps every record
// through it too.
TEST_F(PrefStoreTest, RecordsWrittenUnderAnEarlierKeyStayReadable) {
    PrefStore::SetObfuscationKey("the key of the last release");
    PrefStore::Open(folder.string());
    PrefStore::SetInt("high_score", 98765);
    PrefStore::SetString("achievement_1", "{\"done\": true}");
    PrefStore::SetPlainInt("plain_number", 424242);
    ASSERT_TRUE(PrefStore::Save());

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        PrefStore::Reset();
        PrefStore::SetObfuscationKey("the key of this release");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrefStore::Open(folder.string()), PrefStore::LoadResult::Loaded);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("earlier store key") != std::string::npos, launch == 0) << err;
        EXPECT_EQ(PrefStore::GetInt("high_score"), 98765);
        EXPECT_EQ(PrefStore::GetString("achievement_1"), "{\"done\": true}");
        EXPECT_EQ(PrefStore::GetPlainInt("plain_number"), 424242);
        ASSERT_TRUE(PrefStore::Save());
        EXPECT_EQ(ReadFile(File(".bak")), ReadFile(File()));
    }
}

// Ways a store file goes bad: cut short, emptied, overwritten.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string& good);
};

const Damage DAMAGES[] = {
    {"cut in half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"cut before the last brace", [](const std::string& good) { return good.substr(0, good.rfind('}')); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"binary noise", [](const std::string&) { return "\x00\xff\x13 not json"s; }},
    {"other JSON", [](const std::string&) { return std::string("[1, 2, 3]"); }},
};

// Ways a store file is changed outside the game and still parses: it no longer matches its seal.
const Damage EDITS[] = {
    {"value edited by hand",
     [](const std::string& good) {
         std::string edited = good;
         size_t at = edited.find("424242");
         if (at != std::string::npos) edited.replace(at, 6, "999999");
         return edited;
     }},
    {"checksum removed",
     [](const std::string& good) {
         json root = json::parse(good);
         root.erase("checksum");
         return root.dump();
     }},
};

TEST_F(PrefStoreTest, DamagedFileStartsOnDefaultsAndIsKeptBeside) {
    for (const Damage& damage : DAMAGES) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(folder);
        Relaunch();
        PrefStore::SetPlainInt("plain_number", 424242);
        PrefStore::SetInt("coins", 5);
        ASSERT_TRUE(PrefStore::Save());
        fs::remove(File(".bak"));
        std::string bad = damage.apply(ReadFile(File()));
        WriteFile(File(), bad);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Corrupt);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_NE(err.find("prefs.json.bad"), std::string::npos) << err;
        EXPECT_TRUE(PrefStore::Entries().empty());
        EXPECT_EQ(PrefStore::GetPlainInt("plain_number", -1), -1);
        EXPECT_EQ(ReadFile(File(".bad")), bad);
    }
}

// The backup is a second copy of the latest save: a damaged file costs nothing. After such a
// start the backup stays as it was until a launch loads cleanly.
TEST_F(PrefStoreTest, DamagedFileFallsBackToTheBackupOfTheLatestSave) {
    for (const Damage& damage : DAMAGES) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(folder);
        Relaunch();
        PrefStore::SetPlainInt("plain_number", 424242);
        PrefStore::SetInt("round", 1);
        ASSERT_TRUE(PrefStore::Save());
        PrefStore::SetInt("round", 2);
        ASSERT_TRUE(PrefStore::Save());
        EXPECT_EQ(ReadFile(File(".bak")), ReadFile(File()));
        std::string bad = damage.apply(ReadFile(File()));
        WriteFile(File(), bad);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Relaunch(), PrefStore::LoadResult::RecoveredBackup);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_NE(err.find("prefs.json.bak"), std::string::npos) << err;
        EXPECT_EQ(PrefStore::GetInt("round"), 2);
        EXPECT_EQ(PrefStore::GetPlainInt("plain_number"), 424242);
        EXPECT_EQ(ReadFile(File(".bad")), bad);

        // Saving after the recovery replaces the damaged file and leaves the backup alone, until
        // a launch has loaded cleanly.
        const std::string backup = ReadFile(File(".bak"));
        PrefStore::SetInt("round", 3);
        ASSERT_TRUE(PrefStore::Save());
        EXPECT_EQ(ReadFile(File(".bak")), backup);
        EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
        EXPECT_EQ(PrefStore::GetInt("round"), 3);
        PrefStore::SetInt("round", 4);
        ASSERT_TRUE(PrefStore::Save());
        EXPECT_EQ(ReadFile(File(".bak")), ReadFile(File()));
    }
}

// An edited file, or one of another version with another seal, parses. Without a backup it is
// loaded for what it holds, kept beside as it was, named on stderr, and written anew at the next
// save. With a good backup beside, what no longer proves itself comes from the backup, which
// stays as it is until a launch loads cleanly.
TEST_F(PrefStoreTest, EditedFileLoadsWhatItHoldsAndIsKeptBeside) {
    for (const Damage& edit : EDITS) {
        for (bool withBackup : {false, true}) {
            SCOPED_TRACE(std::string(edit.name) + (withBackup ? ", with a backup" : ", alone"));
            fs::remove_all(folder);
            Relaunch();
            PrefStore::SetPlainInt("plain_number", 424242);
            PrefStore::SetInt("round", 1);
            ASSERT_TRUE(PrefStore::Save());
            PrefStore::SetInt("round", 2);
            ASSERT_TRUE(PrefStore::Save());
            if (!withBackup) fs::remove(File(".bak"));
            std::string edited = edit.apply(ReadFile(File()));
            WriteFile(File(), edited);

            ::testing::internal::CaptureStderr();
            EXPECT_EQ(Relaunch(), withBackup ? PrefStore::LoadResult::RecoveredBackup : PrefStore::LoadResult::Edited);
            std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(Lines(err), 1) << err;
            for (const char* said : {"checksum", "changed after the game saved it", "edited by hand", "prefs.json.bad",
                                     withBackup ? "prefs.json.bak stays as it is" : "next save"})
                EXPECT_NE(err.find(said), std::string::npos) << said << " in " << err;
            EXPECT_EQ(PrefStore::GetInt("round"), 2);
            const bool handEdit = edited.find("999999") != std::string::npos;
            EXPECT_EQ(PrefStore::GetPlainInt("plain_number"), handEdit && !withBackup ? 999999 : 424242);
            EXPECT_EQ(ReadFile(File(".bad")), edited);
            EXPECT_EQ(ReadFile(File()), edited);  // left in place until the game saves

            const std::string backup = ReadFile(File(".bak"));
            PrefStore::SetInt("round", 3);
            ASSERT_TRUE(PrefStore::Save());
            EXPECT_EQ(ReadFile(File(".bak")), backup);
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(PrefStore::GetInt("round"), 3);
        }
    }
}

// An edited file that is not newer than the good backup (an older copy put back, or an edit of
// one) does not replace the backup's records: the backup is loaded, and the file kept beside.
TEST_F(PrefStoreTest, EditedFileNoNewerThanTheBackupGivesWayToIt) {
    Relaunch();
    PrefStore::SetInt("round", 1);
    ASSERT_TRUE(PrefStore::Save());
    const std::string first = ReadFile(File());
    PrefStore::SetInt("round", 2);
    ASSERT_TRUE(PrefStore::Save());  // the backup holds round 2, save 2
    json older = json::parse(first);
    older["entries"]["note"] = {{"k", "c"}, {"t", "s"}, {"v", "put back by hand"}};
    WriteFile(File(), older.dump());

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::RecoveredBackup);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("prefs.json.bak, which is at least as new"), std::string::npos) << err;
    EXPECT_EQ(PrefStore::GetInt("round"), 2);
    EXPECT_FALSE(PrefStore::HasKey("note"));
    EXPECT_EQ(ReadFile(File(".bad")), older.dump());
}

// What an edit broke is left out key by key, with the reason, and the rest loads. Protected
// records stay protected: a value that does not decode as the game writes it, or a clear value
// under a key the game keeps protected, is not taken.
TEST_F(PrefStoreTest, EditedFileLeavesOutWhatTheEditBrokeNamingWhy) {
    PrefKinds::SetPlainRule([](const std::string& key) { return key.starts_with("plain_"); });
    Relaunch();
    for (int i = 0; i < 6; ++i) PrefStore::SetInt("stars_" + std::to_string(i), i);
    PrefStore::SetString("name", "Ada");
    PrefStore::SetPlainInt("plain_volume", 7);
    ASSERT_TRUE(PrefStore::Save());
    fs::remove(File(".bak"));
    json root = json::parse(ReadFile(File()));
    json& entries = root["entries"];
    entries["stars_1"]["v"] = "!!";                               // not base64
    entries["stars_2"]["v"] = entries["stars_3"]["v"];            // decodes to noise under its own key
    entries["coins"] = {{"k", "c"}, {"t", "i"}, {"v", 99999}};    // protected key written in clear
    entries["plain_volume"]["v"] = 3;                             // a plain value changed: taken
    entries["plain_future"] = {{"k", "z"}, {"t", "i"}, {"v", 1}};  // another version's kind: kept
    root.erase("checksum");
    WriteFile(File(), root.dump());

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Edited);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    for (const char* said : {"has no checksum", "\"stars_1\", \"stars_2\" (its value cannot be read)",
                             "\"coins\" (a clear value where the game keeps a protected one)", "\"plain_future\""})
        EXPECT_NE(err.find(said), std::string::npos) << said << " in " << err;
    EXPECT_EQ(err.find("plain_volume"), std::string::npos) << err;
    EXPECT_FALSE(PrefStore::HasKey("stars_1") || PrefStore::HasKey("stars_2") || PrefStore::HasKey("coins"));
    for (int i : {0, 3, 4, 5}) EXPECT_EQ(PrefStore::GetInt("stars_" + std::to_string(i), -1), i);
    EXPECT_EQ(PrefStore::GetString("name"), "Ada");
    EXPECT_EQ(PrefStore::GetPlainInt("plain_volume"), 3);

    ASSERT_TRUE(PrefStore::Save());
    json saved = json::parse(ReadFile(File()))["entries"];
    EXPECT_EQ(saved["plain_future"], entries["plain_future"]);
    EXPECT_FALSE(saved.contains("coins"));
}

// A file of an earlier version (which did not name its key) whose protected values were written
// under another store key decodes them to noise, now and then to a number that looks right: none
// is taken. With a good backup the game reads, the backup's values are taken instead.
TEST_F(PrefStoreTest, ProtectedValuesUnderAnotherKeyAreNotTaken) {
    for (bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "alone");
        fs::remove_all(folder);
        Relaunch();
        for (int i = 0; i < 8; ++i) PrefStore::SetInt("stars_" + std::to_string(i), i % 4);
        PrefStore::SetPlainInt("volume", 7);
        ASSERT_TRUE(PrefStore::Save());
        const std::string first = ReadFile(File());
        PrefStore::SetObfuscationKey("another version's key");
        ASSERT_TRUE(PrefStore::Save());
        json root = json::parse(ReadFile(File()));
        root.erase("key");
        WriteFile(File(), root.dump());
        if (withBackup)
            WriteFile(File(".bak"), first);  // the first save, under this game's key
        else
            fs::remove(File(".bak"));

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Relaunch(), withBackup ? PrefStore::LoadResult::RecoveredBackup : PrefStore::LoadResult::Edited);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(err), 1) << err;
        EXPECT_NE(err.find(withBackup ? "took from the good copy prefs.json.bak" : "this game's key"), std::string::npos)
            << err;
        EXPECT_EQ(PrefStore::GetPlainInt("volume"), 7);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(PrefStore::GetInt("stars_" + std::to_string(i), -1), withBackup ? i % 4 : -1) << i;
    }
}

TEST_F(PrefStoreTest, FileChangedBehindTheGamesBackNeverReachesTheBackup) {
    PrefStore::Open(folder.string());
    PrefStore::SetInt("round", 1);
    ASSERT_TRUE(PrefStore::Save());
    PrefStore::SetInt("round", 2);
    ASSERT_TRUE(PrefStore::Save());
    WriteFile(File(), "{ broken");
    PrefStore::SetInt("round", 3);
    ASSERT_TRUE(PrefStore::Save());  // the broken file is replaced; the backup is this save
    EXPECT_EQ(ReadFile(File(".bak")), ReadFile(File()));
    WriteFile(File(), "{ broken again");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::RecoveredBackup);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PrefStore::GetInt("round"), 3);
}

TEST_F(PrefStoreTest, EntriesFromANewerVersionAreKeptButNotRead) {
    fs::create_directories(folder);
    json entries = {
        {"coins", {{"k", "c"}, {"t", "i"}, {"v", 7}}},
        {"future_kind", {{"k", "z"}, {"t", "i"}, {"v", 1}}},
        {"future_type", {{"k", "c"}, {"t", "f"}, {"v", 1.5}}},
        {"int_as_text", {{"k", "c"}, {"t", "i"}, {"v", "7"}}},
        {"int_too_big", {{"k", "c"}, {"t", "i"}, {"v", 10000000000LL}}},
        {"not_base64", {{"k", "p"}, {"t", "s"}, {"v", "@@@@"}}},
        {"not_an_object", 3},
    };
    WriteFile(File(), Sealed({{"format", 2}, {"generation", 9}, {"entries", entries}, {"newer", {1, 2}}}));

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    for (const char* key : {"future_kind", "future_type", "int_as_text", "int_too_big"}) {
        EXPECT_NE(err.find(key), std::string::npos) << key << " in " << err;
    }
    EXPECT_EQ(PrefStore::GetPlainInt("coins"), 7);
    EXPECT_EQ(PrefStore::Entries().size(), 1u);
    EXPECT_FALSE(PrefStore::HasKey("future_kind"));

    // Saving writes the unknown entries back untouched, until the game sets that key itself.
    ASSERT_TRUE(PrefStore::Save());
    json saved = json::parse(ReadFile(File()))["entries"];
    EXPECT_EQ(saved["future_kind"], entries["future_kind"]);
    EXPECT_EQ(saved["future_type"], entries["future_type"]);
    EXPECT_FALSE(saved.contains("int_as_text"));
    PrefStore::SetInt("future_kind", 3);
    ASSERT_TRUE(PrefStore::Save());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PrefStore::GetInt("future_kind"), 3);
}

TEST_F(PrefStoreTest, OddFilesNeverCrashTheStore) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string odd[] = {
        deep,
        "{\"checksum\": 5, \"format\": 1, \"entries\": {}}",
        Sealed({{"format", "one"}, {"entries", json::object()}}),
        Sealed({{"format", 1}, {"entries", json::array({1, 2})}}),
        "{\"format\": 1e999999, \"entries\": {}, \"checksum\": \"\"}",
        "{\"entries\": {\"a\": {\"k\": \"c\", \"t\": \"s\", \"v\": \"\xff\"}}}",
        "{\"format\"\0: 1}"s,
    };
    for (const std::string& text : odd) {
        SCOPED_TRACE(text.substr(0, 60));
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFile(File(), text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Corrupt);
        EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 1);
        EXPECT_TRUE(PrefStore::Entries().empty());
    }

    // A folder where the file should be: nothing to read, and saving says it cannot.
    fs::remove_all(folder);
    fs::create_directories(File());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Corrupt);
    PrefStore::SetInt("a", 1);
    EXPECT_FALSE(PrefStore::Save());
    EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), 2);
}

}  // namespace

namespace {

// Input of extreme size or depth: a member nested far too deep (walking it would exhaust the
// stack), records too large for a file the store reads back, and another version's member too
// large to write out at every save.
TEST_F(PrefStoreTest, OutsizedFilesAndRecordsNeverCrashOrSpoilTheStore) {
    Relaunch();
    PrefStore::SetInt("high_score", 4321);
    ASSERT_TRUE(PrefStore::Save());

    // Nested 70,000 deep in a member: refused before anything walks it; the backup is loaded.
    const std::string deep = "{\"format\": 1, \"entries\": {}, \"deep\": " + std::string(70000, '[') +
                             std::string(70000, ']') + "}";
    WriteFile(File(), deep);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::RecoveredBackup);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("more than 64 deep"), std::string::npos) << err;
    EXPECT_EQ(PrefStore::GetInt("high_score"), 4321);
    ASSERT_TRUE(PrefStore::Save());

    // Records that would make a file larger than the store reads back are not written: the
    // last save stays, and says so.
    Relaunch();
    PrefStore::SetString("huge", std::string((16u << 20) + 1, 'h'));
    PrefStore::SetInt("high_score", 5000);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PrefStore::Save());
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"huge\""), std::string::npos) << err;
    EXPECT_LT(fs::file_size(File()), 1u << 20);
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    EXPECT_EQ(PrefStore::GetInt("high_score"), 4321);

    // A member of another version of a megabyte is not carried from save to save; the file that
    // held it is kept beside, whole.
    json root = json::parse(ReadFile(File()));
    root.erase("checksum");
    root["album"] = std::string(1 << 20, 'a');
    root["entries"]["photos"] = {{"k", "z"}, {"t", "i"}, {"v", std::string(1 << 20, 'p')}};
    const std::string big = Sealed(root);
    WriteFile(File(), big);
    fs::remove(File(".bad"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    EXPECT_TRUE(ReadFile(File(".bad")) == big);
    ASSERT_TRUE(PrefStore::Save());
    EXPECT_LT(fs::file_size(File()), 4096u);
    EXPECT_EQ(PrefStore::GetInt("high_score"), 4321);
}

}  // namespace

namespace {

// A backup damaged while prefs.json stayed good (or one an earlier version left, a save behind)
// is made a second copy of the file at the next save, even a save with no record changed.
TEST_F(PrefStoreTest, ABackupThatIsNoSecondCopyIsMadeOneAtTheNextSave) {
    Relaunch();
    PrefStore::SetInt("high_score", 777);
    ASSERT_TRUE(PrefStore::Save());
    std::string backup = ReadFile(File(".bak"));
    backup[backup.size() / 2] ^= 1;
    WriteFile(File(".bak"), backup);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Relaunch(), PrefStore::LoadResult::Loaded);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(PrefStore::Save());
    EXPECT_EQ(ReadFile(File(".bak")), ReadFile(File()));
    const int writes = PrefStore::WriteCount();
    ASSERT_TRUE(PrefStore::Save());
    EXPECT_EQ(PrefStore::WriteCount(), writes);
}

}  // namespace
