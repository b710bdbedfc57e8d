#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Animator.h"
#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Notice.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

class BaseController;

// Helpers shared by the whole game: scene loading, the first-run flag and enter counters, the
// clock and action timers, text resources, strings and lists, random choice, tree walks,
// geometry, pictures, and the advertising and platform placeholders.
class CUtils {
public:
    // Scenes.

    // Replaces the current scene with the one at this build index, through the screen fader
    // when asked (fade out, load, fade in).
    static void LoadScene(int sceneIndex, bool useScreenFader);
    // Loads the active scene again.
    static void ReloadScene(bool useScreenFader);
    // The controller of the scene object tagged "GameController", or null.
    static BaseController* GetGameController();
    // The first-run flag "init_game".
    static void SetInitGame();
    static bool IsGameInitialzied();
    // How many times each scene has been entered, under "numof_enter_scene_" + its name.
    static void SetNumofEnterScene(const std::string& sceneName, int value);
    static int GetNumofEnterScene(const std::string& sceneName);
    // Counts one more entry and returns the new count.
    static int IncreaseNumofEnterScene(const std::string& sceneName);

    // Clock: local date and time since 1970, read at start-up and then advanced by a monotonic
    // clock, so it never jumps or goes back while the game runs.
    static double GetCurrentTime();
    static double GetCurrentTimeInDays();
    static double GetCurrentTimeInMills();

    // Action timers: one plain double per action under action + "_time".

    // Stamps the action with the current time (or the given one).
    static void SetActionTime(const std::string& action);
    static void SetActionTime(const std::string& action, double time);
    // The stamp, 0 when there is none.
    static double GetActionTime(const std::string& action);
    // Seconds since the stamp, 0 when there is none.
    static double GetActionDeltaTime(const std::string& action);
    // Whether at least `time` whole seconds have passed since the stamp. Without a stamp: true
    // when `availableFirstTime`, otherwise stamps the action now and answers false.
    static bool IsActionAvailable(const std::string& action, int time, bool availableFirstTime);

    // Text resources: the whole text, or nothing when there is none.
    static std::optional<std::string> ReadFileContent(const std::string& path);

    // Strings and lists.

    // Splits at every line break (CR LF, CR or LF); empty lines stay, so a text ending in a
    // line break yields an empty last element.
    static std::vector<std::string> SeparateLines(const std::string& lines);
    // A score as a player reads it: from six digits on, the digits in groups of three, parted by
    // a narrow space that never breaks a line ("987 654", "1 234 567"); shorter numbers as they are.
    static std::string ScoreText(long long score);
    // What parts the groups of `ScoreText` (U+202F, a narrow no-break space, in UTF-8).
    static constexpr const char* DIGIT_GROUP_SPACE = "\u202F";
    // The text forms of the elements with `split` between neighbours.
    template <class C>
    static std::string BuildStringFromCollection(const C& values, char split);
    // The pieces of `values` between `split` characters (empty ones kept), each converted to T;
    // a piece that does not convert becomes T's default, with a line on stderr.
    template <class T>
    static std::vector<T> BuildListFromString(const std::string& values, char split);
    // Groups of the elements between those for which `split` holds (which are dropped); never
    // an empty group.
    template <class T, class P>
    static std::vector<std::vector<T>> Split(const std::vector<T>& source, P split);
    // The runs of consecutive elements for which `take` holds.
    template <class T, class P>
    static std::vector<std::vector<T>> GetArrList(const std::vector<T>& source, P take);
    template <class T>
    static std::vector<T> ToList(const T& obj) {
        return {obj};
    }

    // Random choice, from the game's one generator.

    // An index drawn with probability proportional to its weight; -1 for no weights.
    static int ChooseRandomWithProbs(const std::vector<float>& probs);
    // The same choice for a given uniform draw in 0..1 (both ends possible).
    static int ChooseWithProbsAt(const std::vector<float>& probs, float draw);
    template <class T>
    static T GetRandom(const std::vector<T>& arr);
    // Swaps every element in turn with one at a uniformly drawn index.
    template <class T>
    static void Shuffle(std::vector<T>& array);
    template <class T>
    static void Swap(T& lhs, T& rhs) {
        std::swap(lhs, rhs);
    }

    // Scene-tree walks, children in their scene order.

    static std::vector<GameObject*> GetChildren(const GameObject* parent);
    // The direct children whose own active flag is set.
    static std::vector<GameObject*> GetActiveChildren(const GameObject* parent);
    // Sets the sorting layer and adds `offsetOrder` to the order of every sprite renderer in
    // the tree, depth first.
    static void ChangeSortingLayerRecursively(GameObject* root, const std::string& sortingLayerName,
                                              int offsetOrder);
    static void ChangeRendererColorRecursively(GameObject* root, Color color);
    static void ChangeImageColorRecursively(GameObject* root, Color color);
    // The T component of every collider overlapping the circle on the layers of `layerMask`, in
    // the order found; null where the collider's object has none.
    template <class T>
    static std::vector<T*> GetObjectInRange(Vector3 position, float radius, int layerMask);

    // Geometry.

    static Vector3 CopyVector3(const Vector3& ori) { return ori; }
    static bool EqualVector3(const Vector3& a, const Vector3& b);
    // 1 when M lies on the left of the line from A to B or on it, -1 on its right.
    static float GetSign(const Vector3& A, const Vector3& B, const Vector3& M);
    // `point` turned around `pivot` by Euler angles in degrees (z first, then x, then y).
    static Vector3 RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles);
    // The midpoint of the two points, moved by `delta` to the left of the line from begin to end.
    static Vector3 GetMiddlePoint(const Vector3& begin, const Vector3& end, float delta);
    // The fitted half-size of the screen in world units, lent by the scene's interface camera
    // (ui/UICamera) while it exists; empty without one. The camera sits above the application
    // frame, so it hands its size down instead of being reached up to.
    static inline std::function<Vector2()> interfaceScreenSize;
    // Whether a position (world units from the screen's centre) lies beyond the fitted half-size
    // of the interface camera, widened by `padding`. False, with a line on stderr, without one.
    static bool IsOutOfScreen(const Vector3& pos, float padding);
    // Whether the object's position falls inside the camera's view, widened by `delta` (a
    // fraction of the view) on every side. `Camera` is an interface camera (ui/CCamera): its
    // object stands at the centre of the view, which spans `virtualWidth` by `virtualHeight`.
    template <class Camera>
    static bool IsObjectSeenByCamera(const Camera* camera, const GameObject* gameObj, float delta) {
        if (!camera || !gameObj || camera->virtualWidth <= 0 || camera->virtualHeight <= 0) return false;
        // The camera looks at the centre of its canvas and shows the whole screen; an orthographic
        // view has everything in front of it.
        Vector2 centre = camera->gameObject->transform.WorldPosition();
        Vector2 at = gameObj->transform.WorldPosition();
        const float px = (at.x - centre.x) / camera->virtualWidth + 0.5f;
        const float py = (at.y - centre.y) / camera->virtualHeight + 0.5f;
        return -delta < px && px < 1 + delta && -delta < py && py < 1 + delta;
    }

    // Pictures and clips.

    // Makes the sprites of a generated picture sheet known under a resource name.
    static void RegisterSprites(const std::string& textureName, std::vector<std::shared_ptr<Sprite>> sprites);
    // The sprite named `spriteName` of the sheet `textureName`, or null.
    static std::shared_ptr<Sprite> GetSprite(const std::string& textureName, const std::string& spriteName);
    // The first clip (state) of the animator's controller with this name, or null.
    static const AnimatorController::State* GetAnimationClip(const Animator* anim, const std::string& name);
    // A sprite over the rectangle (0, 0, width, height) of the texture, centred, 100 pixels a unit.
    static std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture> texture, int width, int height);

    // Network: requests `url` (http://host[:port][/path]) and waits for an answer without
    // blocking the frame; on an error it waits 2 s and tries once more, and when that fails too
    // it calls `onDisconnected`. Run it with StartRoutine on a behaviour.
    static Routine ConnectUrl(std::string url, std::function<void()> onDisconnected);

    // Picture loading placeholders: this game loads no pictures from the network.
    using PictureCallback = std::function<void(std::shared_ptr<Sprite>)>;
    static Routine LoadPicture(std::string url, PictureCallback callback, int width, int height,
                               bool useCached);
    static Routine CachePicture(std::string url, std::shared_ptr<Sprite> result);
    static std::optional<std::string> GetLocalPath(const std::string& url);
    static bool IsCacheExists(const std::string& url);
    static bool LoadFromLocal(PictureCallback callback, const std::string& localPath, int width, int height);

    // Platform placeholders with nothing behind them in this game.
    static bool IsAppInstalled(const std::string& packageName);
    static void PushNotification(int id);
    static void OpenStore();
    static void OpenStore(const std::string& id);
    static void SetAutoSigninGPS(bool value);
    static void Pause();

    // Advertising placeholders: empty unless an advertising layer listens on the hooks below.
    static void ShowInterstitialAd();
    static void ShowBannerAd();
    static void CloseBannerAd();
    static void ShowFixedBannerAd();
    static inline Notice<> onShowInterstitialAd;
    static inline Notice<> onShowBannerAd;
    static inline Notice<> onCloseBannerAd;
    static inline Notice<> onShowFixedBannerAd;

private:
    template <class V>
    static std::string TextOf(const V& value);
    template <class T>
    static T FromText(const std::string& piece);
};

template <class V>
std::string CUtils::TextOf(const V& value) {
    if constexpr (std::is_convertible_v<const V&, std::string>) {
        return std::string(value);
    } else if constexpr (std::is_same_v<V, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else {
        // The same text on every device, whatever its number format.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }
}

template <class T>
T CUtils::FromText(const std::string& piece) {
    if constexpr (std::is_same_v<T, std::string>) {
        return piece;
    } else {
        std::istringstream in(piece);
        in.imbue(std::locale::classic());
        T value{};
        in >> value;
        if (in.fail() || !(in >> std::ws).eof()) {
            Log::Warn("CUtils", "\"", piece, "\" is not a value of the expected type; using the default");
            return T{};
        }
        return value;
    }
}

template <class C>
std::string CUtils::BuildStringFromCollection(const C& values, char split) {
    std::string out;
    bool first = true;
    for (const auto& v : values) {
        if (!first) out += split;
        out += TextOf(v);
        first = false;
    }
    return out;
}

template <class T>
std::vector<T> CUtils::BuildListFromString(const std::string& values, char split) {
    std::vector<T> out;
    if (values.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t at = values.find(split, start);
        out.push_back(
            FromText<T>(values.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

template <class T, class P>
std::vector<std::vector<T>> CUtils::Split(const std::vector<T>& source, P split) {
    std::vector<std::vector<T>> groups;
    bool open = false;
    for (const T& item : source) {
        if (split(item)) {
            open = false;
            continue;
        }
        if (!open) groups.emplace_back();
        open = true;
        groups.back().push_back(item);
    }
    return groups;
}

template <class T, class P>
std::vector<std::vector<T>> CUtils::GetArrList(const std::vector<T>& source, P take) {
    // A run is exactly a group between elements that are not taken.
    return Split(source, [&take](const T& item) { return !take(item); });
}

template <class T>
T CUtils::GetRandom(const std::vector<T>& arr) {
    if (arr.empty()) {
        Log::Warn("CUtils", "GetRandom on an empty list; using the default");
        return T{};
    }
    return arr[size_t(Random::Range(0, int(arr.size())))];
}

template <class T>
void CUtils::Shuffle(std::vector<T>& array) {
    const int n = int(array.size());
    for (int i = 0; i < n; ++i) std::swap(array[size_t(i)], array[size_t(Random::Range(0, n))]);
}

template <class T>
std::vector<T*> CUtils::GetObjectInRange(Vector3 position, float radius, int layerMask) {
    std::vector<T*> out;
    for (Collider2D* c : Physics2D::OverlapCircleAll(position.XY(), radius, layerMask))
        out.push_back(c->gameObject->GetComponent<T>());
    return out;
}
