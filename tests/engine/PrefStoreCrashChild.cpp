// Saves the preference store over and over until it is killed, for PrefStoreCrashTest.
// Usage: prefstore_crash_child FOLDER KEY
//
// Every round g sets all CRASH_ENTRIES entries (protected and plain, ints and texts) to g,
// sets the protected int "generation" to g, saves, and only then writes the line "g\n" to
// standard output. Whatever moment the test kills it at, the folder must hold one whole round.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/PrefStore.h"

namespace {

// The test checks for exactly this many entries plus "generation".
constexpr int CRASH_ENTRIES = 200;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: prefstore_crash_child FOLDER KEY\n");
        return 2;
    }
    PrefStore::SetObfuscationKey(argv[2]);
    PrefStore::Open(argv[1]);
    // Carry on from what the last run saved, so rounds only ever go up across kills.
    int generation = PrefStore::GetInt("generation", 0);
    for (;;) {
        ++generation;
        const std::string text = std::to_string(generation);
        for (int i = 0; i < CRASH_ENTRIES; ++i) {
            const std::string key = "entry_" + std::to_string(i);
            switch (i % 4) {
                case 0:
                    PrefStore::SetInt(key, generation);
                    break;
                case 1:
                    PrefStore::SetString(key, text);
                    break;
                case 2:
                    PrefStore::SetPlainInt(key, generation);
                    break;
                default:
                    PrefStore::SetPlainString(key, text);
                    break;
            }
        }
        PrefStore::SetInt("generation", generation);
        if (!PrefStore::Save()) return 1;
        const std::string line = text + "\n";
        // One short write to a pipe is atomic, so the test never reads half a line.
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return 1;
    }
}
