/*
 * Keeps an ordered list of named callbacks that write into a snapshot, and copies the stored
 * preference records into a JSON object.
 */
#include "engine/Snapshot.h"

#include <algorithm>

#include "engine/PrefStore.h"

namespace {
// Created on first use, so registering during static initialisation works too.
std::vector<std::pair<std::string, Snapshot::Provider>>& Providers() {
    static std::vector<std::pair<std::string, Snapshot::Provider>> providers;
    return providers;
}
}  // namespace

void Snapshot::AddProvider(const std::string& name, Provider provider) {
    for (auto& p : Providers())
        if (p.first == name) {
            // Replaced in place, which keeps its turn in the order.
            p.second = std::move(provider);
            return;
        }
    Providers().push_back({name, std::move(provider)});
}

void Snapshot::RemoveProvider(const std::string& name) {
    std::erase_if(Providers(), [&](auto& p) { return p.first == name; });
}

void Snapshot::Fill(Json& snapshot) {
    // Calling an empty std::function would throw, so those are skipped.
    for (auto& p : Providers())
        if (p.second) p.second(snapshot);
}

Json Snapshot::StoredRecords() {
    Json prefs = Json::object();
    for (const auto& [key, entry] : PrefStore::Entries()) {
        if (entry.isInt)
            prefs[key] = entry.intValue;
        else
            prefs[key] = entry.textValue;
    }
    return prefs;
}
