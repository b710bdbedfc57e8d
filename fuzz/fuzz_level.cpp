// Level files as the game reads them: the reader with its fallbacks (Utils::LoadLevelJson), the
// checker the tools use, and the layout cut into cells (SplitRows, GetPositions).
// Whatever the bytes, the game must get a level it can play and a line saying what was wrong.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Resources.h"
#include "progress/LevelCheck.h"
#include "progress/Utils.h"

namespace fs = std::filesystem;
using Corvale::Utils;

namespace {

// A content folder with the shipped first level (the fallback) and the input as World_2/level_1.
const fs::path& ContentRoot() {
    static const fs::path root = [] {
        fs::path made = FuzzSupport::ScratchFolder("level");
        fs::create_directories(made / "World_1");
        fs::create_directories(made / "World_2");
        fs::copy_file(fs::path(BRICKWELL_SOURCE_DIR) / "content/World_1/level_1.json", made / "World_1/level_1.json",
                      fs::copy_options::overwrite_existing);
        return made;
    }();
    return root;
}

void CheckLayout(const Json& level, const std::string& what) {
    if (!level.is_object()) FuzzSupport::Fail(what + ": the level is not an object");
    auto bricks = level.find("bricks");
    if (bricks == level.end() || !bricks->is_string()) FuzzSupport::Fail(what + ": \"bricks\" is not a text");
    if (!level["time"].is_number_integer() || !level["difficulty"].is_number_integer())
        FuzzSupport::Fail(what + ": \"time\" or \"difficulty\" is not an int");

    std::vector<std::string> rows = Utils::SplitRows(bricks->get<std::string>());
    std::vector<Vector2> cells = Utils::GetPositions(rows);
    if (cells.empty()) FuzzSupport::Fail(what + ": the layout has no cell");
    for (const Vector2& c : cells) {
        if (c.x < 0 || c.x >= LevelCheck::MAX_TOKENS) FuzzSupport::Fail(what + ": a cell outside the well");
        if (c.y < 0 || c.y >= static_cast<float>(rows.size())) FuzzSupport::Fail(what + ": a cell outside the rows");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The checker alone, on the bytes as they are.
    std::vector<LevelCheck::Problem> problems = LevelCheck::CheckText("input", text);
    for (const auto& problem : problems)
        if (LevelCheck::Format(problem).empty()) FuzzSupport::Fail("a problem without words");

    // The cutting alone, on the bytes as a layout text.
    std::vector<std::string> rows = Utils::SplitRows(text);
    for (const Vector2& c : Utils::GetPositions(rows))
        if (c.y < 0 || c.y >= static_cast<float>(rows.size())) FuzzSupport::Fail("a cut cell outside the rows");

    // The reader, with the file on disk as the game finds it.
    Resources::SetRoot(ContentRoot().string());
    FuzzSupport::WriteFile(ContentRoot() / "World_2/level_1.json", text);
    FuzzSupport::CaptureCerr cerr;
    Json level = Utils::LoadLevelJson(2, 1);
    CheckLayout(level, "LoadLevelJson");
    if (!LevelCheck::Playable(problems) && cerr.Text().empty())
        FuzzSupport::Fail("an unplayable level was replaced without a word");
    return 0;
}
