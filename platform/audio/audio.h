#pragma once
// Audio: clips, sources, the global listener and a pool of positional one-shot players.
// Headless, nothing is heard: the system keeps playback positions on the audio clock and
// records every sound that starts, so tests can assert on what played and when.
//
//   auto& audio = engine.ensureModule<eng::AudioSystem>();
//   auto& src = obj.addComponent<eng::AudioSource>();
//   src.clip = eng::AudioClip::make("Explosion", 1.5f);
//   src.play();
//   std::size_t cursor = 0;
//   for (const auto& p : audio.playsSince(cursor)) ...
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {

class AudioSystem;

struct AudioClip {
  std::string name;
  float length = 0;  // seconds at pitch 1

  // A negative or non-finite length is taken as 0 (with a warning).
  static std::shared_ptr<const AudioClip> make(std::string name, float length);
};
using ClipRef = std::shared_ptr<const AudioClip>;

enum class AudioRolloff { Logarithmic, Linear };

enum class PlayKind { Play, OneShot, Scheduled, PlayAtPoint };

// Plays one clip at a time, plus any number of one-shots over it. Only an active and enabled
// source plays; disabling or deactivating it stops everything on it.
//
// Positions run on the audio clock at |pitch| (pitch 0 holds them). play() starts from `time`
// when the source is stopped or paused (stop and a finished clip reset `time` to 0), and from
// the beginning when it is already playing. isPlaying() is true while the main clip, a
// one-shot or a pending scheduled start is under way and the source is not paused by pause();
// a listener pause holds positions but leaves isPlaying() true.
class AudioSource : public Behaviour<AudioSource> {
 public:
  using Rolloff = AudioRolloff;

  ClipRef clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;  // starts `clip` every time the source becomes active and enabled
  bool mute = false;
  bool ignoreListenerPause = false;
  float spatialBlend = 0;  // 0 = 2D, 1 = fully positional
  float minDistance = 1;
  float maxDistance = 500;
  float dopplerLevel = 1;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  bool bypassEffects = false;
  bool bypassListenerEffects = false;
  bool bypassReverbZones = false;
  int priority = 128;
  float time = 0;  // playback position of the main clip, in clip seconds; settable

  static void describe(ClassBuilder<AudioSource>& c);

  void onEnable() override;
  void onDisable() override;

  void play();
  // Starts after `seconds` on the audio clock.
  void playDelayed(float seconds);
  // Starts when the audio clock reaches `audioClockTime` (at once if it already has).
  void playScheduled(double audioClockTime);
  // Plays over the main clip without interrupting it, at volume × volumeScale.
  void playOneShot(ClipRef oneShot, float volumeScale = 1);
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  // Waiting for a scheduled start.
  bool isScheduled() const { return state_.pending; }
  // The audio-clock time a pending scheduled start is due (meaningful while isScheduled()).
  double scheduledTime() const { return state_.startAt; }
  // The clip the main voice is playing (null when stopped).
  const ClipRef& playingClip() const { return state_.current; }

  // By-name forms for animation events and delayed calls.
  void Play() { play(); }
  void Stop() { stop(); }
  void Pause() { pause(); }
  void UnPause() { unPause(); }
  void PlayDelayed(float seconds) { playDelayed(seconds); }

 private:
  friend class AudioSystem;

  struct Voice {
    ClipRef clip;
    float remaining = 0;  // clip seconds left
    double since = 0;     // audio time up to which it has been advanced
  };
  // Playback state belongs to this instance: copies of a source start silent.
  struct State {
    ClipRef current;
    bool playing = false;
    bool pending = false;
    bool paused = false;
    bool listed = false;  // in the system's list of sources to advance
    bool pooled = false;  // a one-shot player owned by the pool
    double startAt = 0;   // audio time of a pending start
    double since = 0;     // audio time up to which the main voice has been advanced
    std::vector<Voice> oneShots;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };

  bool canPlay(const char* what) const;
  void playAs(PlayKind kind);
  void startMain(double at, PlayKind kind);
  bool busy() const { return state_.playing || state_.pending || !state_.oneShots.empty(); }
  // Moves positions to audio time `now`; `held` when a listener pause applies.
  void advance(double now, bool held);
  AudioSystem& system() const;

  State state_;
};

// One started sound in the headless record.
// The names are views: the clip's into the clip the record holds, the object's into the audio
// system's table of names seen (a play copies no name; valid while the engine lives).
struct PlayRecord {
  std::string_view clip;
  std::string_view object;
  double audioTime = 0;  // when it started on the audio clock
  double gameTime = 0;   // game time of the frame it started in
  float volume = 1;      // the source's volume (× the one-shot scale); mute and listener aside
  float pitch = 1;
  Vec3 position;
  PlayKind kind = PlayKind::Play;
  Ref<AudioSource> source;  // the source that played it, for a mixer that follows it live
  ClipRef clipRef;          // the clip itself
};

// A volume that stays within 0..1; assigning NaN is refused.
class UnitVolume {
 public:
  UnitVolume() = default;
  UnitVolume& operator=(float v);
  operator float() const { return v_; }

 private:
  float v_ = 1;
};

class AudioSystem : public EngineModule {
 public:
  using PlayRecord = eng::PlayRecord;
  using PlayKind = eng::PlayKind;

  static constexpr std::size_t kRecordCap = 10000;
  static constexpr const char* kPoolObjectName = "One shot audio";

  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  // --- the listener
  UnitVolume listenerVolume;  // master volume over every sound
  bool paused = false;        // holds every source that does not ignore listener pause

  // --- the record
  bool recording = true;
  // At least the last kRecordCap plays, oldest first.
  const std::vector<PlayRecord>& plays() const { return record_; }
  // Plays since `cursor` (a count of plays ever recorded; start at 0), as far as the record
  // still holds them; moves the cursor to the end.
  std::vector<PlayRecord> playsSince(std::size_t& cursor) const;
  std::size_t playCount() const { return dropped_ + record_.size(); }
  void clearRecord();

  // --- pooled positional one-shots
  // Plays `clip` at `position` on an idle pooled player (a new one when all are busy) and
  // returns that source; it goes back to the pool when the clip ends. Null clip: nullptr.
  AudioSource* playClipAt(ClipRef clip, Vec3 position, float volume, float spatialBlend, float pitch,
                          float minDistance, float maxDistance);
  std::size_t poolSize() const { return pool_.size(); }

  // --- engine module
  void runPhase(ModulePhase phase, float dt) override;

 private:
  friend class AudioSource;
  void enlist(AudioSource& s);
  void recordPlay(const AudioSource& s, const ClipRef& clip, double audioTime, float volume, PlayKind kind);

  Engine& engine_;
  std::vector<Ref<AudioSource>> active_;  // sources with something under way
  std::vector<Ref<AudioSource>> pool_;
  std::vector<AudioSource*> finished_;     // pooled players to send back, reused each frame
  std::vector<PlayRecord> record_;
  // Every object name that played a sound, once; node-based, so views into it stay valid.
  std::unordered_set<std::string, StringHash, std::equal_to<>> recordNames_;
  std::size_t dropped_ = 0;  // plays trimmed off the front of the record
};

}  // namespace eng
