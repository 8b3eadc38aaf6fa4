/*
 * Turns clip names into synthesised sounds and mixes them as voices into a stereo buffer. A clip's
 * name picks a sound kind and a noise seed, and the bank keeps the finished samples for reuse. On
 * each update, the mixer reads new entries from the audio system's play record, looks ahead to
 * pending scheduled starts, then refreshes every voice's gain, pan and pitch from its source.
 * Rendering then adds the voices to the output, using the values left by the last update. Both
 * steps change the same voice list with no lock of their own, so they must not overlap.
 */
#include "platform/window/sound_mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace eng {

namespace {

// A voice whose start lies this far behind the rendered span is dropped rather than started
// late (a stall, or plays from before the mixer existed).
constexpr double kLateLimit = 0.25;

// Plain substring search, not whole words: "ui" also matches "Guitar". Only the name is folded to
// lower case (ASCII letters), so the words passed in must already be lower case.
bool hasWord(std::string_view name, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (w.size() > name.size()) continue;
    for (std::size_t i = 0; i + w.size() <= name.size(); ++i) {
      bool same = true;
      for (std::size_t j = 0; j < w.size() && same; ++j) {
        const char a = name[i + j], b = w[j];
        same = (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
      }
      if (same) return true;
    }
  }
  return false;
}

// A small deterministic noise source, so every run sounds the same.
struct Noise {
  std::uint32_t state = 0x12345678u;
  float next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and give 0 up to just under 2, so the result lies in
    // [-1, 1).
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// Rises linearly to 1 at attack, then decays exponentially, falling to about 0.37 once a further
// decay seconds have passed.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

std::vector<float> synthesise(SoundKind kind, float length, int rate, std::uint32_t seed) {
  constexpr float kTwoPi = 6.28318530718f;
  float seconds = 0;
  switch (kind) {
    case SoundKind::Shot: seconds = std::clamp(length, 0.08f, 0.5f); break;
    case SoundKind::Impact: seconds = std::clamp(length, 0.06f, 0.4f); break;
    case SoundKind::Footstep: seconds = std::clamp(length, 0.05f, 0.15f); break;
    case SoundKind::Click: seconds = std::clamp(length, 0.03f, 0.08f); break;
    case SoundKind::Voice: seconds = std::clamp(length, 0.2f, 1.5f); break;
    case SoundKind::Music: seconds = 4.0f; break;
  }
  const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  std::vector<float> out(n);
  // Setting the low bit means seeds 6 and 7 yield the same noise.
  Noise noise{seed | 1u};
  float low = 0;  // one-pole low-pass state
  const float dt = 1.0f / static_cast<float>(rate);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) * dt;
    float v = 0;
    switch (kind) {
      case SoundKind::Shot:  // a crack of noise over a falling thump
        // The sine's phase is 120t - 200t², so the pitch heard falls as 120 - 400t: 120 Hz at the
        // start, 80 Hz after 0.1 s.
        v = 0.5f * noise.next() * envelope(t, 0.001f, 0.05f) +
            0.4f * std::sin(kTwoPi * (120.0f - 200.0f * t) * t) * envelope(t, 0.002f, 0.08f);
        break;
      case SoundKind::Impact:
        // Each sample moves low 15% of the way towards fresh noise. The footstep's 8% follows more
        // slowly and so sounds duller.
        low += 0.15f * (noise.next() - low);
        v = 0.8f * low * envelope(t, 0.001f, 0.04f);
        break;
      case SoundKind::Footstep:
        low += 0.08f * (noise.next() - low);
        v = 0.6f * low * envelope(t, 0.004f, 0.03f);
        break;
      case SoundKind::Click:
        v = 0.25f * std::sin(kTwoPi * 1800.0f * t) * envelope(t, 0.001f, 0.015f);
        break;
      case SoundKind::Voice: {  // two short tones, the second a fifth up
        const float f = t < seconds * 0.5f ? 440.0f : 660.0f;
        const float local = std::fmod(t, seconds * 0.5f);
        // Each tone fades in and out over 20 ms (1/50 s) to avoid clicks. The shortest voice, 0.2
        // s, leaves 0.1 s per tone, so both ramps fit.
        v = 0.22f * std::sin(kTwoPi * f * t) * std::min(1.0f, local * 50.0f) *
            std::min(1.0f, (seconds * 0.5f - local) * 50.0f);
        break;
      }
      case SoundKind::Music: {  // a quiet chord changing every second; the loop is seamless
        static constexpr std::array<std::array<float, 3>, 4> kChords = {{
            {220.0f, 277.18f, 329.63f}, {196.0f, 246.94f, 293.66f},
            {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}}};
        const auto& c = kChords[static_cast<std::size_t>(t) % kChords.size()];
        const float local = std::fmod(t, 1.0f);
        // The 25 ms fades reach zero at every whole second, which hides both the chord change and
        // the wrap from the end back to the start.
        const float fade = std::min(1.0f, std::min(local, 1.0f - local) * 40.0f);
        v = 0.05f * fade * (std::sin(kTwoPi * c[0] * t) + std::sin(kTwoPi * c[1] * t) + std::sin(kTwoPi * c[2] * t)) / 3.0f;
        break;
      }
    }
    out[i] = v;
  }
  return out;
}

}  // namespace

// --- SoundBank -------------------------------------------------------------------------------

SoundKind SoundBank::kindOf(std::string_view name) {
  // The first matching group wins, so the order of these tests matters: "Rocket Explosion" is an
  // Impact through "explo" before "rocket" could make it a Shot.
  if (hasWord(name, {"music", "theme", "bgsound", "bg sound", "background", "ambient", "menu loop"})) return SoundKind::Music;
  if (hasWord(name, {"foot", "step", "walk", "land", "jump"})) return SoundKind::Footstep;
  if (hasWord(name, {"impact", "hit", "explo", "blast", "break", "bullet", "ricochet", "grenade", "bomb"}))
    return SoundKind::Impact;
  if (hasWord(name, {"fire", "shot", "shoot", "gun", "pistol", "rifle", "sniper", "rocket", "reload", "empty"}))
    return SoundKind::Shot;
  if (hasWord(name, {"click", "button", "tap", "ui", "coin", "buy", "select", "toggle", "pickup", "swap"}))
    return SoundKind::Click;
  return SoundKind::Voice;
}

// The name alone is the key, so clips with the same name share one set of samples, built with the
// length of whichever was asked for first. Shared ownership lets a voice hold the samples while it
// plays.
std::shared_ptr<const SoundSamples> SoundBank::get(const AudioClip& clip) {
  auto it = sounds_.find(clip.name);
  if (it != sounds_.end()) return it->second;
  auto s = std::make_shared<SoundSamples>();
  s->kind = kindOf(clip.name);
  std::uint32_t seed = 2166136261u;
  // The cast keeps bytes above 127 from being sign-extended, so the seed doesn't depend on whether
  // char is signed.
  for (char ch : clip.name) seed = (seed ^ static_cast<unsigned char>(ch)) * 16777619u;
  s->data = synthesise(s->kind, clip.length, rate_, seed);
  sounds_.emplace(clip.name, s);
  return s;
}

// --- SoundMixer ------------------------------------------------------------------------------

SoundMixer::SoundMixer(int sampleRate) : bank_(sampleRate > 0 ? sampleRate : 48000) {
  // startVoice makes room before it adds, so the list stays within this capacity and never
  // reallocates.
  voices_.reserve(kMaxVoices);
  sources_.reserve(64);
}

float SoundMixer::rolloff(const AudioSource& s, float distance) {
  const float minD = std::max(s.minDistance, 1e-3f);
  const float maxD = std::max(s.maxDistance, minD);
  // Written as a negated test so that a NaN distance also gives full volume.
  if (!(distance > minD)) return 1;
  // With distances 1 and 11, a source 6 away gets 0.5. Equal distances give silence beyond that
  // point.
  if (s.rolloff == AudioRolloff::Linear) return maxD > minD ? clamp01(1 - (distance - minD) / (maxD - minD)) : 0.0f;
  // With a minimum of 1, a source 4 away gets 0.25. Past the maximum the level holds at minD /
  // maxD rather than reaching zero.
  return minD / std::min(distance, maxD);
}

void SoundMixer::startVoice(AudioSource* s, const ClipRef& clip, double start, bool main, float volumeScale) {
  if (!s || !clip) return;
  if (main)  // a source plays one main clip: a new start replaces the one under way
    for (Voice& v : voices_)
      if (v.main && v.source.get() == s) v.done = true;
  // Replaced voices are removed before the capacity check, so they can't push out one still
  // playing. Order is kept, which leaves the oldest at the front.
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest gives way
  Voice v;
  v.samples = bank_.get(*clip);
  // Kept only as an identity for refresh to compare, not to read through.
  v.clip = clip.get();
  v.source = Ref<AudioSource>(s);
  v.start = start;
  v.main = main;
  v.volumeScale = volumeScale;
  voices_.push_back(std::move(v));
}

void SoundMixer::update(Engine& engine, const SoundListener& listener) {
  AudioSystem& audio = engine.ensureModule<AudioSystem>();
  // New plays, read straight from the record (no copy).
  const auto& record = audio.plays();
  const std::size_t total = audio.playCount();
  const std::size_t first = total - record.size();
  // cursor_ counts plays since the beginning, while the record holds just the latest ones. With
  // 100 plays and 30 kept, first is 70: a cursor of 85 starts at record[15], and a cursor of 60
  // skips to 70 because the older entries are gone.
  for (std::size_t i = std::max(cursor_, first); i < total; ++i) {
    const PlayRecord& r = record[i - first];
    AudioSource* s = r.source.get();
    if (!s) continue;
    const bool main = r.kind != PlayKind::OneShot;
    if (r.kind == PlayKind::Scheduled) {
      // The pending scan below may have started this voice in an earlier update. Starting it again
      // would cut it off and play it from the beginning.
      bool known = false;  // picked up while it was still pending
      for (Voice& v : voices_)
        known = known || (v.main && v.source.get() == s && std::fabs(v.start - r.audioTime) < 1e-9);
      if (known) continue;
    }
    const ClipRef& clip = r.clipRef;
    if (!clip) continue;
    // refresh multiplies by the source's current volume, so that factor is divided out here: a
    // recorded 0.25 on a source at 0.5 gives a scale of 0.5. A zero volume falls back to 1 to
    // avoid dividing by zero.
    const float scale = !main && s->volume > 0 ? r.volume / s->volume : 1.0f;
    startVoice(s, clip, r.audioTime, main, scale);
  }
  cursor_ = total;

  // Scheduled starts still pending: known ahead, so they begin on their own sample.
  sources_.clear();
  for (Component* c : engine.liveComponents(TypeInfo::of<AudioSource>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine) continue;
    auto* s = static_cast<AudioSource*>(c);
    if (!s->isScheduled()) continue;
    bool known = false;
    for (const Voice& v : voices_)
      known = known || (v.main && v.source.get() == s && std::fabs(v.start - s->scheduledTime()) < 1e-9);
    if (!known) sources_.push_back(s);
  }
  for (AudioSource* s : sources_) startVoice(s, s->playingClip(), s->scheduledTime(), true, 1);

  // Runs after all starts, so new voices also have their gains and pitch set before the next
  // render.
  for (Voice& v : voices_) refresh(v, listener);
  std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void SoundMixer::refresh(Voice& v, const SoundListener& listener) {
  AudioSource* s = v.source.get();
  if (!s || !s->isActiveAndEnabled()) {
    v.done = true;
    return;
  }
  if (v.main) {
    const ClipRef& now = s->playingClip();
    // A main voice ends when its source has no playing clip or a different one. A source that
    // merely isn't playing keeps its voice paused, with its position intact.
    if (!now || now.get() != v.clip) {
      v.done = true;
      return;
    }
    v.paused = !s->isPlaying();
    v.loop = s->loop;
  } else {
    v.paused = false;
    v.loop = false;
  }
  if (listener.paused && !s->ignoreListenerPause) v.paused = true;
  // A negative pitch plays forwards at the same speed, which keeps the position from going below
  // zero, as the indexing in render requires.
  v.pitch = std::isfinite(s->pitch) ? std::fabs(s->pitch) : 1.0f;

  float gain = s->mute ? 0.0f : s->volume * v.volumeScale * listener.volume;
  if (!std::isfinite(gain) || gain < 0) gain = 0;
  const float blend = clamp01(s->spatialBlend);
  float pan = 0;
  if (blend > 0) {
    const Vec3 offset = s->transform().position() - listener.position;
    const float d = offset.magnitude();
    const float g3 = rolloff(*s, d);
    // Blends between the flat and the distance-scaled level: a blend of 0.5 with a rolloff of 0.2
    // gives 0.6.
    gain *= (1 - blend) + blend * g3;
    if (d > 1e-4f) pan = blend * dot(listener.rotation * Vec3::right(), offset / d);
  }
  // Panning only turns down the far side: a pan of 0.5 gives left half gain and right full gain,
  // and a centred sound plays at full gain on both.
  v.left = gain * std::min(1.0f, 1.0f - pan);
  v.right = gain * std::min(1.0f, 1.0f + pan);
}

// Adds to interleaved left/right samples, so out must hold 2 * frames floats already set to
// silence or to other audio. The sum isn't clipped here.
void SoundMixer::render(float* out, std::size_t frames, double startTime) {
  if (!out) return;
  const double rate = sampleRate();
  const double endTime = startTime + static_cast<double>(frames) / rate;
  for (Voice& v : voices_) {
    if (v.done || v.paused || !v.samples || v.samples->data.empty()) continue;
    if (v.start >= endTime) continue;  // not yet
    const std::vector<float>& data = v.samples->data;
    const double len = static_cast<double>(data.size());
    std::size_t i = 0;
    if (v.start > startTime) {
      // A start 5 ms into the block at 48000 Hz begins at frame 240. If rounding lands on frames
      // itself, nothing plays now and the voice begins with the next block.
      i = static_cast<std::size_t>(std::llround((v.start - startTime) * rate));
    } else if (v.pos == 0 && startTime - v.start > kLateLimit) {
      v.done = true;  // long overdue: dropped
      continue;
    }
    for (; i < frames; ++i) {
      if (v.pos >= len) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        // Keeps the overshoot so the loop stays in time: position 100.5 in 100 samples becomes
        // 0.5.
        v.pos = std::fmod(v.pos, len);
      }
      const std::size_t k = static_cast<std::size_t>(v.pos);
      const float frac = static_cast<float>(v.pos - static_cast<double>(k));
      // Past the last sample, a loop blends into its first sample and a one-time sound into
      // silence.
      const float a = data[k], b = k + 1 < data.size() ? data[k + 1] : (v.loop ? data[0] : 0.0f);
      const float sample = a + (b - a) * frac;
      out[2 * i] += sample * v.left;
      out[2 * i + 1] += sample * v.right;
      v.pos += v.pitch;
    }
  }
  std::erase_if(voices_, [](const Voice& x) { return x.done; });
}

}  // namespace eng
