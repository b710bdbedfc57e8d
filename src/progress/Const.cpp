/*
 * Turns a world's number into its name: 1 gives "BEGINNER".
 */
#include "progress/Const.h"

std::string Const::WorldName(int world) {
    if (world < 1 || world > NUM_WORLD) return {};
    return std::string(WORLD_NAMES[world - 1]);
}
