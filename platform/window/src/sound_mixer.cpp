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

// What a footstep clip is made of, told from its name: the surface, and a landing, a crawl or a
// ladder rung instead of a plain step.
enum class StepSurface : std::uint8_t { Dirt, Stone, Grass, Gravel, Sand, Wood, Metal, Water, Cloth };
struct StepStyle {
  StepSurface surface = StepSurface::Dirt;
  bool landing = false;
};

// The footstep words, in one list: which of them make a clip a footstep, and what each says of
// the step. Surfaces are looked for in this order (a "Water Land" is a splash, not a thud).
struct StepWord {
  std::string_view word;
  bool marksStep = false;  // alone makes a clip a footstep ("metal" alone is an impact's)
  bool landing = false;
  bool names = false;  // names the surface below
  StepSurface surface = StepSurface::Dirt;
};
constexpr StepWord kStepWords[] = {
    {.word = "foot", .marksStep = true},
    {.word = "step", .marksStep = true},
    {.word = "walk", .marksStep = true},
    {.word = "land", .marksStep = true, .landing = true},
    {.word = "jump", .marksStep = true, .landing = true},
    {.word = "water", .names = true, .surface = StepSurface::Water},
    {.word = "splash", .marksStep = true, .names = true, .surface = StepSurface::Water},
    {.word = "swim", .names = true, .surface = StepSurface::Water},
    {.word = "wade", .marksStep = true, .names = true, .surface = StepSurface::Water},
    {.word = "metal", .names = true, .surface = StepSurface::Metal},
    {.word = "ladder", .names = true, .surface = StepSurface::Metal},
    {.word = "climb", .marksStep = true, .names = true, .surface = StepSurface::Metal},
    {.word = "wood", .names = true, .surface = StepSurface::Wood},
    {.word = "gravel", .names = true, .surface = StepSurface::Gravel},
    {.word = "sand", .names = true, .surface = StepSurface::Sand},
    {.word = "grass", .names = true, .surface = StepSurface::Grass},
    {.word = "stone", .names = true, .surface = StepSurface::Stone},
    {.word = "concrete", .names = true, .surface = StepSurface::Stone},
    {.word = "tile", .names = true, .surface = StepSurface::Stone},
    {.word = "prone", .names = true, .surface = StepSurface::Cloth},
    {.word = "crawl", .marksStep = true, .names = true, .surface = StepSurface::Cloth},
};

bool marksStep(std::string_view name) {
  for (const StepWord& w : kStepWords)
    if (w.marksStep && hasWord(name, {w.word})) return true;
  return false;
}

StepStyle stepStyle(std::string_view name) {
  StepStyle s;
  bool named = false;
  for (const StepWord& w : kStepWords) {
    if (!hasWord(name, {w.word})) continue;
    s.landing = s.landing || w.landing;
    if (w.names && !named) {
      s.surface = w.surface;
      named = true;
    }
  }
  return s;
}

constexpr float kTwoPi = 6.28318530718f;

// One footstep: a heel and toe strike shaped by the surface (a landing is one heavier strike
// with a low thump under it).
void synthesiseStep(std::vector<float>& out, StepStyle style, int rate, Noise& noise) {
  const float dt = 1.0f / static_cast<float>(rate);
  const float toeAt = style.landing ? 1e9f : 0.045f;
  float low = 0, low2 = 0, prev = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) * dt;
    const float heel = envelope(t, 0.003f, style.landing ? 0.06f : 0.025f);
    const float toe = t >= toeAt ? 0.6f * envelope(t - toeAt, 0.002f, 0.02f) : 0.0f;
    const float hit = heel + toe;
    const float n = noise.next();
    float v = 0;
    switch (style.surface) {
      case StepSurface::Dirt:  // dull and soft
        low += 0.08f * (n - low);
        v = 1.6f * low * hit;
        break;
      case StepSurface::Stone: {  // short and bright
        const float bright = n - prev;
        v = 0.35f * bright * (envelope(t, 0.001f, 0.012f) + 0.6f * (t >= toeAt ? envelope(t - toeAt, 0.001f, 0.01f) : 0)) +
            0.25f * n * hit;
        break;
      }
      case StepSurface::Grass:  // a brushing rustle
        low += 0.3f * (n - low);
        v = 0.45f * (n - low) * envelope(t, 0.012f, 0.05f);
        break;
      case StepSurface::Gravel: {  // crunch: sparse grains over the strike
        const float grain = std::fabs(n) > 0.93f ? n : 0.0f;
        low += 0.2f * (n - low);
        v = (0.9f * grain + 0.6f * low) * envelope(t, 0.004f, 0.05f);
        break;
      }
      case StepSurface::Sand:  // a soft hiss
        low += 0.25f * (n - low);
        v = 0.5f * low * envelope(t, 0.01f, 0.04f);
        break;
      case StepSurface::Wood:  // a hollow knock
        low += 0.1f * (n - low);
        v = 0.45f * std::sin(kTwoPi * 190.0f * t) * envelope(t, 0.002f, 0.03f) + 0.8f * low * hit;
        break;
      case StepSurface::Metal:  // a ring over the strike
        v = (0.22f * std::sin(kTwoPi * 820.0f * t) + 0.14f * std::sin(kTwoPi * 1370.0f * t)) *
                envelope(t, 0.001f, 0.07f) +
            0.25f * n * envelope(t, 0.001f, 0.01f);
        break;
      case StepSurface::Water: {  // a splash: band noise with a little wobble
        low += 0.35f * (n - low);
        low2 += 0.05f * (low - low2);
        const float wobble = 1.0f + 0.4f * std::sin(kTwoPi * 9.0f * t);
        v = 0.9f * (low - low2) * wobble * envelope(t, 0.01f, 0.09f);
        break;
      }
      case StepSurface::Cloth:  // a crawl's rustle
        low += 0.15f * (n - low);
        v = 0.5f * low * envelope(t, 0.03f, 0.06f);
        break;
    }
    if (style.landing && style.surface != StepSurface::Water)
      v += 0.45f * std::sin(kTwoPi * (90.0f - 120.0f * t) * t) * envelope(t, 0.004f, 0.07f);
    prev = n;
    out[i] = v;
  }
}

// A seamless loop of a place's air: wind, or a helicopter's rotor over it.
void synthesiseAmbience(std::vector<float>& out, std::string_view name, int rate, Noise& noise) {
  const bool rotor = hasWord(name, {"rotor", "heli"});
  const std::size_t n = out.size();
  const std::size_t fade = std::min<std::size_t>(n / 4, static_cast<std::size_t>(rate / 2));
  std::vector<float> raw(n + fade);
  const float dt = 1.0f / static_cast<float>(rate);
  const float seconds = static_cast<float>(n) * dt;
  float low = 0, low2 = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const float t = static_cast<float>(i) * dt;
    low += 0.02f * (noise.next() - low);
    low2 += 0.004f * (low - low2);
    // Gusts on whole cycles of the loop, so the seam does not show.
    const float gust = 0.6f + 0.4f * std::sin(kTwoPi * 2.0f * t / seconds) * std::sin(kTwoPi * 3.0f * t / seconds);
    float v = 0.5f * (low - 0.5f * low2) * gust;
    if (rotor) {
      const float chop = 0.5f + 0.5f * std::sin(kTwoPi * 17.0f * t);
      v = 0.25f * v + 1.2f * low * chop * chop + 0.05f * std::sin(kTwoPi * 34.0f * t);
    }
    raw[i] = v;
  }
  float peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i < fade) {
      const float w = static_cast<float>(i) / static_cast<float>(fade);
      out[i] = raw[i] * w + raw[n + i] * (1 - w);
    } else {
      out[i] = raw[i];
    }
    peak = std::max(peak, std::fabs(out[i]));
  }
  // A bed under the game's sounds: its peak at a fixed level whatever the noise drew.
  const float scale = peak > 0 ? 0.25f / peak : 0.0f;
  for (float& v : out) v *= scale;
}

std::vector<float> synthesise(SoundKind kind, std::string_view name, float length, int rate, std::uint32_t seed) {
  float seconds = 0;
  const StepStyle step = kind == SoundKind::Footstep ? stepStyle(name) : StepStyle{};
  switch (kind) {
    case SoundKind::Shot: seconds = std::clamp(length, 0.08f, 0.5f); break;
    case SoundKind::Impact: seconds = std::clamp(length, 0.06f, 0.4f); break;
    case SoundKind::Footstep:
      seconds = step.landing || step.surface == StepSurface::Water ? std::clamp(length, 0.15f, 0.35f)
                                                                   : std::clamp(length, 0.08f, 0.18f);
      break;
    case SoundKind::Click: seconds = std::clamp(length, 0.03f, 0.08f); break;
    case SoundKind::Voice: seconds = std::clamp(length, 0.2f, 1.5f); break;
    case SoundKind::Music: seconds = 4.0f; break;
    case SoundKind::Ambience: seconds = 6.0f; break;
  }
  const std::size_t n = static_cast<std::size_t>(seconds * static_cast<float>(rate));
  std::vector<float> out(n);
  Noise noise{seed | 1u};
  if (kind == SoundKind::Footstep) {
    synthesiseStep(out, step, rate, noise);
    return out;
  }
  if (kind == SoundKind::Ambience) {
    synthesiseAmbience(out, name, rate, noise);
    return out;
  }
  float low = 0;  // one-pole low-pass state
  const float dt = 1.0f / static_cast<float>(rate);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) * dt;
    float v = 0;
    switch (kind) {
      case SoundKind::Shot:  // a crack of noise over a falling thump
        v = 0.5f * noise.next() * envelope(t, 0.001f, 0.05f) +
            0.4f * std::sin(kTwoPi * (120.0f - 200.0f * t) * t) * envelope(t, 0.002f, 0.08f);
        break;
      case SoundKind::Impact:
        low += 0.15f * (noise.next() - low);
        v = 0.8f * low * envelope(t, 0.001f, 0.04f);
        break;
      case SoundKind::Click:
        v = 0.25f * std::sin(kTwoPi * 1800.0f * t) * envelope(t, 0.001f, 0.015f);
        break;
      case SoundKind::Voice: {  // two short tones, the second a fifth up
        const float f = t < seconds * 0.5f ? 440.0f : 660.0f;
        const float local = std::fmod(t, seconds * 0.5f);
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
        const float fade = std::min(1.0f, std::min(local, 1.0f - local) * 40.0f);
        v = 0.05f * fade * (std::sin(kTwoPi * c[0] * t) + std::sin(kTwoPi * c[1] * t) + std::sin(kTwoPi * c[2] * t)) / 3.0f;
        break;
      }
      case SoundKind::Footstep:
      case SoundKind::Ambience:
        break;
    }
    out[i] = v;
  }
  return out;
}

}  // namespace

// --- SoundBank -------------------------------------------------------------------------------

SoundKind SoundBank::kindOf(std::string_view name) {
  if (hasWord(name, {"ambien", "wind", "rotor", "underwater"})) return SoundKind::Ambience;
  if (hasWord(name, {"music", "theme", "bgsound", "bg sound", "background", "menu loop"})) return SoundKind::Music;
  if (marksStep(name)) return SoundKind::Footstep;
  if (hasWord(name, {"impact", "hit", "explo", "blast", "break", "bullet", "ricochet", "grenade", "bomb"}))
    return SoundKind::Impact;
  if (hasWord(name, {"fire", "shot", "shoot", "gun", "pistol", "rifle", "sniper", "rocket", "reload", "empty"}))
    return SoundKind::Shot;
  if (hasWord(name, {"click", "button", "tap", "ui", "coin", "buy", "select", "toggle", "pickup", "swap"}))
    return SoundKind::Click;
  return SoundKind::Voice;
}

std::shared_ptr<const SoundSamples> SoundBank::get(const AudioClip& clip) {
  auto it = sounds_.find(clip.name);
  if (it != sounds_.end()) return it->second;
  auto s = std::make_shared<SoundSamples>();
  s->kind = kindOf(clip.name);
  std::uint32_t seed = 2166136261u;
  for (char ch : clip.name) seed = (seed ^ static_cast<unsigned char>(ch)) * 16777619u;
  s->data = synthesise(s->kind, clip.name, clip.length, rate_, seed);
  sounds_.emplace(clip.name, s);
  return s;
}

// --- SoundMixer ------------------------------------------------------------------------------

SoundMixer::SoundMixer(int sampleRate) : bank_(sampleRate > 0 ? sampleRate : 48000) {
  voices_.reserve(kMaxVoices);
  sources_.reserve(64);
  const float rate = static_cast<float>(bank_.sampleRate());
  ahead_ = std::clamp<std::size_t>(static_cast<std::size_t>(kLookAhead * rate), 1, kMaxAhead);
  attackStep_ = 1.0f / static_cast<float>(ahead_);
  releaseCoeff_ = 1.0f - std::exp(-1.0f / (kRelease * rate));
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
      i = static_cast<std::size_t>(std::llround((v.start - startTime) * rate));
    } else if (v.pos == 0 && startTime - v.start > kLateLimit) {
      if (!v.loop) {
        v.done = true;  // long overdue: dropped
        continue;
      }
      // A loop (music, the air of a place) joins where it has got to, never drops out.
      v.pos = std::fmod((startTime - v.start) * rate * v.pitch, len);
    }
    for (; i < frames; ++i) {
      if (v.pos >= len) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        v.pos = std::fmod(v.pos, len);
      }
      const std::size_t k = static_cast<std::size_t>(v.pos);
      const float frac = static_cast<float>(v.pos - static_cast<double>(k));
      const float a = data[k], b = k + 1 < data.size() ? data[k + 1] : (v.loop ? data[0] : 0.0f);
      const float sample = a + (b - a) * frac;
      out[2 * i] += sample * v.left;
      out[2 * i + 1] += sample * v.right;
      v.pos += v.pitch;
    }
  }
  std::erase_if(voices_, [](const Voice& x) { return x.done; });
  if (limit) limitSpan(out, frames);
}

void SoundMixer::limitSpan(float* out, std::size_t frames) {
  // Block by block: the gain each frame needs (both channels alike, so the image holds),
  // ramped down ahead of a peak by a backward pass that also sees `ahead_` frames past the
  // block, then a forward pass that lets the gain recover no faster than the release.
  for (std::size_t begin = 0; begin < frames; begin += kBlock) {
    const std::size_t end = std::min(frames, begin + kBlock);
    const std::size_t seen = std::min(frames, end + ahead_);
    float next = 1;
    for (std::size_t i = seen; i-- > begin;) {
      const float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
      const float need = peak > kCeiling ? kCeiling / peak : 1.0f;  // non-finite samples are zeroed below
      next = std::min(need, next + attackStep_);
      work_[i - begin] = next;
    }
    for (std::size_t i = begin; i < end; ++i) {
      gain_ = std::min(work_[i - begin], gain_ + (1.0f - gain_) * releaseCoeff_);
      if (gain_ > 0.99999f && work_[i - begin] >= 1.0f) gain_ = 1;  // exactly transparent again
      for (std::size_t c = 2 * i; c < 2 * i + 2; ++c) out[c] = std::isfinite(out[c]) ? out[c] * gain_ : 0.0f;
    }
  }
}

}  // namespace eng
