/*
 * Builds the game's ad objects in code: the manager with its settings, the waiting notice, the
 * banner strip and two full-screen panels. Install is the way in: it reuses a manager that exists
 * or has Build make one, and Build reads the settings first and copies them into the manager. The
 * panels are not built at that point; their builder functions are handed to the offline SDK and
 * the offline video ads. Both panels start from the same frame and add their own art and words to
 * its card.
 */
#include "scenes/AdTemplates.h"

#include <memory>
#include <optional>

#include "app/AdManager.h"
#include "app/AdPanel.h"
#include "app/OfflineAdsSdk.h"
#include "app/OfflineVideoAds.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "progress/GameMode.h"
#include "scenes/GameArt.h"
#include "scenes/HintArt.h"
#include "scenes/MenuKit.h"
#include "ui/MyButton.h"

namespace {

constexpr Vector2 CARD_SIZE{620, 940};
constexpr Vector2 BANNER_SIZE{640, 100};
constexpr Color BACKDROP = Color::Hex(0x070b1a, 0.94f);
// Eight cells of 34 take 272 of the card's 620 width.
constexpr float CELL = 34;

// Reads one setting, keeping the built-in value (and saying so) when it is absent or not of its kind.
template <class T>
void Take(const Json& ads, const char* key, T& value) {
    auto found = ads.find(key);
    if (found == ads.end()) {
        Log::Warn("Settings", "\"ads\" has no \"", key, "\"; using the built-in value");
        return;
    }
    // The kind is checked before get<T>(), which throws on a mismatch. Strings and booleans must
    // match exactly; for other types any JSON number will do, so 2 is accepted for a float while
    // true is not.
    bool fits = false;
    if constexpr (std::is_same_v<T, std::string>) fits = found->is_string();
    else if constexpr (std::is_same_v<T, bool>) fits = found->is_boolean();
    else fits = found->is_number();
    if (!fits) {
        Log::Warn("Settings", "\"ads\".", key, " is not of the expected kind; using the built-in value");
        return;
    }
    value = found->get<T>();
}

// The full-screen panels share a frame: the backdrop that takes every tap, the card, the "AD"
// mark, the countdown and the close button.
AdPanel* PanelFrame(GameObject* parent, const std::string& name, bool rewarded, GameObject*& card) {
    // The AdPanel sits on the root, so returning its gameObject gives the whole panel, backdrop
    // included. `card` is an output: callers hang their own title, art and message on it.
    GameObject* root = MenuKit::Fill(name, parent);
    root->AddComponent<Image>()->color = BACKDROP;
    auto* panel = root->AddComponent<AdPanel>();
    panel->rewarded = rewarded;
    panel->countdown = rewarded ? AdTemplates::REWARDED_COUNTDOWN : AdTemplates::INTERSTITIAL_COUNTDOWN;

    card = MenuKit::Node("Card", root, {0.5f, 0.5f}, {0, 0}, CARD_SIZE);
    MenuKit::Picture(card, GameArt::Panel(0), Color::White(), true);
    HintArt::Tag(card, "AdMark", "AD", {0, 1}, {58, -40}, {76, 44}, 2, 22);

    panel->countdownText = MenuKit::Label(card, "Countdown", "", 26, MenuKit::CAPTION, {0.5f, 0}, {0, 150},
                                          {560, 40}, Text::Align::Center, false);
    // The button lies below the root that carries `panel`, so the captured pointer leads to a
    // component of its own ancestor.
    Button* close = MenuKit::FaceButton(card, "adCloseBtn", rewarded ? GameArt::Face::Warm : GameArt::Face::Cool, {0.5f, 0}, {0, 40}, {300, 96},
                                        [panel] {
                                            MyButton::PlayClick();
                                            panel->Close();
                                        });
    panel->closeButton = close->gameObject;
    panel->closeLabel = MenuKit::Label(close->gameObject, "Label", "CLOSE", 36, MenuKit::VALUE, {0.5f, 0.5f},
                                       {0, 4}, {280, 80});
    return panel;
}

// A challenge well: the grey layout below, a piece on its way down, three stars above.
void ChallengeArt(GameObject* card) {
    // Cells are {column, row} with row 0 at the bottom. The ghost is the falling piece three rows
    // lower, {3, 7} to {3, 4} and {4, 5} to {4, 2}, where its cell {3, 2} stands on the grey {3,
    // 1}. Change the layout, the piece or its ghost and the other two have to be checked against
    // it.
    GameObject* well = HintArt::Well(card, "Well", {0.5f, 1}, {0, -280}, 8, 8, CELL);
    HintArt::AddCells(well, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {0, 1}, {1, 1}, {3, 1},
                             {5, 1}, {6, 1}, {7, 1}, {0, 2}, {2, 2}, {6, 2}, {7, 2}},
                      8, CELL);
    HintArt::AddCells(well, {{3, 7}, {3, 6}, {3, 5}, {4, 5}}, 1, CELL);
    HintArt::AddGhost(well, {{3, 4}, {3, 3}, {3, 2}, {4, 2}}, CELL);
    // The stars stand at x -84, 0 and 84, the middle one raised by 10 to -206.
    for (int i = 0; i < 3; ++i)
        HintArt::Icon(card, "star", {0.5f, 1}, {float(i - 1) * 84, -216 + (i == 1 ? 10.f : 0.f)}, 72, MenuKit::GOLD);
}

// A classic well: a tall stack of colours and the difficulty badge that keeps climbing.
void ClassicArt(GameObject* card) {
    GameObject* well = HintArt::Well(card, "Well", {0.5f, 1}, {0, -280}, 8, 8, CELL);
    const HintArt::Cells rows[] = {
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}},
        {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
        {{0, 2}, {2, 2}, {3, 2}, {5, 2}, {6, 2}},
    };
    // The rows take colours 2, 4 and 6.
    for (int r = 0; r < 3; ++r) HintArt::AddCells(well, rows[r], (r * 2 + 2) % 7, CELL);
    // Column 7 is filled out in a colour of its own; {7, 1} is left out because the second row
    // above already has it.
    HintArt::AddCells(well, {{7, 0}, {7, 2}, {7, 3}}, 5, CELL);
    HintArt::AddCells(well, {{2, 6}, {3, 6}, {4, 6}, {3, 5}}, 6, CELL);
    GameObject* badge = MenuKit::Node("Badge", card, {0.5f, 1}, {0, -212}, {110, 110});
    // Centred on its point, the 110-high badge spans -157 to -267 and clears the well that starts
    // at -280. Hung from its top edge it would reach -322 and cover part of the well.
    badge->transform.pivot = {0.5f, 0.5f};
    MenuKit::Picture(badge, GameArt::DifficultyBadge(12))->preserveAspect = true;
}

}  // namespace

// Starts from the built-in values and overwrites them one by one, so each way out returns usable
// settings and one bad field does not cost the others.
AdTemplates::Settings AdTemplates::ParseSettings(const std::string& settingsText) {
    Settings s;
    std::string unread;  // the line below says so in its own words
    Json settings = JsonReader::Parse(settingsText, unread);
    auto ads = settings.is_object() ? settings.find("ads") : settings.end();
    // Text that does not parse ends here too, since it gives no object. The order of the tests
    // matters: `ads` may be dereferenced only once it is known not to be the end iterator.
    if (!settings.is_object() || ads == settings.end() || !ads->is_object()) {
        Log::Warn("Settings", "no \"ads\" object in the settings; using the built-in ad settings");
        return s;
    }
    Take(*ads, "BannerId", s.bannerId);
    Take(*ads, "InterstitialId", s.interstitialId);
    Take(*ads, "VideoAdsId", s.videoAdsId);
    Take(*ads, "zoneId", s.zoneId);
    Take(*ads, "AutoLoadBanner", s.autoLoadBanner);
    Take(*ads, "VideoAdsTestMode", s.videoAdsTestMode);
    Take(*ads, "SdkTestAds", s.sdkTestAds);
    Take(*ads, "GivenDelayAfterCall", s.givenDelayAfterCall);
    // Both limits are allowed: 0 and 30 stay, -1 and 31 become 2. The warning spells out the
    // limits and the fallback, so change them together.
    if (s.givenDelayAfterCall < 0 || s.givenDelayAfterCall > 30) {
        Log::Warn("Settings", "\"ads\".GivenDelayAfterCall must lie within 0 and 30 seconds; using 2");
        s.givenDelayAfterCall = 2.0f;
    }
    return s;
}

AdTemplates::Settings AdTemplates::ReadSettings() {
    // A missing file gets its own warning, apart from a file that lacks the "ads" object; both end
    // in the built-in values.
    std::optional<std::string> text = Resources::LoadText("settings");
    if (!text) {
        Log::Warn("Settings", "no settings file; using the built-in ad settings");
        return Settings{};
    }
    return ParseSettings(*text);
}

GameObject* AdTemplates::WaitingNotice(GameObject* parent) {
    GameObject* notice = MenuKit::Fill("WaitingNotice", parent);
    // Takes the taps while it waits, so the ad does not land on a screen the player already left.
    notice->AddComponent<Image>()->color = Color::Hex(0x070b1a, 0.55f);
    GameObject* card = MenuKit::Node("Card", notice, {0.5f, 0.5f}, {0, 0}, {520, 170});
    MenuKit::Picture(card, GameArt::Panel(0), Color::White(), true);
    HintArt::Icon(card, "clock", {0, 0.5f}, {80, 0}, 64, MenuKit::GOLD);
    MenuKit::Label(card, "Title", "Advertisement", 34, MenuKit::GOLD, {0.5f, 0.5f}, {50, 24}, {360, 50});
    MenuKit::Label(card, "Message", "in a moment...", 28, MenuKit::VALUE, {0.5f, 0.5f}, {50, -26}, {360, 44},
                   Text::Align::Center, false);
    // Handed over hidden, so it blocks no taps until something activates it. Build ignores the
    // returned pointer and relies on the notice's place among the children.
    notice->SetActive(false);
    return notice;
}

GameObject* AdTemplates::BannerStrip(GameObject* parent) {
    GameObject* strip = MenuKit::Node("AdBanner", parent, {0.5f, 0}, {0, 0}, BANNER_SIZE);
    // Made a raycast target so that taps on the strip land on it and not on what lies behind.
    MenuKit::Picture(strip, GameArt::Panel(2), Color::White(), true)->raycastTarget = true;
    HintArt::Tag(strip, "AdMark", "AD", {0, 0.5f}, {44, 0}, {60, 38}, 2, 18);
    // The mode is read once, while the strip is built; a strip that outlives a change of mode
    // keeps its old message.
    const bool classic = GameMode::IsClassicMode();
    MenuKit::Label(strip, "Message", classic ? "Try Challenge: four worlds of levels!" : "Try Classic: how far can you go?",
                   24, MenuKit::VALUE, {0.5f, 0.5f}, {40, 2}, {500, 60});
    return strip;
}

GameObject* AdTemplates::InterstitialPanel(GameObject* parent) {
    GameObject* card = nullptr;
    AdPanel* panel = PanelFrame(parent, "AdInterstitial", false, card);
    // Promotes the mode the player is not in.
    const bool classic = GameMode::IsClassicMode();
    if (classic) ChallengeArt(card);
    else ClassicArt(card);
    MenuKit::Label(card, "Title", classic ? "TRY CHALLENGE MODE" : "TRY CLASSIC MODE", 44, MenuKit::GOLD, {0.5f, 1},
                   {0, -70}, {560, 64});
    // The lower part of the card is stacked from its bottom edge: the close button from 40 to 136,
    // the countdown from 150 to 190, the "Where" line from 194 to 230 and this message from 234 to
    // 358. Making one taller means moving those above it.
    Text* body = MenuKit::Label(card, "Message",
                                classic ? "Clear every grey cell before the clock runs out. Earn stars to open four "
                                          "worlds of levels."
                                        : "Endless play: every goal you reach makes the pieces fall faster. How far "
                                          "can you climb?",
                                28, MenuKit::VALUE, {0.5f, 0}, {0, 234}, {540, 124}, Text::Align::Center, false);
    body->wrap = true;
    MenuKit::Label(card, "Where", "Pick it on the home screen", 24, MenuKit::CAPTION, {0.5f, 0}, {0, 194}, {540, 36},
                   Text::Align::Center, false);
    return panel->gameObject;
}

GameObject* AdTemplates::RewardedPanel(GameObject* parent) {
    GameObject* card = nullptr;
    AdPanel* panel = PanelFrame(parent, "AdRewarded", true, card);
    MenuKit::Label(card, "Title", "BONUS VIDEO", 44, MenuKit::GOLD, {0.5f, 1}, {0, -70}, {560, 64});
    HintArt::Icon(card, "trophy", {0.5f, 1}, {0, -320}, 240, MenuKit::GOLD);
    GameObject* track = MenuKit::Node("Progress", card, {0.5f, 0}, {0, 340}, {480, 28});
    MenuKit::Picture(track, GameArt::ButtonFace(GameArt::Face::Neutral), Color::White(), true);
    // The bar is inset by 4 on each side of its track: 480 - 8 = 472 wide and 28 - 8 = 20 high.
    GameObject* fill = MenuKit::Node("Fill", track, {0, 0.5f}, {4, 0}, {472, 20});
    panel->progress = MenuKit::Picture(fill, GameArt::White(), MenuKit::GOLD);
    // A horizontally filled image can show a share of the bar without its node being resized. Only
    // the rewarded panel gives AdPanel a progress image; the interstitial leaves that field
    // untouched.
    panel->progress->type = Image::Type::FilledHorizontal;
    Text* body = MenuKit::Label(card, "Message", "Stay until the countdown ends to earn your reward.", 28,
                                MenuKit::VALUE, {0.5f, 0}, {0, 220}, {540, 100}, Text::Align::Center, false);
    body->wrap = true;
    return panel->gameObject;
}

GameObject* AdTemplates::Build(GameObject* parent) {
    const Settings settings = ReadSettings();
    GameObject* o = GameObject::Create("AdManager", parent);
    o->transform.Stretch();
    // Without a parent there is no canvas above to draw on, so the object brings its own, with a
    // fixed sorting order. Under a parent it adds none.
    if (!parent) o->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
    // The waiting notice must be the first child.
    WaitingNotice(o);
    auto* manager = o->AddComponent<AdManager>();
    manager->BannerId = settings.bannerId;
    manager->AutoLoadBanner = settings.autoLoadBanner;
    manager->InterstitialId = settings.interstitialId;
    manager->VideoAdsId = settings.videoAdsId;
    manager->zoneId = settings.zoneId;
    manager->VideoAdsTestMode = settings.videoAdsTestMode;
    manager->SdkTestAds = settings.sdkTestAds;
    manager->GivenDelayAfterCall = settings.givenDelayAfterCall;
    // The builders are passed as functions, and `o` goes along as the object they work with.
    manager->sdk = std::make_shared<OfflineAdsSdk>(o, BannerStrip, InterstitialPanel);
    // InterstitialPanel serves twice: for the SDK's interstitials above and for videos that carry
    // no reward.
    manager->videoAds = std::make_shared<OfflineVideoAds>(o, [](GameObject* host, bool rewarded) {
        return Instantiate(rewarded ? Template(RewardedPanel) : Template(InterstitialPanel), host);
    });
    return o;
}

// Can be called repeatedly: it returns the registered manager, then one made by an earlier call
// but not yet registered, and builds only when there is neither. Without the middle step, two
// calls before registration would make two managers.
AdManager* AdTemplates::Install() {
    if (AdManager::_Instance) return AdManager::_Instance;
    static ObjRef<AdManager> made;
    if (AdManager* pending = made.Get()) return pending;
    // The lambda ignores the parent it is given and passes null to Build, which makes the manager
    // a root object with its own canvas. If nothing is instantiated, `made` is cleared and the
    // caller gets null.
    GameObject* o = Instantiate([](GameObject*) { return Build(nullptr); }, nullptr);
    made = o ? o->GetComponent<AdManager>() : nullptr;
    return made.Get();
}
