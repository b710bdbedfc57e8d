#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Json.h"

// Fields of the headless runner's snapshots. The engine fills `frame` and `scene`; the game's
// layers add their own fields through providers, so the runner needs to know nothing of the game.
class Snapshot {
public:
    using Provider = std::function<void(Json& snapshot)>;
    // Adds a provider under a name; a second one under the same name replaces the first.
    static void AddProvider(const std::string& name, Provider provider);
    static void RemoveProvider(const std::string& name);
    // Runs every provider, in the order they were first added, into `snapshot`.
    static void Fill(Json& snapshot);
    // Every record in the store, by key: whole numbers as numbers, the rest as their texts. The
    // runner's snapshots and the web page's list them under "prefs".
    static Json StoredRecords();
};
