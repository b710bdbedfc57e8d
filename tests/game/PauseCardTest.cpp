// The pause card and the settings dialog over it, played with keys and taps as a player does.
#include "GameFixture.h"
#include "app/Sound.h"
#include "ui/ButtonSoundToggle.h"
#include "ui/DialogController.h"

namespace {

class PauseCardTest : public GameFixture {
protected:
    // A classic game paused with Escape, with the settings dialog opened from the pause card and
    // its sound switch turned off (not yet answered).
    void PauseAndTurnSoundOffInTheDialog() {
        StartGame(0);
        Tap(KeyCode::Escape);
        ASSERT_TRUE(mc().IsPaused());
        TapObject("settingsBtn");
        Frames(30);  // the dialog's opening
        ASSERT_TRUE(DialogController::instance->IsDialogShowing(DialogType::Pause));
        TapObject("PauseSoundToggle");
    }
    static ButtonSoundToggle* CardSoundSwitch() {
        GameObject* o = SceneManager::Find("soundBtn");
        return o ? o->GetComponentInChildren<ButtonSoundToggle>() : nullptr;
    }
};

TEST_F(PauseCardTest, EscapeClosesTheSettingsDialogKeepsItsChangesAndTheGameStaysPaused) {
    PauseAndTurnSoundOffInTheDialog();
    ASSERT_TRUE(Sound::IsEnabled()) << "the switch takes effect only when the dialog is answered";
    Tap(KeyCode::Escape);
    Frames(30);  // the dialog's closing
    EXPECT_FALSE(DialogController::instance->IsDialogShowing());
    EXPECT_TRUE(mc().IsPaused());
    EXPECT_TRUE(mc().pausePanel->ActiveInHierarchy());
    EXPECT_FALSE(Sound::IsEnabled()) << "the change made in the dialog stands";

    // With the dialog gone, Escape is the game's again.
    Tap(KeyCode::Escape);
    EXPECT_TRUE(mc().IsPlaying());
}

TEST_F(PauseCardTest, TheCardsSwitchShowsWhatTheDialogStoredAndItsNextTapIsHeard) {
    PauseAndTurnSoundOffInTheDialog();
    ButtonSoundToggle* card = CardSoundSwitch();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsOn());
    Tap(KeyCode::Escape);
    Frames(30);
    ASSERT_FALSE(Sound::IsEnabled());
    EXPECT_FALSE(card->IsOn());
    EXPECT_EQ(card->gameObject->GetComponent<Image>()->sprite, card->off);

    // The next tap on the card switches the sound back on.
    TapObject("soundBtn");
    EXPECT_TRUE(Sound::IsEnabled());
    EXPECT_TRUE(card->IsOn());
}

}  // namespace
