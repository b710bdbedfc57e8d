#include "scenes/PersistentServices.h"

#include <memory>
#include <vector>

#include "app/GameMaster.h"
#include "app/JobWorker.h"
#include "app/Music.h"
#include "app/PersistentRoot.h"
#include "app/ScreenFader.h"
#include "scenes/AdTemplates.h"
#include "scenes/ToastTemplates.h"
#include "app/Sound.h"
#include "app/SoundSynth.h"
#include "app/TimerHost.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"

namespace {

// Above every scene canvas, so the fader covers whatever the scene draws.
constexpr int SERVICES_SORTING_ORDER = 1000;
// The music channel starts half loud: the first track begins after three fade steps (0.3 s).
constexpr float MUSIC_START_VOLUME = 0.5f;
constexpr Color FADE_COLOR = Color::Hex(0x10131c, 0);

// The clips are made once per run and shared by every copy of the template.
struct Clips {
    std::vector<std::shared_ptr<AudioClip>> buttons;
    std::vector<std::shared_ptr<AudioClip>> effects;
    std::vector<std::shared_ptr<AudioClip>> music;
};

const Clips& GameClips() {
    static const Clips clips = [] {
        Clips c;
        c.buttons = {SoundSynth::MakeButtonClick()};
        for (int i = 0; i < SoundSynth::EFFECT_COUNT; ++i) c.effects.push_back(SoundSynth::MakeEffect(i));
        // Element 0 belongs to Music::Type::None and is never played.
        c.music = {nullptr, SoundSynth::MakeMainMusic()};
        return c;
    }();
    return clips;
}

}  // namespace

GameObject* PersistentServices(GameObject* parent) {
    const Clips& clips = GameClips();
    auto* root = GameObject::Create("PersistentServices", parent);
    root->transform.Stretch();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = SERVICES_SORTING_ORDER;
    root->AddComponent<PersistentRoot>();

    auto* soundObject = GameObject::Create("Sound", root);
    auto* sound = soundObject->AddComponent<Sound>();
    sound->audioSource = soundObject->AddComponent<AudioSource>();
    sound->loopAudioSource = soundObject->AddComponent<AudioSource>();
    sound->buttonClips = clips.buttons;
    sound->otherClips = clips.effects;

    auto* musicObject = GameObject::Create("Music", root);
    auto* music = musicObject->AddComponent<Music>();
    music->audioSource = musicObject->AddComponent<AudioSource>();
    music->audioSource->loop = true;
    music->audioSource->SetVolume(MUSIC_START_VOLUME);
    music->musicClips = clips.music;

    GameObject::Create("GameMaster", root)->AddComponent<GameMaster>();
    GameObject::Create("JobWorker", root)->AddComponent<JobWorker>();
    GameObject::Create("Timer", root)->AddComponent<TimerHost>();

    ToastTemplates::Build(root);  // the run's toast, persisting with the services
    AdTemplates::Build(root);     // the advertising manager, its waiting notice and offline providers

    // The fader's cover catches every tap while it shows, so nothing is pressed mid-change.
    auto* faderObject = GameObject::Create("ScreenFader", root);
    faderObject->transform.Stretch();
    auto* cover = faderObject->AddComponent<Image>();
    cover->color = FADE_COLOR;
    cover->SetComponentEnabled(false);
    auto* animator = faderObject->AddComponent<Animator>();
    animator->controller = ScreenFader::MakeController();
    faderObject->AddComponent<ScreenFader>();
    return root;
}
