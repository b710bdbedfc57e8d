#include "scenes/GameSetup.h"

#include <string>

#include "app/Scenes.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/PrefKinds.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "progress/PrefKeys.h"
#include "scenes/GameScene.h"
#include "scenes/HomeScene.h"
#include "scenes/SelectLevelScene.h"

namespace {

// The key that obfuscates protected records when content/settings.json does not give one. It is
// the key the game ships with, so a lost settings file does not make the saved records unreadable.
constexpr const char* BUILT_IN_STORE_KEY = PrefStore::DEFAULT_OBFUSCATION_KEY;

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The records written as plain entries: the star counts and the moved level of the level records,
// the action timers (doubles), and the privacy and reward flags. Every other key is protected.
// This is the game's one rule of the two kinds; the store reads and lists records by it.
bool IsPlainKey(const std::string& key) {
    return StartsWith(key, PrefKeys::NUM_STAR_WORLD) || StartsWith(key, PrefKeys::NUM_STAR_LEVEL) ||
           key == PrefKeys::MOVED_LEVEL || EndsWith(key, "_time") || key == "Privacy" || key == "reward";
}

std::string StoreKeyFromSettings() {
    std::optional<std::string> text = Resources::LoadText("settings");
    if (!text) {
        Log::Warn("Settings", "no settings file in ", Resources::Root(), "; using the built-in store key");
        return BUILT_IN_STORE_KEY;
    }
    std::string unread;  // the line below says so in its own words
    Json settings = JsonReader::Parse(*text, unread);
    if (settings.is_discarded() || !settings.is_object()) {
        Log::Warn("Settings", "settings.json is not a JSON object; using the built-in store key");
        return BUILT_IN_STORE_KEY;
    }
    auto found = settings.find("storeKey");
    if (found == settings.end() || !found->is_string() || found->get<std::string>().empty()) {
        Log::Warn("Settings", "settings.json has no \"storeKey\" text; using the built-in store key");
        return BUILT_IN_STORE_KEY;
    }
    return found->get<std::string>();
}

}  // namespace

void GameSetup() {
    SceneManager::Register(Scenes::HOME, "Home", BuildHomeScene);
    SceneManager::Register(Scenes::SELECT_LEVEL, "SelectLevel", BuildSelectLevelScene);
    SceneManager::Register(Scenes::GAME, "Game", BuildGameScene);
    PrefKinds::SetPlainRule(IsPlainKey);
    PrefStore::SetObfuscationKey(StoreKeyFromSettings());
    // Whatever was written since the last flush reaches the disk when the game closes.
    Engine::SetQuitHandler([] { PrefStore::Save(); });
}
