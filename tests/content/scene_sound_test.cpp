// The game's sounds as a player hears them: the scenes' real clips and sources played through
// the real mixer (no audio device), rendered into a buffer and measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/squad/gun_script.h"
#include "content/agent_weapons.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "missions/game_controller.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/window/sound_mixer.h"
#include "tests/player/movement_rig.h"

namespace {

using eng::Vec3;
namespace ml = movement_level;

constexpr int kRate = 48000;

// Renders the mixer along the audio clock, a little ahead of it as the window does, and keeps
// the loudest sample of each channel.
class Ear {
 public:
  explicit Ear(eng::Engine& e, bool limit = true) : engine_(e), mixer_(kRate), buffer_(2 * kRate / 10) {
    mixer_.limit = limit;
    rendered_ = e.time().audioTime;
  }
  void listen(const eng::SoundListener& listener) {
    mixer_.update(engine_, listener);
    const double until = engine_.time().audioTime + 0.05;
    while (rendered_ < until) {
      const std::size_t frames =
          std::min(buffer_.size() / 2, static_cast<std::size_t>(std::ceil((until - rendered_) * kRate)));
      std::fill(buffer_.begin(), buffer_.end(), 0.0f);
      mixer_.render(buffer_.data(), frames, rendered_);
      for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
          const float v = std::fabs(buffer_[2 * i + std::size_t(c)]);
          peak[c] = std::max(peak[c], v);
          atFullScale += v >= 1.0f;
        }
      rendered_ += static_cast<double>(frames) / kRate;
    }
  }
  float loudest() const { return std::max(peak[0], peak[1]); }

  float peak[2] = {0, 0};
  int atFullScale = 0;

 private:
  eng::Engine& engine_;
  eng::SoundMixer mixer_;
  std::vector<float> buffer_;
  double rendered_ = 0;
};

// --- footsteps -------------------------------------------------------------------------------

class FootstepSoundTest : public movement_test::MovementTest {
 protected:
  // The clips the footsteps (and the walker's landings) played since `cursor`.
  std::vector<std::string> stepClips(std::size_t& cursor) {
    std::vector<std::string> out;
    for (const auto& p : engine.ensureModule<eng::AudioSystem>().playsSince(cursor))
      if (p.clip.rfind("Footstep", 0) == 0 || p.clip.rfind("Land", 0) == 0) out.emplace_back(p.clip);
    return out;
  }
  eng::SoundListener ears() const {
    eng::SoundListener l;
    l.position = rig.cameraObj->transform().position();
    l.rotation = rig.cameraObj->transform().rotation();
    return l;
  }
};

// The player walks from rest on each kind of surface (the level's tiles, a tile re-tagged for
// the kinds the level has no tile of, its plain floor, its pool, and off a ledge): the steps of
// that surface start, and they are heard.
TEST_F(FootstepSoundTest, WalkingOnEachSurfaceKindStartsItsStepsAndTheyAreHeard) {
  struct Case {
    const char* surface;
    Vec3 start;
    const char* retag;     // a tile re-tagged for the kinds the level has no tile of
    const char* expected;  // the clip name's beginning
    bool run = false, crouch = false;
  };
  const Vec3 tile0 = ml::kSurfaceTilesStart + Vec3(0, 0, -1);
  const Vec3 next(0, 0, ml::kSurfaceTileSpacing);
  const Case cases[] = {
      {"wood", tile0, nullptr, "Footstep Wood"},
      {"metal", tile0 + next, nullptr, "Footstep Metal"},
      {"stone", tile0 + next * 2, nullptr, "Footstep Stone"},
      {"dirt", tile0 + next * 3, nullptr, "Footstep Dirt"},
      {"dirt, running", tile0 + next * 3, nullptr, "Footstep Dirt", true},
      {"wood, crouched", tile0, nullptr, "Footstep Wood", false, true},
      {"grass", tile0 + next * 3, "Grass", "Footstep Grass"},
      {"gravel", tile0 + next * 3, "Gravel", "Footstep Gravel"},
      {"sand", tile0 + next * 3, "Sand", "Footstep Sand"},
      {"plain floor", ml::kFlatStart, nullptr, "Footstep Concrete"},
      {"water", ml::kPoolCentre + Vec3(0, ml::kStandHeight, -2), nullptr, "Footstep Water"},
      {"a landing", ml::kMidLedgeStart, nullptr, "Land Dirt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    load(c.start);
    if (c.retag) {
      eng::GameObject* tile = engine.find("Floor Dirt");
      ASSERT_NE(tile, nullptr);
      tile->setTag(c.retag);
    }
    Ear ear(engine);
    std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
    if (c.crouch) script.hold("Crouch");
    if (c.run) script.hold("Sprint");
    script.hold("Forward");
    // Until the surface's own clip plays, at most 3 s; a landing follows steps on the ledge.
    std::vector<std::string> played;
    auto heard = [&] {
      return std::any_of(played.begin(), played.end(),
                         [&](const std::string& clip) { return clip.rfind(c.expected, 0) == 0; });
    };
    for (int f = 0; f < 180 && !heard(); ++f) {
      frames(1);
      ear.listen(ears());
      for (std::string& clip : stepClips(cursor)) played.push_back(std::move(clip));
    }
    for (int f = 0; f < 20; ++f) {  // the step sounds out
      frames(1);
      ear.listen(ears());
    }
    script.release("Forward");
    script.release("Sprint");
    script.release("Crouch");
    ASSERT_TRUE(heard()) << "no " << c.expected << " within 3 s";
    if (std::string(c.expected).rfind("Land", 0) != 0) {
      for (const std::string& clip : played) EXPECT_EQ(clip.rfind(c.expected, 0), 0u) << clip;
    }
    EXPECT_GT(ear.loudest(), 0.02f) << "a step nobody hears";
    EXPECT_LT(ear.loudest(), 1.0f);
  }
}

// --- a fight -----------------------------------------------------------------------------------

// The soldiers' guns as the scenes arm them: the shot clip and its volume, the blast template.
struct Armed {
  eng::ClipRef shot;
  float shotVolume = 1;
  float shotsPerSecond = 1;
  eng::ObjectRef blast;
};

Armed armSoldiers(eng::Engine& e) {
  Armed a;
  const agent_weapons::Armoury armoury = agent_weapons::makeArmoury(e, "Bot", agent_weapons::botTuning());
  eng::GameObject& holder = e.createObject("Armed Bot");
  holder.setActive(false);  // only armed, never run
  eng::GameObject& hand = e.createObject("Hand", &holder);
  auto& gun = holder.addComponent<Brisvane::GunScript>();
  agent_weapons::armGun(gun, armoury, hand);
  a.shot = gun.bulletSound;
  a.shotVolume = gun.bulletSoundVolume;
  a.shotsPerSecond = std::max(1.0f, gun.rateOfFire * float(std::max(1, gun.shotsPerBurst)));
  a.blast = armoury.explosion;
  return a;
}

// A soldier's muzzle, its source set up as the soldiers' (positional, silent until a shot).
eng::AudioSource& muzzle(eng::Engine& e, Vec3 at) {
  eng::GameObject& o = e.createObject("Muzzle");
  o.transform().setPosition(at);
  auto& s = o.addComponent<eng::AudioSource>();
  s.spatialBlend = 1;
  s.playOnAwake = false;
  return s;
}

// Sixteen soldiers 2 to 6 m around the listener firing for 10 s (the first second all on the
// same frames, then each on its own beat) with three grenade blasts among them.
Ear fight(bool limit) {
  eng::Engine e(eng::Engine::Options{.seed = 7, .dataDir = {}});
  const Armed armed = armSoldiers(e);
  std::vector<eng::AudioSource*> guns;
  for (int i = 0; i < 16; ++i) {
    const float angle = 6.2831853f * float(i) / 16, distance = 2 + float(i % 5);
    guns.push_back(&muzzle(e, {distance * std::sin(angle), 1.4f, distance * std::cos(angle)}));
  }
  Ear ear(e, limit);
  const eng::SoundListener listener;
  const float interval = 1 / armed.shotsPerSecond;
  std::vector<double> next(guns.size(), 0.0);
  int blasts = 0;
  constexpr float kDt = 1.0f / 60.0f;
  while (e.time().time < 10) {
    const double now = e.time().time;
    for (std::size_t i = 0; i < guns.size(); ++i)
      if (now >= next[i]) {
        guns[i]->playOneShot(armed.shot, armed.shotVolume);
        next[i] = now + interval * (now < 1 ? 1.0 : 1.0 + 0.05 * double(i));
      }
    if (blasts < 3 && now >= 2.0 + 3.0 * blasts) {
      if (const eng::GameObject* t = armed.blast.get()) e.instantiate(*t, {3.0f - 3.0f * float(blasts), 0, 3}, {});
      ++blasts;
    }
    e.step(kDt);
    ear.listen(listener);
  }
  return ear;
}

TEST(FightSound, SixteenSoldiersFiringForTenSecondsPeakBelowFullScale) {
  const Ear raw = fight(false);
  EXPECT_GT(raw.loudest(), 1.0f) << "the fight must be loud enough to clip without the limiter";
  const Ear limited = fight(true);
  EXPECT_LE(limited.loudest(), eng::SoundMixer::kCeiling + 1e-6f);
  EXPECT_EQ(limited.atFullScale, 0);
  EXPECT_GT(limited.loudest(), 0.5f) << "the fight is still loud";
}

// A soldier's shot and a blast sound from where they are: a shot to the listener's right is in
// the right ear and fades with distance, a blast to the left is in the left ear.
TEST(FightSound, ShotsAndBlastsPlayAtTheirPositions) {
  eng::Engine e(eng::Engine::Options{.seed = 7, .dataDir = {}});
  const Armed armed = armSoldiers(e);
  const eng::SoundListener listener;  // at the origin, looking along +z
  auto hear = [&](auto play) {
    Ear ear(e);
    play();
    for (int f = 0; f < 30; ++f) {
      e.step(1.0f / 60.0f);
      ear.listen(listener);
    }
    return ear;
  };
  const Ear near = hear([&] { muzzle(e, {3, 0, 0}).playOneShot(armed.shot, armed.shotVolume); });
  const Ear far = hear([&] { muzzle(e, {12, 0, 0}).playOneShot(armed.shot, armed.shotVolume); });
  EXPECT_GT(near.peak[1], 4 * near.peak[0] + 1e-4f) << "a shot on the right, heard on the left";
  EXPECT_GT(near.peak[1], 2.5f * far.peak[1]) << "a far shot as loud as a near one";

  ASSERT_TRUE(armed.blast.get());
  const Ear blast = hear([&] { e.instantiate(*armed.blast.get(), {-6, 0, 0}, {}); });
  EXPECT_GT(blast.peak[0], 4 * blast.peak[1] + 1e-4f) << "a blast on the left, heard on the right";
  EXPECT_GT(blast.peak[0], 0.02f);
}

// --- the screens -------------------------------------------------------------------------------

class ScreenSoundTest : public eng::testing::GameTest {
 protected:
  ScreenSoundTest() { registerAllScenes(engine); }
  // What the main camera hears over `seconds` of frames (the time scale as the screen set it).
  Ear hear(double seconds) {
    Ear ear(engine);
    for (int f = 0; f < int(seconds * 60); ++f) {
      frames(1);
      eng::SoundListener l;
      if (eng::Camera* cam = eng::Camera::main(engine)) {
        l.position = cam->transform().position();
        l.rotation = cam->transform().rotation();
      }
      l.volume = engine.ensureModule<eng::AudioSystem>().listenerVolume;
      ear.listen(l);
    }
    return ear;
  }
  bool playing(const char* object) const {
    const eng::GameObject* o = engine.find(object);
    const auto* s = o ? o->getComponent<eng::AudioSource>() : nullptr;
    return s && s->isPlaying();
  }
};

// The screens that have no music (it is turned down there) keep the air of their place: the
// intro, a mission and the arena, their pause screens and a mission's failure screen.
TEST_F(ScreenSoundTest, TheIntroTheMissionAndTheArenaAreHeardAlsoWhenPausedOrFailed) {
  struct Case {
    const char* screen;
    const char* scene;
    int tdm;
    void (*then)(eng::Engine&);  // the screen's own step, after 3 s of play
  };
  const Case cases[] = {
      {"the first-run intro", scenes::CutScene, 0, nullptr},
      {"a mission", scenes::Building_v2, 0, nullptr},
      {"a mission's pause screen", scenes::Building_v2, 0,
       [](eng::Engine& e) { e.findComponent<GameController>()->PauseGame(); }},
      {"a mission's failure screen", scenes::Building_v2, 0,
       [](eng::Engine& e) { e.findComponent<GameController>()->levelFail(); }},
      {"the arena's pause screen", scenes::TDM_Building_v2, 1,
       [](eng::Engine& e) { e.findComponent<TDM_Controller>()->PauseGame(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    engine.setTimeScale(1);
    engine.settings().setInt(keys::TDM, c.tdm);
    engine.settings().setInt(keys::Level, 0);
    engine.loadSceneNow(c.scene);
    seconds(3);
    if (c.then) {
      c.then(engine);
      seconds(5);  // the failure banner runs 3.5 s before its screen
    }
    const Ear ear = hear(1);
    EXPECT_TRUE(playing("Ambience"));
    EXPECT_GT(ear.loudest(), 0.02f) << "silent";
    EXPECT_LT(ear.loudest(), 1.0f);
    if (c.then) {
      EXPECT_EQ(engine.timeScale(), 0.0f) << "not the paused or failed screen";
    }
  }
}

// The front end's music as a player meets it from the start: silent over the splash, heard on
// the main menu and the level list, and carried into the store and the lobby (neither touches
// it); silenced in the arena, whose air is heard instead.
TEST_F(ScreenSoundTest, TheMusicIsSilentOnTheSplashAndHeardFromTheMenusToTheLobby) {
  struct Case {
    const char* screen;
    const char* scene;  // loaded now; null: the one the last screen went on to
    double after;       // seconds of play before listening
    bool music;
  };
  const Case cases[] = {
      {"the splash", scenes::Splash, 1, false},
      {"the main menu, after the splash", nullptr, 5, true},
      {"the level list", scenes::LevelSelection, 1, true},
      {"the store", scenes::GunSelection, 1, true},
      {"the team members", scenes::CharacterSelect, 1, true},
      {"the lobby", scenes::EnviromentSelection, 1, true},
      {"the arena", scenes::TDM_Building_v2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    if (c.scene) {
      engine.settings().setInt(keys::TDM, std::string(c.scene) == scenes::TDM_Building_v2 ? 1 : 0);
      engine.loadSceneNow(c.scene);
    }
    seconds(c.after);
    if (!c.scene) {
      EXPECT_EQ(engine.sceneName(), scenes::MainMenu);
    }
    ASSERT_NE(SoundManager::instance, nullptr);
    eng::AudioSource* music = SoundManager::instance->BgSound.get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying()) << "the music never stops, it is only turned down";
    const Ear ear = hear(1);
    EXPECT_EQ(music->volume, c.music ? 1.0f : 0.0f);
    if (c.music) {
      EXPECT_GT(ear.loudest(), 0.02f) << "no music heard";
    } else if (std::string(c.scene) == scenes::TDM_Building_v2) {
      EXPECT_TRUE(playing("Ambience"));
      EXPECT_GT(ear.loudest(), 0.02f) << "silent";
    } else {
      EXPECT_LT(ear.loudest(), 0.02f) << "music over the splash";
    }
  }
}

}  // namespace
