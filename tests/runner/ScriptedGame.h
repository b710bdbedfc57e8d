#pragma once

// The whole game run by a script through the headless runner, as the tests that play it as a
// player would use it: a fresh store folder per run, the snapshots read back as JSON.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/PrefStore.h"
#include "runner/CommandLine.h"
#include "runner/HeadlessRunner.h"
#include "scenes/GameSetup.h"

class ScriptedGame : public ::testing::Test {
protected:
    explicit ScriptedGame(std::string folderPrefix) : prefix(std::move(folderPrefix)) {}

    void TearDown() override {
        Engine::Reset();
        PrefStore::Reset();
        std::filesystem::remove_all(folder);
    }

    // Runs a script on the real game and returns its snapshots by frame (the end line last).
    // `prefs` are the members of the script's prefs object, `events` and `snapshots` the members
    // of its arrays, `extra` more members of the script; `args` more command-line options.
    std::vector<Json> Run(const std::string& prefs, int scene, const std::string& events, const std::string& snapshots,
                          const std::string& extra = "", std::vector<const char*> args = {}) {
        namespace fs = std::filesystem;
        folder = fs::temp_directory_path() /
                 (prefix + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(++runs));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string script = (folder / "run.json").string();
        std::ofstream(script) << R"({"seed": 3, "scene": )" << scene << R"(, "prefs": {)" << prefs
                              << R"(}, "prefsDir": )" << Json((folder / "store").string()).dump()
                              << R"(, "events": [)" << events << R"(], "snapshots": [)" << snapshots << "]" << extra
                              << "}";
        std::vector<const char*> argv = {"brickwell", "--headless", "--script", script.c_str()};
        argv.insert(argv.end(), args.begin(), args.end());
        CommandLine options = CommandLine::Parse(int(argv.size()), argv.data());
        EXPECT_EQ(options.error, "");
        std::istringstream in;
        std::ostringstream out, err;
        int code = HeadlessRunner(in, out, err).Run(options, GameSetup);
        EXPECT_EQ(code, 0) << err.str();
        std::vector<Json> lines;
        std::istringstream read(out.str());
        for (std::string line; std::getline(read, line);) lines.push_back(Json::parse(line));
        Engine::Reset();
        PrefStore::Reset();
        return lines;
    }

    // Whether a snapshot shows this text on screen.
    static bool Shows(const Json& snapshot, const std::string& text) {
        const auto& texts = snapshot["texts"];
        return std::find(texts.begin(), texts.end(), Json(text)) != texts.end();
    }

    std::filesystem::path folder;

private:
    std::string prefix;
    int runs = 0;
};
