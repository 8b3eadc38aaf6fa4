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

// Many loud shots on the same sample: the raw sum passes full scale, the limited mix stays under
// the ceiling, ramps its gain down and back up without a jump, and leaves a quiet mix as it was.
TEST_F(MixerTest, TheLimiterHoldsALoudMixUnderTheCeilingAndLeavesAQuietOneAlone) {
  std::vector<AudioSource*> guns;
  for (int i = 0; i < 8; ++i) guns.push_back(&source({0.2f * float(i) - 0.7f, 0, 1}));
  float peaks[2];
  std::vector<float> limited;
  for (int limit = 0; limit < 2; ++limit) {
    SoundMixer mixer(kRate);
    mixer.limit = limit == 1;
    for (AudioSource* g : guns) g->play();
    mixer.update(engine, listener);
    std::vector<float> out = render(mixer, 0.3);
    peaks[limit] = std::max(peak(out, 0), peak(out, 1));
    if (limit) limited = std::move(out);
  }
  EXPECT_GT(peaks[0], 1.5f) << "the fixture must clip without the limiter";
  EXPECT_LE(peaks[1], SoundMixer::kCeiling + 1e-6f);
  EXPECT_GT(peaks[1], 0.5f) << "limited, not silenced";

  // The gain the limiter applied, frame by frame, moves in small steps: no click.
  SoundMixer raw(kRate);
  raw.limit = false;
  for (AudioSource* g : guns) g->play();
  raw.update(engine, listener);
  const std::vector<float> dry = render(raw, 0.3);
  float largestStep = 0;
  for (std::size_t i = 2; i < dry.size(); i += 2) {
    if (std::fabs(dry[i]) < 0.05f || std::fabs(dry[i - 2]) < 0.05f) continue;
    largestStep = std::max(largestStep, std::fabs(limited[i] / dry[i] - limited[i - 2] / dry[i - 2]));
  }
  EXPECT_LT(largestStep, 0.15f);

  // One quiet voice: bit for bit what the mixer renders without the limiter.
  for (AudioSource* g : guns) g->stop();
  AudioSource& voice = source({0, 0, 1}, "GoodLuck");
  voice.spatialBlend = 0;
  std::vector<float> quiet[2];
  for (int limit = 0; limit < 2; ++limit) {
    SoundMixer mixer(kRate);
    mixer.limit = limit == 1;
    voice.play();
    mixer.update(engine, listener);
    quiet[limit] = render(mixer, 0.2);
    EXPECT_EQ(mixer.limiterGain(), 1.0f);
  }
  EXPECT_EQ(quiet[0], quiet[1]);
}

// A mixer that first renders long after the plays (a stall, a slow scene load): an overdue shot
// is dropped, a loop joins where it has got to instead of staying silent while it "plays".
TEST_F(MixerTest, ALongOverdueLoopJoinsInProgressAndAnOverdueShotIsDropped) {
  AudioSource& shot = source({0, 0, 1});
  AudioSource& air = source({0, 0, 1}, "Mission Wind");
  air.clip = AudioClip::make("Mission Wind", 6);
  air.loop = true;
  air.spatialBlend = 0;
  shot.play();
  air.play();
  SoundMixer mixer(kRate);
  mixer.update(engine, listener);
  std::vector<float> out(static_cast<std::size_t>(0.2 * kRate) * 2, 0.0f);
  mixer.render(out.data(), out.size() / 2, engine.time().audioTime + 2.0);
  EXPECT_GT(peak(out, 0), 0.01f) << "the loop stayed silent";
  EXPECT_EQ(mixer.voiceCount(), 1u) << "only the loop is left";
}

TEST(SoundBank, ClipNamesPickTheirKindOfSound) {
  const std::pair<const char*, SoundKind> cases[] = {
      {"AK47 Fire", SoundKind::Shot},   {"BulletImpactConcrete", SoundKind::Impact},
      {"Footstep Dirt 2", SoundKind::Footstep}, {"ButtonClick", SoundKind::Click},
      {"GoodLuck", SoundKind::Voice},  {"MainMenuMusic", SoundKind::Music},
      {"Land Metal", SoundKind::Footstep}, {"WaterSplash", SoundKind::Footstep},
      {"Mission Wind", SoundKind::Ambience}, {"Underwater", SoundKind::Ambience},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(SoundBank::kindOf(name), kind) << name;
  SoundBank bank(kRate);
  auto a = bank.get(*AudioClip::make("Reload", 1));
  EXPECT_EQ(a, bank.get(*AudioClip::make("Reload", 1))) << "made once per name";
  EXPECT_FALSE(a->data.empty());

  // Each surface's step is a sound of its own, and a loop of air joins its end to its start.
  std::vector<std::shared_ptr<const SoundSamples>> steps;
  for (const char* name : {"Footstep Concrete 1", "Footstep Dirt 1", "Footstep Stone 1", "Footstep Grass 1",
                           "Footstep Gravel 1", "Footstep Sand 1", "Footstep Wood 1", "Footstep Metal 1",
                           "Footstep Water 1", "Footstep Ladder 1", "Footstep Crawl 1", "Land Dirt", "Land Water"}) {
    SCOPED_TRACE(name);
    steps.push_back(bank.get(*AudioClip::make(name, 0.15f)));
    const auto& d = steps.back()->data;
    ASSERT_FALSE(d.empty());
    float p = 0;
    for (float x : d) p = std::max(p, std::fabs(x));
    EXPECT_GT(p, 0.05f) << "audible";
    EXPECT_LT(p, 1.0f);
    for (std::size_t j = 0; j + 1 < steps.size(); ++j) EXPECT_NE(steps[j]->data, d) << "like another surface";
  }
  const auto wind = bank.get(*AudioClip::make("Mission Wind", 6));
  ASSERT_GT(wind->data.size(), 2u);
  float largestStep = 0;
  for (std::size_t i = 1; i < wind->data.size(); ++i)
    largestStep = std::max(largestStep, std::fabs(wind->data[i] - wind->data[i - 1]));
  EXPECT_LE(std::fabs(wind->data.front() - wind->data.back()), 2 * largestStep + 1e-6f) << "the loop's seam clicks";
}

}  // namespace
}  // namespace eng::testing
