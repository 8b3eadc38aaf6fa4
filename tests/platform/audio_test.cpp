// Audio sources, the listener, the play record and the pooled positional one-shot player.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

class AudioTest : public EngineTest {
 protected:
  AudioSource& source(const char* name, float clipLength, bool playOnAwake = false) {
    auto& o = engine.createObject(name);
    auto& s = o.addComponent<AudioSource>();
    s.playOnAwake = playOnAwake;
    s.clip = AudioClip::make(std::string(name) + "Clip", clipLength);
    return s;
  }
  double audioNow() const { return engine.time().audioTime; }

  AudioSystem& audio = engine.ensureModule<AudioSystem>();
};

TEST_F(AudioTest, PlayOnEnableStartsOnActivationStopsOnDisableAndRestarts) {
  auto& o = engine.createObject("Eagle");
  o.setActive(false);
  auto& s = o.addComponent<AudioSource>();
  s.clip = AudioClip::make("EagleCry", 2);
  EXPECT_TRUE(audio.plays().empty());

  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_EQ(audio.plays()[0].clip, "EagleCry");
  EXPECT_EQ(audio.plays()[0].object, "Eagle");
  EXPECT_EQ(audio.plays()[0].kind, PlayKind::Play);

  seconds(0.5);
  EXPECT_NEAR(s.time, 0.5f, 0.02f);
  o.setActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time, 0.0f);
  seconds(3);  // an inactive source neither plays nor ends
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time, 0.0f);
  EXPECT_EQ(audio.plays().size(), 2u);

  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(audio.plays().size(), 3u);

  // Without play on enable, enabling starts nothing.
  s.playOnAwake = false;
  s.setEnabled(false);
  s.setEnabled(true);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.plays().size(), 3u);

  // Operations are reachable by name (animation events, delayed calls).
  EXPECT_TRUE(s.call("Play"));
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, CopiesOfAPlayingSourceStartSilent) {
  auto& s = source("Barrel", 5);
  s.play();
  seconds(0.5);
  GameObject* copy = engine.instantiate(s.gameObject());
  ASSERT_NE(copy, nullptr);
  auto* c = copy->getComponent<AudioSource>();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isPlaying());
  EXPECT_EQ(c->clip, s.clip);
  seconds(1);
  EXPECT_FALSE(c->isPlaying());
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, IsPlayingEndsAfterTheClipLengthAtItsPitch) {
  struct Case {
    const char* name;
    float pitch;
    bool loop;
    double stillPlayingAt;
    double endedAt;  // negative: never ends
  };
  const Case cases[] = {
      {"normal", 1, false, 0.9, 1.1},
      {"double speed", 2, false, 0.4, 0.6},
      {"half speed", 0.5f, false, 1.9, 2.1},
      {"negative pitch runs at its size", -2, false, 0.4, 0.6},
      {"pitch 0 holds", 0, false, 5, -1},
      {"looping", 1, true, 0.9, -1},
      {"looping fast", 3, true, 2.5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = source("Shot", 1);
    s.pitch = c.pitch;
    s.loop = c.loop;
    s.play();
    const double t0 = audioNow();
    seconds(c.stillPlayingAt);
    EXPECT_TRUE(s.isPlaying());
    const double played = (audioNow() - t0) * std::fabs(c.pitch);
    const double expected = c.loop ? std::fmod(played, 1.0) : played;
    EXPECT_NEAR(s.time, expected, 1e-3);
    if (c.endedAt >= 0) {
      seconds(c.endedAt - c.stillPlayingAt);
      EXPECT_FALSE(s.isPlaying());
      EXPECT_EQ(s.time, 0.0f);
      EXPECT_EQ(s.playingClip(), nullptr);
    } else {
      seconds(4);
      EXPECT_TRUE(s.isPlaying());
      EXPECT_GE(s.time, 0.0f);
      EXPECT_LT(s.time, 1.0f);
    }
    engine.destroyNow(&s.gameObject());
  }
}

TEST_F(AudioTest, PlayRestartsARunningClipAndResumesAPausedOne) {
  auto& s = source("Music", 10);
  s.play();
  seconds(1);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  const float held = s.time;
  seconds(1);
  EXPECT_EQ(s.time, held);
  s.unPause();
  seconds(1);
  EXPECT_NEAR(s.time, held + 1, 0.02f);

  s.pause();
  s.play();  // resumes
  EXPECT_NEAR(s.time, held + 1, 0.02f);
  s.play();  // already running: starts over
  EXPECT_EQ(s.time, 0.0f);

  // A stopped source starts from a position set beforehand.
  s.stop();
  s.time = 4;
  s.play();
  seconds(1);
  EXPECT_NEAR(s.time, 5, 0.02f);

  // Assigning another clip stops the one under way.
  s.clip = AudioClip::make("Other", 10);
  frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OneShotsPlayOverTheMainClipAndAreRecorded) {
  auto& s = source("Radio", 10);
  s.loop = true;
  s.volume = 0.8f;
  s.play();
  seconds(1);
  const auto shot = AudioClip::make("Click", 0.5f);
  s.playOneShot(shot, 0.5f);
  s.playOneShot(shot);
  EXPECT_EQ(s.playingClip(), s.clip);
  seconds(1);
  EXPECT_NEAR(s.time, 2, 0.05f);  // the main clip was not interrupted
  ASSERT_EQ(audio.plays().size(), 3u);
  const PlayRecord& r = audio.plays()[1];
  EXPECT_EQ(r.clip, "Click");
  EXPECT_EQ(r.object, "Radio");
  EXPECT_EQ(r.kind, PlayKind::OneShot);
  EXPECT_FLOAT_EQ(r.volume, 0.4f);
  EXPECT_FLOAT_EQ(audio.plays()[2].volume, 0.8f);

  // A one-shot alone keeps the source playing for its own length.
  auto& voice = source("Voice", 1);
  voice.clip = nullptr;
  voice.playOneShot(shot);
  EXPECT_TRUE(voice.isPlaying());
  seconds(0.4);
  EXPECT_TRUE(voice.isPlaying());
  seconds(0.2);
  EXPECT_FALSE(voice.isPlaying());

  voice.playOneShot(shot);
  voice.stop();
  EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioTest, ScheduledPlayStartsAtItsAudioClockTime) {
  auto& s = source("Rifle", 0.3f);
  engine.time().audioClockStalled = true;
  const double at = audioNow() + 0.097;
  s.playScheduled(at);
  EXPECT_TRUE(s.isScheduled());
  EXPECT_TRUE(s.isPlaying());
  seconds(2);  // the clock is stalled: the start waits
  EXPECT_TRUE(s.isScheduled());
  EXPECT_TRUE(audio.plays().empty());
  EXPECT_EQ(s.time, 0.0f);

  engine.time().audioClockStalled = false;
  frames(5, 0.05f);
  EXPECT_FALSE(s.isScheduled());
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_DOUBLE_EQ(audio.plays()[0].audioTime, at);  // on the schedule, not on a frame boundary
  EXPECT_EQ(audio.plays()[0].kind, PlayKind::Scheduled);
  EXPECT_NEAR(s.time, audioNow() - at, 1e-4);

  // A time already passed starts at once.
  s.playScheduled(audioNow() - 5);
  ASSERT_EQ(audio.plays().size(), 2u);
  EXPECT_DOUBLE_EQ(audio.plays()[1].audioTime, audioNow());

  const double t0 = audioNow();
  s.playDelayed(0.25f);
  seconds(0.5);
  ASSERT_EQ(audio.plays().size(), 3u);
  EXPECT_DOUBLE_EQ(audio.plays()[2].audioTime, t0 + 0.25);

  s.playScheduled(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(logs.containsWarning("schedule"));
  EXPECT_FALSE(s.isScheduled());
}

TEST_F(AudioTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
  auto& held = source("Music", 10);
  auto& menu = source("MenuMusic", 10);
  menu.ignoreListenerPause = true;
  held.play();
  menu.play();
  seconds(1);
  const float heldAt = held.time;
  audio.paused = true;
  seconds(2);
  EXPECT_EQ(held.time, heldAt);
  EXPECT_TRUE(held.isPlaying());
  EXPECT_NEAR(menu.time, 3, 0.05f);

  // A scheduled start that falls due during the pause waits for the resume.
  auto& shot = source("Shot", 1);
  shot.playScheduled(audioNow() + 0.1);
  seconds(1);
  EXPECT_TRUE(shot.isScheduled());

  audio.paused = false;
  seconds(1);
  EXPECT_NEAR(held.time, heldAt + 1, 0.05f);
  EXPECT_FALSE(shot.isScheduled());
}

TEST_F(AudioTest, PlaybackPositionSurvivesVolumeZeroAndListenerVolumeIsClamped) {
  auto& s = source("BgSound", 60);
  s.loop = true;
  s.play();
  s.volume = 0;
  seconds(2);
  s.volume = 1;
  seconds(1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time, 3, 0.05f);
  EXPECT_EQ(audio.plays().size(), 1u);

  struct Case {
    float in, out;
  } cases[] = {{0.5f, 0.5f}, {2, 1}, {-1, 0}, {0, 0}};
  for (const Case& c : cases) {
    audio.listenerVolume = c.in;
    EXPECT_EQ(static_cast<float>(audio.listenerVolume), c.out) << c.in;
  }
  audio.listenerVolume = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(static_cast<float>(audio.listenerVolume), 0.0f);
  EXPECT_TRUE(logs.containsWarning("listener volume"));
}

TEST_F(AudioTest, PoolReusesIdlePlayersAndGrowsWhenAllAreBusy) {
  const auto hit = AudioClip::make("Hit", 1);
  AudioSource* a = audio.playClipAt(hit, {1, 2, 3}, 0.7f, 1, 1, 3, 500);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().name(), "One shot audio");
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_TRUE(a->isPlaying());
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(a->spatialBlend, 1);
  EXPECT_FLOAT_EQ(a->minDistance, 3);
  ASSERT_EQ(audio.plays().size(), 1u);
  EXPECT_EQ(audio.plays()[0].kind, PlayKind::PlayAtPoint);
  EXPECT_EQ(audio.plays()[0].position, Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(audio.plays()[0].volume, 0.7f);

  AudioSource* b = audio.playClipAt(hit, {0, 0, 0}, 1, 0, 2, 1, 500);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(audio.poolSize(), 2u);

  seconds(0.4);
  EXPECT_TRUE(b->gameObject().activeSelf());
  seconds(0.2);  // b ran its clip at pitch 2
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_TRUE(a->gameObject().activeSelf());
  EXPECT_EQ(audio.playClipAt(hit, {}, 1, 0, 1, 1, 500), b);
  seconds(1.1);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_EQ(engine.find("One shot audio"), nullptr);  // idle players are inactive

  // The pool outlives scene loads.
  engine.registerScene("Next", [](Engine& e) { e.createObject("Level"); });
  engine.loadSceneNow("Next");
  AudioSource* c = audio.playClipAt(hit, {}, 1, 0, 1, 1, 500);
  EXPECT_TRUE(c == a || c == b);
  EXPECT_EQ(audio.poolSize(), 2u);

  // A player destroyed by someone else is replaced.
  engine.destroyNow(&c->gameObject());
  AudioSource* d = audio.playClipAt(hit, {}, 1, 0, 1, 1, 500);
  AudioSource* e = audio.playClipAt(hit, {}, 1, 0, 1, 1, 500);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(d, e);
  EXPECT_EQ(audio.poolSize(), 2u);
  frames(3);
}

TEST_F(AudioTest, NullClipsAndBadInputAreHarmless) {
  auto& s = source("Empty", 1);
  s.clip = nullptr;
  s.play();
  s.playScheduled(audioNow() + 1);
  s.playOneShot(nullptr);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio.playClipAt(nullptr, {}, 1, 0, 1, 1, 500), nullptr);
  EXPECT_EQ(audio.poolSize(), 0u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(audio.playClipAt(AudioClip::make("x", 1), {nan, 0, 0}, 1, 0, 1, 1, 500), nullptr);
  frames(2);
  EXPECT_TRUE(audio.plays().empty());

  EXPECT_EQ(AudioClip::make("Broken", -1)->length, 0.0f);
  EXPECT_EQ(AudioClip::make("Broken", nan)->length, 0.0f);
  EXPECT_TRUE(logs.containsWarning("Broken"));

  // A disabled source does not play.
  auto& off = source("Off", 1);
  off.setEnabled(false);
  off.play();
  off.playOneShot(off.clip);
  EXPECT_FALSE(off.isPlaying());
  EXPECT_TRUE(audio.plays().empty());
  EXPECT_TRUE(logs.containsWarning("disabled"));

  // A zero-length clip is recorded and over at once; a source destroyed while playing is dropped.
  auto& blip = source("Blip", 0);
  blip.play();
  frames(1);
  EXPECT_FALSE(blip.isPlaying());
  auto& gone = source("Gone", 5);
  gone.play();
  engine.destroy(&gone.gameObject());
  frames(2);
  EXPECT_EQ(audio.plays().size(), 2u);
}

TEST_F(AudioTest, PlaysSinceMovesTheCursorAndSurvivesClearsAndTrimming) {
  auto& s = source("Gun", 0);
  std::size_t cursor = 0;
  for (int i = 0; i < 3; ++i) s.play();
  EXPECT_EQ(audio.playsSince(cursor).size(), 3u);
  EXPECT_EQ(cursor, 3u);
  EXPECT_TRUE(audio.playsSince(cursor).empty());
  s.playOneShot(s.clip);
  auto fresh = audio.playsSince(cursor);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0].kind, PlayKind::OneShot);

  std::size_t stale = 1;
  audio.clearRecord();
  EXPECT_TRUE(audio.plays().empty());
  EXPECT_TRUE(audio.playsSince(cursor).empty());
  s.play();
  EXPECT_EQ(audio.playsSince(cursor).size(), 1u);
  EXPECT_EQ(audio.playsSince(stale).size(), 1u);  // only what the record still holds
  EXPECT_EQ(stale, cursor);
  std::size_t ahead = cursor + 50;
  EXPECT_TRUE(audio.playsSince(ahead).empty());
  EXPECT_EQ(ahead, cursor);

  // A long run keeps the newest plays and stays bounded.
  const int n = static_cast<int>(AudioSystem::kRecordCap) * 2;
  for (int i = 0; i < n; ++i) s.playOneShot(s.clip, static_cast<float>(i));
  EXPECT_GE(audio.plays().size(), AudioSystem::kRecordCap);
  EXPECT_LE(audio.plays().size(), AudioSystem::kRecordCap * 5 / 4);
  EXPECT_FLOAT_EQ(audio.plays().back().volume, static_cast<float>(n - 1));
  EXPECT_EQ(audio.playCount(), cursor + static_cast<std::size_t>(n));
  std::size_t old = 0;
  EXPECT_EQ(audio.playsSince(old).size(), audio.plays().size());
  EXPECT_EQ(audio.playsSince(cursor).size(), audio.plays().size());
}

// The record names the clip and the object as they were when the sound started, however long
// it is kept: the object renamed or gone, the clip replaced on its source.
TEST_F(AudioTest, TheRecordKeepsItsNamesAfterTheSourceChangesOrGoes) {
  auto& crow = source("Crow with a long name past the short-string room", 1);
  auto& hen = source("Hen", 1);
  crow.play();
  hen.play();
  crow.play();
  std::size_t cursor = 0;
  const std::vector<PlayRecord> copied = audio.playsSince(cursor);
  crow.gameObject().setName("Raven");
  crow.clip = AudioClip::make("Caw", 1);
  engine.destroyNow(&crow.gameObject());
  engine.destroyNow(&hen.gameObject());
  ASSERT_EQ(audio.plays().size(), 3u);
  ASSERT_EQ(copied.size(), 3u);
  for (const auto* r : {&audio.plays(), &copied}) {
    EXPECT_EQ((*r)[0].object, "Crow with a long name past the short-string room");
    EXPECT_EQ((*r)[0].clip, "Crow with a long name past the short-string roomClip");
    EXPECT_EQ((*r)[1].object, "Hen");
    EXPECT_EQ((*r)[1].clip, "HenClip");
    EXPECT_EQ((*r)[2].object, (*r)[0].object);
  }
  // The same name seen again is the same entry of the system's names.
  EXPECT_EQ(audio.plays()[0].object.data(), audio.plays()[2].object.data());
}

}  // namespace
}  // namespace eng::testing
