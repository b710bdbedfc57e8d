#pragma once

#include <functional>
#include <string>

// Which keys of the store are plain entries. The game says so once at start-up; tools that seed
// records (the headless runner's "prefs") ask here so each key lands in its own kind of entry.
class PrefKinds {
public:
    static void SetPlainRule(std::function<bool(const std::string& key)> rule) { Rule() = std::move(rule); }
    static bool IsPlain(const std::string& key) { return Rule() && Rule()(key); }
    // Whether the game has said which keys are plain (until then every key counts as protected).
    static bool Known() { return bool(Rule()); }

private:
    static std::function<bool(const std::string&)>& Rule() {
        static std::function<bool(const std::string&)> rule;
        return rule;
    }
};
