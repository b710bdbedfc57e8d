#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

class BaseController;
class GameObject;
class Behaviour;

// Helpers shared by the whole game: scene loading, the first-run flag and enter counters, the
// clock and action timers, text resources, strings and lists, random choice, tree walks,
// geometry, and the advertising placeholders.
class CUtils {
public:
    // Scenes.
    static void LoadScene(int sceneIndex, bool useScreenFader);
    static void ReloadScene(bool useScreenFader);
    static BaseController* GetGameController();
    static void SetInitGame();
    static bool IsGameInitialzied();
    static void SetNumofEnterScene(const std::string& sceneName, int value);
    static int GetNumofEnterScene(const std::string& sceneName);
    static int IncreaseNumofEnterScene(const std::string& sceneName);

    // Clock: local time since 1970, advancing monotonically during a run.
    static double GetCurrentTime();
    static double GetCurrentTimeInDays();
    static double GetCurrentTimeInMills();

    // Action timers.
    static void SetActionTime(const std::string& action);
    static void SetActionTime(const std::string& action, double time);
    static double GetActionTime(const std::string& action);
    static double GetActionDeltaTime(const std::string& action);
    static bool IsActionAvailable(const std::string& action, int time, bool availableFirstTime);

    // Text resources: the whole text, or nothing when there is none.
    static std::optional<std::string> ReadFileContent(const std::string& path);

    // Strings and lists.
    static std::vector<std::string> SeparateLines(const std::string& lines);
    template <class C>
    static std::string BuildStringFromCollection(const C& values, char split);
    template <class T>
    static std::vector<T> BuildListFromString(const std::string& values, char split);
    template <class T, class P>
    static std::vector<std::vector<T>> Split(const std::vector<T>& source, P split);
    template <class T, class P>
    static std::vector<std::vector<T>> GetArrList(const std::vector<T>& source, P take);
    template <class T>
    static std::vector<T> ToList(const T& obj) { return {obj}; }

    // Random choice, from the game's one generator.
    static int ChooseRandomWithProbs(const std::vector<float>& probs);
    template <class T>
    static T GetRandom(const std::vector<T>& arr);
    template <class T>
    static void Shuffle(std::vector<T>& array);
    template <class T>
    static void Swap(T& lhs, T& rhs) { std::swap(lhs, rhs); }

    // Advertising placeholders (the advertising manager attaches here).
    static void ShowInterstitialAd();
    static void ShowBannerAd();
    static void CloseBannerAd();
};
