// Shows the hints, the how-to-play pager, the toast, the privacy notice and the offline ads over
// the real scenes and writes a screenshot of each, so that a person can look them over:
//   hints_gallery OUT_FOLDER
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AdManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/PrefStore.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "platform/HeadlessBackend.h"
#include "progress/GameMode.h"
#include "progress/Utils.h"
#include "scenes/AdTemplates.h"
#include "scenes/GameSetup.h"
#include "scenes/GuideTemplates.h"
#include "scenes/HowToPlayTemplates.h"
#include "scenes/PrivacyTemplates.h"
#include "scenes/ToastTemplates.h"
#include "ui/SnapScrollRect.h"

namespace {

// Shared by Steps and Shot, so main has to start it before calling either. As a global it outlives
// main's own clean-up at the end.
HeadlessBackend backend;
std::string folder;

void Steps(int n) {
    for (int i = 0; i < n; ++i) backend.Step();
}

// Paths of written pictures go to stdout and failures to stderr. A failed picture does not stop
// the run, and the next one is still tried.
void Shot(const std::string& name) {
    std::string problem;
    const std::string path = folder + "/" + name + ".png";
    if (!backend.Screenshot(path, problem)) std::fprintf(stderr, "hints_gallery: %s: %s\n", path.c_str(), problem.c_str());
    else std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hints_gallery OUT_FOLDER\n");
        return 2;
    }
    folder = argv[1];
    // An existing folder is fine here, but this overload throws when the folder cannot be made.
    std::filesystem::create_directories(folder);
    Resources::FindRoot(argv[0]);
    std::string problem;
    if (!backend.Start(540, 960, problem)) {
        std::fprintf(stderr, "hints_gallery: %s\n", problem.c_str());
        return 1;
    }
    GameSetup();
    const std::string store = folder + "/store";
    // Has to come before Open: entries left by an earlier run would otherwise still be on disk
    // when the store is opened. A folder that does not exist yet is no error.
    std::filesystem::remove_all(store);
    PrefStore::Open(store);

    SceneManager::LoadSceneNow(0);
    PrivacyTemplates::Install();
    HowToPlayTemplates::AddButton(SceneManager::Find("Canvas"), {0.5f, 0.5f}, {0, -260});
    Steps(20);
    Shot("privacy");
    if (GameObject* ok = SceneManager::Find("privacyOkBtn")) ok->GetComponent<Button>()->Click();
    Steps(10);
    Shot("home");
    HowToPlayTemplates::Open();
    Steps(30);
    Shot("howto_page1");
    auto* snap = SceneManager::Find("HowToPlay/Panel/Pager")->GetComponent<SnapScrollRect>();
    snap->NextPage();
    // Short on purpose, to catch the pager between two pages. The 60 steps that follow let it
    // settle, so page 2 is taken 68 steps after the call.
    Steps(8);
    Shot("howto_gliding");
    Steps(60);
    Shot("howto_page2");
    snap->NextPage();
    Steps(60);
    Shot("howto_page3");

    SceneManager::LoadSceneNow(2);
    AdTemplates::Install();
    GuideTemplates::InstallFirstGameGuide(SceneManager::Find("Well"));
    Steps(30);
    Shot("guide");
    // Both toasts are requested before a single step runs. The pictures come 30 and 270 steps
    // later.
    ToastTemplates::Show("New best score!");
    ToastTemplates::Show("World 2 is open!");
    Steps(30);
    Shot("toast");
    Steps(240);
    Shot("toast_second");
    AdManager* ads = AdManager::_Instance;
    if (!ads) {
        std::fprintf(stderr, "hints_gallery: no advertising manager\n");
        return 1;
    }
    ads->ShowInterstitial();
    Steps(10);
    Shot("ad_waiting");
    Steps(130);
    Shot("ad_interstitial");
    Steps(200);
    Shot("ad_interstitial_closable");
    if (GameObject* close = SceneManager::Find("adCloseBtn")) close->GetComponent<Button>()->Click();
    // In challenge mode the panel promotes classic play.
    Corvale::Utils::SetGameMode(GameMode::CHALLENGE_MODE);
    ads->ShowInterstitial();
    // Matches the 10 + 130 steps before the first interstitial's picture, so the two can be
    // compared at the same age.
    Steps(140);
    Shot("ad_interstitial_from_challenge");
    Steps(200);
    if (GameObject* close = SceneManager::Find("adCloseBtn")) close->GetComponent<Button>()->Click();
    // Challenge mode, set above, is still on for the rewarded and banner pictures.
    ads->ShowRewardedVideo();
    Steps(60);
    Shot("ad_rewarded");
    if (GameObject* close = SceneManager::Find("adCloseBtn")) close->GetComponent<Button>()->Click();
    ads->ShowBanner();
    Steps(10);
    Shot("ad_banner");
    ads->HideBanner();
    // The scene's objects go first, while the engine state and the backend still exist.
    SceneManager::Clear();
    Engine::Reset();
    return 0;
}
