/*
 * Sorts the command line in one pass: the bot and recording options fill fields, and everything
 * else keeps its order in `rest`.
 */
#include "platform/PlayOptions.h"

#include <cstring>

PlayOptions PlayOptions::Take(int argc, const char* const* argv) {
    PlayOptions o;
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (i > 0 && std::strcmp(a, "--autoplay") == 0) {
            o.autoplay = true;
        } else if (i > 0 && std::strcmp(a, "--record") == 0) {
            // `++i` steps over the name, keeping it out of `rest`; a missing or empty one only
            // sets `error`, and the pass goes on.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') o.error = "--record needs a file name";
            else o.record = argv[++i];
        } else if (i > 0 && std::strncmp(a, "--record=", 9) == 0) {
            o.record = a + 9;
            if (o.record.empty()) o.error = "--record needs a file name";
        } else {
            // Argument 0 always lands here; only pointers are kept, so argv's strings must outlive
            // `rest`.
            o.rest.push_back(a);
        }
    }
    return o;
}

std::string PlayOptions::Usage() {
    return "  --autoplay         the bot plays classic games (in a window: any key or click takes over)\n"
           "  --record FILE      record the game played in the window as a script that\n"
           "                     --headless --script FILE plays back to the same end (FILE.end.json)\n";
}
