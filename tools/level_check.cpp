// Checks level files before they ship.
//
//   level_check FILE...            checks the given level files
//   level_check --all CONTENT_DIR  checks every world folder of a content folder
//
// Prints one line per rejection (file, row when it is about one row, reason) and exits 1 when
// anything was rejected, 2 on a usage error.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "progress/LevelCheck.h"

namespace {

int Usage() {
    std::cerr << "usage: level_check FILE...\n"
                 "       level_check --all CONTENT_DIR\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::vector<LevelCheck::Problem> problems;
    std::string what;
    if (std::strcmp(argv[1], "--all") == 0) {
        if (argc != 3) return Usage();
        problems = LevelCheck::CheckContent(argv[2]);
        what = argv[2];
    } else {
        for (int i = 1; i < argc; ++i) {
            auto found = LevelCheck::CheckFile(argv[i]);
            problems.insert(problems.end(), found.begin(), found.end());
        }
        what = std::to_string(argc - 1) + " file(s)";
    }
    for (const auto& problem : problems) std::cout << LevelCheck::Format(problem) << "\n";
    if (!problems.empty()) {
        std::cout << what << ": " << problems.size() << " rejection(s)\n";
        return 1;
    }
    std::cout << what << ": all levels pass\n";
    return 0;
}
