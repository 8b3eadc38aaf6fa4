#pragma once
// Makes what the audio system plays audible: a bank of sounds synthesised from clip names (the
// game ships no sound files) and a mixer that follows the play record and the live sources.
// Free of SDL: the backend feeds the mixer's output to the audio device, tests render it into a
// buffer.
//
// The mixer's clock is the engine's audio clock. update() picks up the plays recorded since
// the last call (and scheduled starts still pending, so that they begin on the exact sample),
// then refreshes every voice from its source: volume, pitch, loop, mute, pause, position, and
// stops a voice whose source stopped, changed clip or went away. render() writes interleaved
// stereo frames for the audio-clock span starting at `startTime`; a voice due inside the span
// starts at its own sample. Gains: volume x listener volume x (2D share + 3D share x distance
// rolloff), the 3D share panned against the listener's right.
//
// A limiter rides the gain of the whole mix so that it never passes kCeiling: it looks ahead
// within the rendered span and lowers the gain in a short ramp before a peak, then lets it
// recover slowly, so a heavy fight gets quieter instead of clipping. Below the ceiling it leaves
// the mix untouched.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"

namespace eng {

enum class SoundKind : std::uint8_t { Shot, Impact, Footstep, Click, Voice, Music, Ambience };

// Mono samples of one clip.
struct SoundSamples {
  std::vector<float> data;
  SoundKind kind = SoundKind::Voice;
};

class SoundBank {
 public:
  explicit SoundBank(int sampleRate) : rate_(sampleRate) {}
  int sampleRate() const { return rate_; }
  // What a clip sounds like, told from words in its name.
  static SoundKind kindOf(std::string_view clipName);
  // The clip's samples, made on first use and kept.
  std::shared_ptr<const SoundSamples> get(const AudioClip& clip);
  std::size_t size() const { return sounds_.size(); }

 private:
  int rate_;
  std::unordered_map<std::string, std::shared_ptr<const SoundSamples>> sounds_;
};

struct SoundListener {
  Vec3 position;
  Quat rotation;
  float volume = 1;
  bool paused = false;
};

class SoundMixer {
 public:
  static constexpr std::size_t kMaxVoices = 64;
  static constexpr float kCeiling = 0.9f;         // the limiter's ceiling, a little under full scale
  static constexpr float kLookAhead = 0.0015f;     // seconds of gain ramp before a peak
  static constexpr float kRelease = 0.08f;         // seconds for the gain to win back most of the way

  explicit SoundMixer(int sampleRate);
  int sampleRate() const { return bank_.sampleRate(); }
  SoundBank& bank() { return bank_; }

  // Follows the audio system: new plays, pending scheduled starts, live source state.
  void update(Engine& engine, const SoundListener& listener);
  // Adds `frames` stereo frames (interleaved left, right) for audio time from `startTime` on
  // into `out`, which the caller has cleared.
  void render(float* out, std::size_t frames, double startTime);

  std::size_t voiceCount() const { return voices_.size(); }
  // The limiter's gain after the last rendered frame (1 when it is not holding the mix down).
  float limiterGain() const { return gain_; }
  bool limit = true;  // off only to hear (or test) the raw mix
  // Distance gain of a fully 3D source at `distance` (1 inside minDistance).
  static float rolloff(const AudioSource& s, float distance);

 private:
  struct Voice {
    std::shared_ptr<const SoundSamples> samples;
    const AudioClip* clip = nullptr;
    Ref<AudioSource> source;
    double start = 0;     // audio-clock time of the first sample
    double pos = 0;       // position in samples
    float pitch = 1;
    float volumeScale = 1;  // one-shots: their own scale over the source's volume
    float left = 0, right = 0;
    bool loop = false;
    bool main = false;    // the source's main clip (not a one-shot)
    bool paused = false;
    bool done = false;
  };
  void startVoice(AudioSource* s, const ClipRef& clip, double start, bool main, float volumeScale);
  void refresh(Voice& v, const SoundListener& listener);
  void limitSpan(float* out, std::size_t frames);

  static constexpr std::size_t kBlock = 1024;
  static constexpr std::size_t kMaxAhead = 512;

  SoundBank bank_;
  std::size_t cursor_ = 0;
  std::vector<Voice> voices_;
  std::vector<AudioSource*> sources_;  // reused scan buffer
  // The limiter: its gain carried across spans and a fixed work buffer, so a mix call allocates
  // nothing.
  float gain_ = 1;
  std::size_t ahead_ = 1;
  float attackStep_ = 1;
  float releaseCoeff_ = 0;
  std::array<float, kBlock + kMaxAhead> work_{};
};

}  // namespace eng
