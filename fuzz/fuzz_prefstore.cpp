// The preference store file as the game finds it at start-up: damaged, cut short, hand-edited or
// written by another version. Whatever the bytes, loading must not crash, a file that is not
// taken must be kept beside as prefs.json.bad, and what was loaded must survive a save and a
// restart exactly.
//
// The first byte picks how the rest is used, so that the fuzzer also gets past the file's seal:
//   bit 0: reseal the rest (when it is a JSON object) as the game would, so its entries are read;
//   bit 1: put the rest in the backup prefs.json.bak and a damaged main file in front of it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "engine/JsonReader.h"
#include "engine/PrefStore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool SameEntry(const PrefStore::Entry& a, const PrefStore::Entry& b) {
    return a.isProtected == b.isProtected && a.isInt == b.isInt && a.intValue == b.intValue &&
           a.textValue == b.textValue;
}

std::string Resealed(const std::string& text) {
    std::string problem;
    json root = JsonReader::Parse(text, problem);
    if (root.is_discarded() || !root.is_object()) return text;
    root.erase("checksum");
    std::string body = root.dump(-1, ' ', false, json::error_handler_t::replace);
    root["checksum"] = PrefStore::Checksum(body);
    return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode & 1) text = Resealed(text);

    const fs::path folder = FuzzSupport::ScratchFolder("prefstore") / "store";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.json";
    const bool inBackup = (mode & 2) != 0;
    FuzzSupport::WriteFile(inBackup ? folder / "prefs.json.bak" : file, text);
    if (inBackup) FuzzSupport::WriteFile(file, "{\"format\": 1, \"entr");

    FuzzSupport::CaptureCerr cerr;
    PrefStore::Reset();
    PrefStore::LoadResult result = PrefStore::Open(folder.string());

    if (result != PrefStore::LoadResult::Loaded) {
        if (cerr.Text().empty()) FuzzSupport::Fail("a store file was not taken, without a word");
        std::optional<std::string> kept = ReadFile(folder / "prefs.json.bad");
        std::string expected = inBackup ? "{\"format\": 1, \"entr" : text;
        if (!kept || *kept != expected)
            FuzzSupport::Fail("a file that was not taken is not kept as prefs.json.bad (" +
                              (kept ? std::to_string(kept->size()) + " bytes kept of " + std::to_string(expected.size())
                                    : std::string("no copy")) +
                              "); the store said: " + cerr.Text());
    }
    if (inBackup && result == PrefStore::LoadResult::Loaded) FuzzSupport::Fail("a damaged main file was taken");

    // What was loaded survives a save and the next launch unchanged.
    const std::map<std::string, PrefStore::Entry> loaded = PrefStore::Entries();
    PrefStore::SetPlainInt("fuzz_marker", 1);
    if (!PrefStore::Save()) FuzzSupport::Fail("saving a loaded store failed");
    PrefStore::Reset();
    if (PrefStore::Open(folder.string()) != PrefStore::LoadResult::Loaded)
        FuzzSupport::Fail("the store does not load after its own save");
    if (PrefStore::GetPlainInt("fuzz_marker") != 1) FuzzSupport::Fail("the new record is lost");
    for (const auto& [key, entry] : loaded) {
        if (key == "fuzz_marker") continue;
        auto it = PrefStore::Entries().find(key);
        if (it == PrefStore::Entries().end() || !SameEntry(it->second, entry))
            FuzzSupport::Fail("record \"" + key + "\" changed across a save");
    }
    PrefStore::Reset();
    return 0;
}
