// Plays every shipped challenge level with the bot, on several seeds each, and prints a table:
// level, how many seeds cleared it, and for each seed the time used (marked when the level was
// lost, by a top-out or by the clock) and the pieces used. A level
// the bot cannot clear in its time on most seeds is one to redesign; they are listed at the end.
//
//   level_proof [--seeds N] [--first-seed S] [--world W] [--level L]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bot/BotGame.h"
#include "engine/Resources.h"
#include "progress/Const.h"
#include "progress/Utils.h"

namespace {

struct Args {
    int seeds = 3;
    uint64_t firstSeed = 1;
    int world = 0;
    int level = 0;
};

bool ReadInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < low || v > high) return false;
    out = v;
    return true;
}

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        long v = 0;
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--seeds" && ReadInt(value, 1, 100, v)) a.seeds = int(v);
        else if (name == "--first-seed" && ReadInt(value, 0, 1L << 30, v)) a.firstSeed = uint64_t(v);
        else if (name == "--world" && ReadInt(value, 1, Const::NUM_WORLD, v)) a.world = int(v);
        else if (name == "--level" && ReadInt(value, 1, 1000, v)) a.level = int(v);
        else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: level_proof [--seeds N] [--first-seed S] [--world W] [--level L]\n");
        return 2;
    }
    Resources::FindRoot(argc > 0 ? argv[0] : "level_proof");
    auto started = std::chrono::steady_clock::now();

    std::printf("| level | cleared | time used (s) per seed | pieces per seed | time limit |\n");
    std::printf("|---|---|---|---|---|\n");
    std::vector<std::string> redesign;
    int levels = 0, clearedLevels = 0;
    for (int w = 1; w <= Const::NUM_WORLD; ++w) {
        if (args.world && w != args.world) continue;
        int count = Corvale::Utils::GetNumLevels(w);
        for (int l = 1; l <= count; ++l) {
            if (args.level && l != args.level) continue;
            int cleared = 0;
            std::string times, pieces;
            float limit = 0;
            for (int s = 0; s < args.seeds; ++s) {
                BotGame::Options o;
                o.mode = 1;
                o.world = w;
                o.level = l;
                o.seed = args.firstSeed + uint64_t(s);
                BotGame::Result r = BotGame::Play(o);
                limit = r.totalTime;
                if (r.complete) ++cleared;
                char cell[32];
                // Not cleared: the stack topped out (✗), or the clock ran out (⌛).
                const char* mark = r.complete ? "" : r.remainTime > 0 ? "✗" : "⌛";
                std::snprintf(cell, sizeof cell, "%s%.0f%s", times.empty() ? "" : " ", double(r.passTime), mark);
                times += cell;
                if (!pieces.empty()) pieces += ' ';
                pieces += std::to_string(r.pieces);
            }
            ++levels;
            bool most = cleared * 2 > args.seeds;
            if (most) ++clearedLevels;
            else redesign.push_back(std::to_string(w) + "-" + std::to_string(l));
            std::printf("| %d-%d | %d/%d | %s | %s | %.0f |\n", w, l, cleared, args.seeds, times.c_str(),
                        pieces.c_str(), double(limit));
            std::fflush(stdout);
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("\n✗ the stack topped out, ⌛ the time ran out.\n");
    std::printf("%d of %d levels cleared on most seeds (%d seeds each) in %.1f s.\n", clearedLevels, levels,
                args.seeds, seconds);
    if (redesign.empty()) {
        std::printf("Levels to redesign: none.\n");
    } else {
        std::printf("Levels to redesign:");
        for (const auto& r : redesign) std::printf(" %s", r.c_str());
        std::printf("\n");
    }
    return 0;
}
