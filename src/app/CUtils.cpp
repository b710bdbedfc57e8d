/*
 * Supplies the game's shared static helpers, from scene changes and stored counters to geometry
 * and network checks. The first-run flag, enter counters and action stamps live in PrefStore under
 * keys built from the constants below, so a changed constant orphans values already saved. The
 * setters here write to the store without flushing it. Sprite sheets sit in one in-memory map,
 * which must be filled through RegisterSprites before GetSprite can find anything. Tree walks all
 * go through GetChildren, and the routines at the end run across frames as coroutines.
 */
#include "app/CUtils.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "app/BaseController.h"
#include "app/ScreenFader.h"
#include "app/UrlProbe.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace {
constexpr const char* INIT_GAME_KEY = "init_game";
constexpr const char* ENTER_SCENE_PREFIX = "numof_enter_scene_";
constexpr const char* ACTION_TIME_SUFFIX = "_time";
constexpr double SECONDS_PER_DAY = 86400.0;
// The pause between the two attempts of a network check.
constexpr float RECONNECT_WAIT = 2.0f;
// While a still screen rests, a network answer is looked for this often (every frame otherwise).
constexpr double PROBE_LOOK_SECONDS = 0.25;
// Vectors closer than this (squared length of the difference) count as equal.
constexpr float EQUAL_SQR_DISTANCE = 1e-7f;
constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.f;

// A function-local static is built on first use, so a sheet can be registered even while other
// static objects are still being initialised.
std::map<std::string, std::vector<std::shared_ptr<Sprite>>>& SpriteSheets() {
    static std::map<std::string, std::vector<std::shared_ptr<Sprite>>> sheets;
    return sheets;
}
}  // namespace

// Scenes.

void CUtils::LoadScene(int sceneIndex, bool useScreenFader) {
    // The fader path returns at once, because falling through would load the scene a second time.
    // Without a fader the request still succeeds, only without the fade.
    if (useScreenFader) {
        if (ScreenFader::instance) {
            ScreenFader::instance->GotoScene(sceneIndex);
            return;
        }
        Log::Warn("CUtils", "no screen fader to fade with; loading scene ", sceneIndex, " at once");
    }
    SceneManager::LoadScene(sceneIndex);
}

void CUtils::ReloadScene(bool useScreenFader) {
    LoadScene(SceneManager::ActiveSceneIndex(), useScreenFader);
}

// Null has two causes: no object carries the tag, or the tagged object has no BaseController on
// it. Callers must check before use.
BaseController* CUtils::GetGameController() {
    GameObject* tagged = SceneManager::FindWithTag("GameController");
    return tagged ? tagged->GetComponent<BaseController>() : nullptr;
}

void CUtils::SetInitGame() {
    PrefStore::SetBool(INIT_GAME_KEY, true);
}

bool CUtils::IsGameInitialzied() {
    return PrefStore::GetBool(INIT_GAME_KEY, false);
}

void CUtils::SetNumofEnterScene(const std::string& sceneName, int value) {
    PrefStore::SetInt(ENTER_SCENE_PREFIX + sceneName, value);
}

int CUtils::GetNumofEnterScene(const std::string& sceneName) {
    return PrefStore::GetInt(ENTER_SCENE_PREFIX + sceneName, 0);
}

// A scene never entered reads as 0, so its first call stores and returns 1. The read and the write
// are separate store calls.
int CUtils::IncreaseNumofEnterScene(const std::string& sceneName) {
    int count = GetNumofEnterScene(sceneName) + 1;
    SetNumofEnterScene(sceneName, count);
    return count;
}

// Clock. The engine's wall clock is local time read once at start-up and advanced by a monotonic
// clock (or the manual clock of the headless runner and the tests).

double CUtils::GetCurrentTime() {
    return Time::WallClock();
}

double CUtils::GetCurrentTimeInDays() {
    return GetCurrentTime() / SECONDS_PER_DAY;
}

double CUtils::GetCurrentTimeInMills() {
    return GetCurrentTime() * 1000.0;
}

// Action timers.

void CUtils::SetActionTime(const std::string& action) {
    SetActionTime(action, GetCurrentTime());
}

// An action "gift" is stored under "gift_time". A second stamp replaces the first, which restarts
// the wait measured by IsActionAvailable.
void CUtils::SetActionTime(const std::string& action, double time) {
    PrefStore::SetDouble(action + ACTION_TIME_SUFFIX, time);
}

double CUtils::GetActionTime(const std::string& action) {
    return PrefStore::GetDouble(action + ACTION_TIME_SUFFIX, 0.0);
}

// A stamp of exactly 0 is indistinguishable from a missing one here and gives 0; otherwise the
// result keeps its fraction of a second.
double CUtils::GetActionDeltaTime(const std::string& action) {
    double stamp = GetActionTime(action);
    return stamp == 0.0 ? 0.0 : GetCurrentTime() - stamp;
}

// Asks HasKey rather than comparing with 0, so an explicit stamp of 0 counts as a stamp. With
// `time` 60, an elapsed 59.9 s truncates to 59 and is refused, while 60.2 s passes. A true answer
// never stamps: the caller must call SetActionTime when the action is taken, or it stays
// available.
bool CUtils::IsActionAvailable(const std::string& action, int time, bool availableFirstTime) {
    if (PrefStore::HasKey(action + ACTION_TIME_SUFFIX))
        return std::trunc(GetCurrentTime() - GetActionTime(action)) >= double(time);
    if (availableFirstTime) return true;
    // Starts the wait at the first question, so a later call finds the key and measures from now.
    SetActionTime(action);
    return false;
}

// Text resources.

std::optional<std::string> CUtils::ReadFileContent(const std::string& path) {
    return Resources::LoadText(path);
}

// Strings.

std::string CUtils::ScoreText(long long score) {
    // The sign is kept out of `digits`, so it counts neither towards the six-digit threshold nor
    // towards the grouping.
    const std::string digits = std::to_string(score < 0 ? -score : score);
    // Five digits still read at a glance; grouping them would only make the number wider.
    constexpr size_t GROUP_FROM = 6;
    std::string out;
    if (score < 0) out.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in where the digits still to come are a multiple of three. For 1234567 that
        // is i = 1 (six left) and i = 4 (three left); i > 0 prevents a leading space for 987654.
        if (digits.size() >= GROUP_FROM && i > 0 && (digits.size() - i) % 3 == 0) out.append(DIGIT_GROUP_SPACE);
        out.push_back(digits[i]);
    }
    return out;
}

std::vector<std::string> CUtils::SeparateLines(const std::string& lines) {
    // Starts with one empty line so that `out.back()` is always valid; an empty text therefore
    // yields one empty element, not an empty list.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < lines.size(); ++i) {
        char c = lines[i];
        if (c == '\r' || c == '\n') {
            // Skips the LF of a CR LF pair, which would otherwise count as a second break and add
            // an empty line.
            if (c == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Random choice.

int CUtils::ChooseRandomWithProbs(const std::vector<float>& probs) {
    // Returns before drawing, so an empty list takes no number from the shared generator.
    if (probs.empty()) return -1;
    return ChooseWithProbsAt(probs, Random::Value());
}

// Weights need not add up to 1, since the draw is scaled by their sum. For {1, 3, 6} and a draw of
// 0.35, r starts at 3.5, drops to 2.5 after the first weight, and 2.5 < 3 picks index 1. The
// strict comparison keeps a zero weight from being picked inside the loop.
int CUtils::ChooseWithProbsAt(const std::vector<float>& probs, float draw) {
    if (probs.empty()) return -1;
    float sum = 0;
    for (float p : probs) sum += p;
    float r = sum * draw;
    for (size_t j = 0; j < probs.size(); ++j) {
        if (r < probs[j]) return int(j);
        r -= probs[j];
    }
    // A draw of exactly 1 (or rounding) leaves r at the total: the last index.
    return int(probs.size()) - 1;
}

// Scene-tree walks.

std::vector<GameObject*> CUtils::GetChildren(const GameObject* parent) {
    std::vector<GameObject*> out;
    if (!parent) return out;
    for (auto& c : parent->Children())
        if (!c->IsDestroyed()) out.push_back(c.get());
    return out;
}

std::vector<GameObject*> CUtils::GetActiveChildren(const GameObject* parent) {
    std::vector<GameObject*> out;
    for (GameObject* c : GetChildren(parent))
        if (c->ActiveSelf()) out.push_back(c);
    return out;
}

// The layer is overwritten but the order is shifted, so repeated calls add up: order 5 with offset
// 10 becomes 15, then 25. Objects without a renderer are passed over, yet their children are still
// visited.
void CUtils::ChangeSortingLayerRecursively(GameObject* root, const std::string& sortingLayerName,
                                           int offsetOrder) {
    if (!root) return;
    if (auto* r = root->GetComponent<SpriteRenderer>()) {
        r->sortingLayerName = sortingLayerName;
        r->sortingOrder += offsetOrder;
    }
    for (GameObject* c : GetChildren(root)) ChangeSortingLayerRecursively(c, sortingLayerName, offsetOrder);
}

void CUtils::ChangeRendererColorRecursively(GameObject* root, Color color) {
    if (!root) return;
    if (auto* r = root->GetComponent<SpriteRenderer>()) r->color = color;
    for (GameObject* c : GetChildren(root)) ChangeRendererColorRecursively(c, color);
}

void CUtils::ChangeImageColorRecursively(GameObject* root, Color color) {
    if (!root) return;
    if (auto* image = root->GetComponent<Image>()) image->color = color;
    for (GameObject* c : GetChildren(root)) ChangeImageColorRecursively(c, color);
}

// Geometry.

bool CUtils::EqualVector3(const Vector3& a, const Vector3& b) {
    // Compares squared lengths to avoid a square root; the limit amounts to a distance of about
    // 0.0003 units.
    return (a - b).SqrMagnitude() <= EQUAL_SQR_DISTANCE;
}

float CUtils::GetSign(const Vector3& A, const Vector3& B, const Vector3& M) {
    // The z part of the cross product AB × AM; z coordinates are ignored. With A (0, 0), B (1, 0)
    // and M (0, 1) it is 1, so the sign is 1.
    float cross = (B.x - A.x) * (M.y - A.y) - (B.y - A.y) * (M.x - A.x);
    return cross >= 0 ? 1.f : -1.f;
}

Vector3 CUtils::RotatePointAroundPivot(const Vector3& point, const Vector3& pivot, const Vector3& angles) {
    // Turns the offset from the pivot, not the point itself, and adds the pivot back at the end.
    // Each step feeds the next, so reordering the three turns changes the result.
    Vector3 d = point - pivot;
    // Euler angles turn about z first, then x, then y.
    float cz = std::cos(angles.z * DEG_TO_RAD), sz = std::sin(angles.z * DEG_TO_RAD);
    d = {d.x * cz - d.y * sz, d.x * sz + d.y * cz, d.z};
    float cx = std::cos(angles.x * DEG_TO_RAD), sx = std::sin(angles.x * DEG_TO_RAD);
    d = {d.x, d.y * cx - d.z * sx, d.y * sx + d.z * cx};
    float cy = std::cos(angles.y * DEG_TO_RAD), sy = std::sin(angles.y * DEG_TO_RAD);
    d = {d.x * cy + d.z * sy, d.y, -d.x * sy + d.z * cy};
    return pivot + d;
}

// Direction and length use x and y only, while z is simply averaged. From (0, 0) to (4, 0) with
// `delta` 1, the midpoint (2, 0) moves to (2, 1); a negative `delta` moves it to the right
// instead.
Vector3 CUtils::GetMiddlePoint(const Vector3& begin, const Vector3& end, float delta) {
    Vector3 mid = (begin + end) * 0.5f;
    Vector3 d = end - begin;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal points have no direction to move along.
    if (length <= 0) return mid;
    return mid + Vector3(-d.y / length, d.x / length, 0) * delta;
}

bool CUtils::IsOutOfScreen(const Vector3& pos, float padding) {
    if (!interfaceScreenSize) {
        Log::Warn("CUtils", "no interface camera to measure the screen with; nothing is out of it");
        return false;
    }
    const Vector2 half = interfaceScreenSize();
    const float w = half.x, h = half.y;
    // The edge itself still counts as inside: with a half-width of 5 and padding 1, x = 6 is in
    // and 6.1 is out.
    return pos.x < -(w + padding) || pos.x > w + padding || pos.y < -(h + padding) || pos.y > h + padding;
}

// Pictures and clips.

void CUtils::RegisterSprites(const std::string& textureName, std::vector<std::shared_ptr<Sprite>> sprites) {
    // Registering a name again replaces its whole earlier sheet.
    SpriteSheets()[textureName] = std::move(sprites);
}

// Searches in sheet order, skipping null entries, so the first of two equally named sprites wins.
std::shared_ptr<Sprite> CUtils::GetSprite(const std::string& textureName, const std::string& spriteName) {
    auto sheet = SpriteSheets().find(textureName);
    if (sheet == SpriteSheets().end()) return nullptr;
    for (auto& s : sheet->second)
        if (s && s->name == spriteName) return s;
    return nullptr;
}

const AnimatorController::State* CUtils::GetAnimationClip(const Animator* anim, const std::string& name) {
    if (!anim || !anim->controller) return nullptr;
    return anim->controller->FindState(name);
}

std::shared_ptr<Sprite> CUtils::CreateSprite(std::shared_ptr<Texture> texture, int width, int height) {
    if (!texture) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    // The name must be read before `texture` is moved into the sprite below, which leaves the
    // local pointer null.
    sprite->name = texture->Name();
    sprite->rect = {0, 0, float(width), float(height)};
    sprite->pixelsPerUnit = 100;
    sprite->texture = std::move(texture);
    return sprite;
}

// Network.

Routine CUtils::ConnectUrl(std::string url, std::function<void()> onDisconnected) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) co_await Wait(RECONNECT_WAIT);
        // Each attempt gets a fresh probe, destroyed before the next wait begins.
        UrlProbe probe(url);
        UrlProbe::Status status;
        while ((status = probe.Poll()) == UrlProbe::Status::Pending) {
            Engine::LookAgainIn(PROBE_LOOK_SECONDS);
            co_await NextFrame();
        }
        if (status == UrlProbe::Status::Answered) co_return;
    }
    if (onDisconnected) onDisconnected();
}

// Placeholders.

Routine CUtils::LoadPicture(std::string /*url*/, PictureCallback /*callback*/, int /*width*/, int /*height*/,
                            bool /*useCached*/) {
    co_await NextFrame();
}

Routine CUtils::CachePicture(std::string /*url*/, std::shared_ptr<Sprite> /*result*/) {
    co_await NextFrame();
}

// This and the two functions below consistently report that nothing is cached.
std::optional<std::string> CUtils::GetLocalPath(const std::string& /*url*/) {
    return std::nullopt;
}

bool CUtils::IsCacheExists(const std::string& /*url*/) {
    return false;
}

bool CUtils::LoadFromLocal(PictureCallback /*callback*/, const std::string& /*localPath*/, int /*width*/,
                           int /*height*/) {
    return false;
}

bool CUtils::IsAppInstalled(const std::string& /*packageName*/) {
    return false;
}
void CUtils::PushNotification(int /*id*/) {}
void CUtils::OpenStore() {}
void CUtils::OpenStore(const std::string& /*id*/) {}
void CUtils::SetAutoSigninGPS(bool /*value*/) {}
void CUtils::Pause() {}

void CUtils::ShowInterstitialAd() {
    onShowInterstitialAd.RaiseIfListened();
}
void CUtils::ShowBannerAd() {
    onShowBannerAd.RaiseIfListened();
}
void CUtils::CloseBannerAd() {
    onCloseBannerAd.RaiseIfListened();
}
void CUtils::ShowFixedBannerAd() {
    onShowFixedBannerAd.RaiseIfListened();
}
