// The sound mixer rendering the audio record into a buffer, no audio device involved.
#include "platform/window/sound_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

constexpr int kRate = 8000;

class MixerTest : public EngineTest {
 protected:
  AudioSource& source(Vec3 at, const char* clip = "Rifle Shot") {
    GameObject& o = engine.createObject("Gun");
    o.transform().setPosition(at);
    auto& s = o.addComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = AudioClip::make(clip, 0.3f);
    s.spatialBlend = 1;
    s.minDistance = 1;
    s.maxDistance = 100;
    return s;
  }
  // Renders `seconds` from the audio clock's now.
  std::vector<float> render(SoundMixer& m, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate) * 2, 0.0f);
    m.render(out.data(), out.size() / 2, engine.time().audioTime);
    return out;
  }
  static std::size_t firstSound(const std::vector<float>& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] != 0) return i / 2;
    return s.size();
  }
  static float peak(const std::vector<float>& s, int channel) {
    float p = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < s.size(); i += 2) p = std::max(p, std::fabs(s[i]));
    return p;
  }
  SoundListener listener;  // at the origin, looking along +z
};

TEST_F(MixerTest, AScheduledShotStartsOnItsSampleOfTheAudioClock) {
  AudioSource& gun = source({0, 0, 1});
  frames(3);
  SoundMixer mixer(kRate);
  gun.playScheduled(engine.time().audioTime + 0.125);
  mixer.update(engine, listener);  // pending: known ahead of its start
  const std::vector<float> out = render(mixer, 0.25);
  // Silent up to the start; the shot's attack begins at 0, so its first sound follows within
  // a sample or two.
  const std::size_t start = static_cast<std::size_t>(0.125 * kRate);
  EXPECT_GE(firstSound(out), start);
  EXPECT_LE(firstSound(out), start + 2);
  EXPECT_GT(peak(out, 0), 0.05f);

  // When the start comes and is recorded, it is the same voice, not a second one.
  frames(10);
  mixer.update(engine, listener);
  EXPECT_EQ(mixer.voiceCount(), 1u);
}

TEST_F(MixerTest, DistanceAttenuatesAndTheListenersRightPans) {
  // Logarithmic rolloff: min distance / distance; the same shot at 1 m and at 4 m.
  float peaks[2];
  for (int i = 0; i < 2; ++i) {
    AudioSource& gun = source({0, 0, i == 0 ? 1.0f : 4.0f});
    SoundMixer mixer(kRate);
    gun.play();
    mixer.update(engine, listener);
    peaks[i] = peak(render(mixer, 0.3), 0);
    gun.gameObject().setActive(false);
  }
  EXPECT_NEAR(peaks[1] / peaks[0], 0.25f, 0.01f);

  // Fully to the listener's right: the left channel is silent.
  AudioSource& right = source({3, 0, 0});
  SoundMixer mixer(kRate);
  right.play();
  mixer.update(engine, listener);
  const std::vector<float> out = render(mixer, 0.3);
  EXPECT_GT(peak(out, 1), 0.01f);
  EXPECT_EQ(peak(out, 0), 0.0f);
}

TEST_F(MixerTest, VolumeMuteListenerAndStopFollowTheSource) {
  // A voice line: a steady tone, so that windows of it compare.
  AudioSource& gun = source({0, 0, 1}, "GoodLuck");
  gun.clip = AudioClip::make("GoodLuck", 1.0f);
  gun.spatialBlend = 0;
  SoundMixer mixer(kRate);
  gun.play();
  mixer.update(engine, listener);
  const float full = peak(render(mixer, 0.05), 0);

  gun.volume = 0.5f;
  mixer.update(engine, listener);
  EXPECT_NEAR(peak(render(mixer, 0.05), 0) / full, 0.5f, 0.1f);
  listener.volume = 0;  // the sound toggle turns the listener down
  mixer.update(engine, listener);
  EXPECT_EQ(peak(render(mixer, 0.05), 0), 0.0f);
  listener.volume = 1;
  gun.stop();
  mixer.update(engine, listener);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(SoundBank, ClipNamesPickTheirKindOfSound) {
  const std::pair<const char*, SoundKind> cases[] = {
      {"AK47 Fire", SoundKind::Shot},   {"BulletImpactConcrete", SoundKind::Impact},
      {"Footstep Dirt 2", SoundKind::Footstep}, {"ButtonClick", SoundKind::Click},
      {"GoodLuck", SoundKind::Voice},  {"MainMenuMusic", SoundKind::Music},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(SoundBank::kindOf(name), kind) << name;
  SoundBank bank(kRate);
  auto a = bank.get(*AudioClip::make("Reload", 1));
  EXPECT_EQ(a, bank.get(*AudioClip::make("Reload", 1))) << "made once per name";
  EXPECT_FALSE(a->data.empty());
}

}  // namespace
}  // namespace eng::testing
