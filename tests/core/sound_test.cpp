/*
 * Covers the sound manager that outlives scene loads, the click sounds, the pause screen's sound
 * switch and the process-wide game manager. Two registered scenes build the same manager with its
 * music, so moving between them brings in a rival for the one already kept. Sounds are checked
 * through the audio system's record of plays and through the volume and position of the music
 * source. The on/off flag lives in the game manager and outlasts a scene, so the tests set it
 * themselves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/game_manager.h"
#include "core/pause_sound_on_off.h"
#include "core/scene_names.h"
#include "core/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;

// A scene carrying its own SoundManager, as the splash scene and later ones may.
void sceneWithSoundManager(eng::Engine& e) {
  GameObject& root = e.createObject(names::SoundManager);
  // This source on the root plays the clicks; the music has its own source on the child, so a
  // click leaves the music's volume alone.
  root.addComponent<eng::AudioSource>().playOnAwake = false;
  GameObject& music = e.createObject("BgSound", &root);
  auto& bg = music.addComponent<eng::AudioSource>();
  bg.clip = eng::AudioClip::make("BgMusic", 100);
  bg.loop = true;
  auto& sm = root.addComponent<SoundManager>();
  sm.BgSound = &bg;
  sm.MainMenuclickSound = eng::AudioClip::make("MainMenuclickSound", 0.2f);
  sm.BackNextClick = eng::AudioClip::make("BackNextClick", 0.2f);
}

class SoundTest : public eng::testing::GameTest {
 protected:
  SoundTest() {
    engine.registerScene("Splash", sceneWithSoundManager);
    engine.registerScene("Menu", sceneWithSoundManager);
  }
  // Counts the managers themselves rather than asking for the shared instance, since a leftover
  // duplicate would not show there.
  int soundManagers() {
    std::vector<SoundManager*> all;
    engine.findComponents(all, true);
    return static_cast<int>(all.size());
  }
  eng::AudioSystem& audio() { return engine.ensureModule<eng::AudioSystem>(); }
};

TEST_F(SoundTest, ASecondSoundManagerRemovesItselfAndTheFirstKeepsPlaying) {
  engine.loadSceneNow("Splash");
  SoundManager* first = SoundManager::instance.get();
  ASSERT_NE(first, nullptr);
  eng::AudioSource* music = first->BgSound.get();
  ASSERT_TRUE(music->isPlaying());
  // Stopping the music mutes it without halting it: two seconds later the position has moved on
  // while the volume is 0.
  first->StopBgMusic();
  seconds(2);
  const float position = music->time;
  EXPECT_GT(position, 1.9f);

  for (const char* scene : {"Menu", "Splash"}) {
    SCOPED_TRACE(scene);
    engine.loadScene(scene);
    // The requested load and the removal of the newcomer both have to be done by the end of this
    // frame.
    frames(1);
    EXPECT_EQ(SoundManager::instance.get(), first);
    EXPECT_EQ(soundManagers(), 1);
    EXPECT_TRUE(first->gameObject().keptAcrossLoads());
  }
  // The music went on silently and is heard again from where it has got to.
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->volume, 0.0f);
  EXPECT_GT(music->time, position);
  first->PlayBgSound();
  EXPECT_EQ(music->volume, 1.0f);
  EXPECT_GT(music->time, position);
}

TEST_F(SoundTest, ClicksPlayOnceOnTheirOwnSource) {
  engine.loadSceneNow("Splash");
  SoundManager& sm = *SoundManager::instance.get();
  // Taken after the scene has loaded, so that only the plays caused by the calls below are
  // counted.
  std::size_t cursor = audio().playCount();
  sm.PlayMainmenuClick();
  sm.PlayBackNextClick();
  sm.PlayKillConfirm();  // no clip set: nothing
  auto plays = audio().playsSince(cursor);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clip, "MainMenuclickSound");
  EXPECT_EQ(plays[0].object, "SoundManager");
  EXPECT_EQ(plays[0].kind, eng::PlayKind::OneShot);
  EXPECT_EQ(plays[1].clip, "BackNextClick");
  EXPECT_EQ(sm.BgSound->volume, 1.0f);  // the music is left alone
}

// Opening the screen only picks which of the two icons shows. The listener's volume changes when
// one of the toggle's methods is called, which also stores the choice in the flag.
TEST_F(SoundTest, ThePauseToggleShowsTheLastChoiceAndSetsTheListener) {
  struct Case {
    bool flagAtOpen;
    bool onShown;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flagAtOpen);
    GameManager::Instance().IsSoundPlaying = c.flagAtOpen;
    GameObject& screen = engine.createObject("PauseScreen");
    // The screen is hidden while it is put together, so the toggle has both icons and the flag to
    // read when it is first shown.
    screen.setActive(false);
    GameObject& on = engine.createObject("SoundOn", &screen);
    GameObject& off = engine.createObject("SoundOff", &screen);
    auto& toggle = screen.addComponent<PauseSoundOnOff>();
    toggle.SoundOn = &on;
    toggle.SoundOff = &off;
    // Created on first showing: at process start the flag is off although sound is audible.
    screen.setActive(true);
    EXPECT_EQ(on.activeSelf(), c.onShown);
    EXPECT_EQ(off.activeSelf(), !c.onShown);
    EXPECT_EQ(static_cast<float>(audio().listenerVolume), 1.0f);

    toggle.SoundOFFF();
    EXPECT_FALSE(on.activeSelf());
    EXPECT_TRUE(off.activeSelf());
    EXPECT_EQ(static_cast<float>(audio().listenerVolume), 0.0f);
    EXPECT_FALSE(GameManager::Instance().IsSoundPlaying);
    // Ending on "on" also brings the listener back to 1, which the next case expects when its
    // screen opens.
    toggle.SoundOnn();
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    EXPECT_EQ(static_cast<float>(audio().listenerVolume), 1.0f);
    EXPECT_TRUE(GameManager::Instance().IsSoundPlaying);
  }
}

TEST(GameManagerTest, OneInstanceForTheProcess) {
  GameManager& a = GameManager::Instance();
  a.HeadShotCount = 4;
  EXPECT_EQ(&GameManager::Instance(), &a);
  EXPECT_EQ(GameManager::Instance().HeadShotCount, 4);
  // The instance is shared by the whole process, so a count left at 4 would reach later tests.
  a.HeadShotCount = 0;
}

}  // namespace
