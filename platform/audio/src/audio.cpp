/*
 * Keeps playback positions for audio sources without producing sound, and logs each sound that
 * starts. Starting a clip or one-shot on a source changes its state, writes a record and enlists
 * it in the system's active list; a delayed start is recorded only when it falls due. At the end
 * of each frame the system advances every listed source to the current audio time, drops the idle
 * ones from the list and deactivates finished pooled players so they can be reused. Positions come
 * from differences on the audio clock, so each voice remembers the time it was last advanced to.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/base/log.h"

namespace eng {

namespace {
// Float positions gathered frame by frame drift by a few microseconds; a clip counts as
// finished this close to its end.
constexpr float kEndSlack = 1e-4f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clip seconds per audio-clock second.
float rateOf(float pitch) { return std::isfinite(pitch) ? std::fabs(pitch) : 0.0f; }
}  // namespace

// --- clips ---------------------------------------------------------------------------------

ClipRef AudioClip::make(std::string name, float length) {
  // The negated comparison also catches NaN, which fails every comparison; the second test catches
  // infinity.
  if (!(length >= 0) || !std::isfinite(length)) {
    log::warning("audio clip '" + name + "': length " + std::to_string(length) + " taken as 0");
    length = 0;
  }
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->length = length;
  return c;
}

UnitVolume& UnitVolume::operator=(float v) {
  // std::clamp would let NaN through, so it is refused first and the previous volume stays.
  if (std::isnan(v)) {
    log::warning("refused listener volume NaN");
    return *this;
  }
  v_ = std::clamp(v, 0.0f, 1.0f);
  return *this;
}

// --- sources -------------------------------------------------------------------------------

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.op("Play", &AudioSource::Play);
  c.op("Stop", &AudioSource::Stop);
  c.op("Pause", &AudioSource::Pause);
  c.op("UnPause", &AudioSource::UnPause);
  c.op("PlayDelayed", &AudioSource::PlayDelayed);
}

AudioSystem& AudioSource::system() const { return engine().ensureModule<AudioSystem>(); }

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

bool AudioSource::canPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  log::warning("AudioSource on " + gameObject().name() + ": cannot " + what + " while inactive or disabled");
  return false;
}

// `at` may lie before the current audio time when a scheduled start fell due between frames. It
// becomes `since`, so the next advance step makes up the difference.
void AudioSource::startMain(double at, PlayKind kind) {
  state_.current = clip;
  state_.playing = true;
  state_.pending = false;
  state_.paused = false;
  state_.since = at;
  AudioSystem& sys = system();
  sys.recordPlay(*this, clip, at, volume, kind);
  sys.enlist(*this);
}

void AudioSource::playAs(PlayKind kind) {
  if (!clip || !canPlay("play")) return;
  State& s = state_;
  // A paused clip resumes; a running one starts over; a stopped one starts from `time`.
  if (s.playing && (!s.paused || s.current != clip)) time = 0;
  // NaN, negative and past-the-end positions restart from 0. With a 2 s clip, a time of 1.5 is
  // kept while 2.0 becomes 0.
  if (!(time >= 0) || time >= clip->length) time = 0;
  startMain(engine().time().audioTime, kind);
}

void AudioSource::play() { playAs(PlayKind::Play); }

void AudioSource::playDelayed(float seconds) {
  if (!std::isfinite(seconds)) {
    log::warning("AudioSource on " + gameObject().name() + ": refused delay " + std::to_string(seconds));
    return;
  }
  playScheduled(engine().time().audioTime + std::max(0.0f, seconds));
}

void AudioSource::playScheduled(double audioClockTime) {
  if (!std::isfinite(audioClockTime)) {
    log::warning("AudioSource on " + gameObject().name() + ": refused schedule time " + std::to_string(audioClockTime));
    return;
  }
  if (!clip || !canPlay("schedule")) return;
  State& s = state_;
  // Scheduling replaces whatever the main voice was doing, but one-shots under way carry on.
  s.playing = false;
  s.paused = false;
  time = 0;
  const double now = engine().time().audioTime;
  if (audioClockTime <= now) {
    startMain(now, PlayKind::Scheduled);
    return;
  }
  s.current = clip;
  s.pending = true;
  s.startAt = audioClockTime;
  system().enlist(*this);
}

void AudioSource::playOneShot(ClipRef oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!std::isfinite(volumeScale)) {
    log::warning("AudioSource on " + gameObject().name() + ": refused one-shot volume " + std::to_string(volumeScale));
    return;
  }
  if (!canPlay("play a one-shot")) return;
  const double now = engine().time().audioTime;
  // The voice holds its own reference to the clip, so later changes to `clip` do not affect it.
  // The paused flag is left as it is: a one-shot added to a paused source waits for the resume.
  state_.oneShots.push_back(Voice{oneShot, oneShot->length, now});
  AudioSystem& sys = system();
  sys.recordPlay(*this, oneShot, now, volume * volumeScale, PlayKind::OneShot);
  sys.enlist(*this);
}

// `listed` stays set, because the source is still in the active list until the next end of frame.
// Clearing it here would let a following play enlist the source twice and advance it twice per
// frame.
void AudioSource::stop() {
  State& s = state_;
  s.playing = s.pending = s.paused = false;
  s.current.reset();
  s.oneShots.clear();
  time = 0;
}

void AudioSource::pause() {
  // Pausing an idle source does nothing, so no stale pause is left to hold back a later one-shot.
  if (busy()) state_.paused = true;
}

void AudioSource::unPause() { state_.paused = false; }

bool AudioSource::isPlaying() const { return !state_.paused && busy(); }

void AudioSource::advance(double now, bool held) {
  State& s = state_;
  // Assigning another clip stops the one under way.
  if ((s.playing || s.pending) && clip != s.current) {
    s.playing = s.pending = false;
    s.current.reset();
    time = 0;
  }
  if (s.paused || held) {
    // Moving `since` along while held keeps the paused stretch from being counted as played time
    // on resume.
    s.since = now;
    for (Voice& v : s.oneShots) v.since = now;
    if (s.pending && s.startAt < now) s.startAt = now;  // a start that fell due waits for the resume
    return;
  }
  const float rate = rateOf(pitch);
  // This sets `playing`, so the block below runs in the same call. A start due at 10.00 and seen
  // at 10.02 gets to 0.02 s at pitch 1. The source is already listed here, so enlisting it again
  // does not grow the list being walked.
  if (s.pending && s.startAt <= now) startMain(s.startAt, PlayKind::Scheduled);
  if (s.playing) {
    const float length = s.current->length;
    time += static_cast<float>((now - s.since) * rate);
    s.since = now;
    if (!(time >= 0) || !std::isfinite(time)) time = 0;
    if (time + kEndSlack >= length) {
      if (loop && length > 0) {
        // The overshoot carries into the next round: a 2 s clip at 4.5 s continues from 0.5 s. A
        // remainder within the slack of the end counts as a new start.
        time = std::fmod(time, length);
        if (time + kEndSlack >= length) time = 0;
      } else if (loop) {
        // A looping clip of zero length stays playing at 0; fmod by zero would give NaN.
        time = 0;
      } else {
        s.playing = false;
        s.current.reset();
        time = 0;
      }
    }
  }
  for (std::size_t i = 0; i < s.oneShots.size();) {
    Voice& v = s.oneShots[i];
    v.remaining -= static_cast<float>((now - v.since) * rate);
    v.since = now;
    if (v.remaining <= kEndSlack) {
      // The last voice fills the gap and `i` stays put, so the moved voice is advanced too. Order
      // among one-shots is not kept.
      v = std::move(s.oneShots.back());
      s.oneShots.pop_back();
    } else {
      ++i;
    }
  }
}

// --- the system ----------------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::enlist(AudioSource& s) {
  if (s.state_.listed) return;
  s.state_.listed = true;
  active_.emplace_back(&s);
}

void AudioSystem::recordPlay(const AudioSource& s, const ClipRef& clip, double audioTime, float volume,
                             PlayKind kind) {
  if (!recording) return;
  PlayRecord r;
  r.clip = clip->name;
  // Keeps the clip alive, and with it the name that the view above points into.
  r.clipRef = clip;
  const std::string& name = s.gameObject().name();
  auto known = recordNames_.find(std::string_view(name));
  if (known == recordNames_.end()) known = recordNames_.insert(name).first;
  r.object = *known;
  r.audioTime = audioTime;
  r.gameTime = engine_.time().time;
  r.volume = volume;
  r.pitch = s.pitch;
  r.position = s.transform().position();
  r.kind = kind;
  r.source = Ref<AudioSource>(const_cast<AudioSource*>(&s));
  // Trim in batches so that a long run stays bounded without shifting on every play.
  constexpr std::size_t kTrim = kRecordCap / 4;
  if (record_.capacity() < kRecordCap + kTrim) record_.reserve(kRecordCap + kTrim);  // once
  if (record_.size() >= kRecordCap + kTrim) {
    // At 12500 entries the oldest 2500 go, leaving 10000 before the new one is added. `dropped_`
    // grows by the same amount, so play numbers stay the same.
    record_.erase(record_.begin(), record_.begin() + static_cast<std::ptrdiff_t>(kTrim));
    dropped_ += kTrim;
  }
  record_.push_back(std::move(r));
}

std::vector<PlayRecord> AudioSystem::playsSince(std::size_t& cursor) const {
  const std::size_t total = playCount();
  std::vector<PlayRecord> out;
  if (cursor < total) {
    // Turns a running play number into an index. With 2500 dropped, cursor 3000 starts at index
    // 500, and cursor 1000 starts at the oldest play still held.
    const std::size_t from = cursor < dropped_ ? 0 : cursor - dropped_;
    out.assign(record_.begin() + static_cast<std::ptrdiff_t>(from), record_.end());
  }
  cursor = total;
  return out;
}

void AudioSystem::clearRecord() {
  // Cleared plays count as dropped, so the total does not fall and cursors held by callers remain
  // valid.
  dropped_ += record_.size();
  record_.clear();
}

AudioSource* AudioSystem::playClipAt(ClipRef clip, Vec3 position, float volume, float spatialBlend, float pitch,
                                     float minDistance, float maxDistance) {
  if (!clip) return nullptr;
  if (!finite(position)) {
    log::warning("playClipAt '" + clip->name + "': refused a non-finite position");
    return nullptr;
  }
  AudioSource* src = nullptr;
  // Players whose object was destroyed leave the pool first, since the loop below dereferences
  // every entry.
  std::erase_if(pool_, [](const Ref<AudioSource>& r) { return !r; });
  for (const Ref<AudioSource>& r : pool_)
    if (!r->gameObject().activeSelf()) {
      src = r.get();
      break;
    }
  if (!src) {
    GameObject& obj = engine_.createObject(kPoolObjectName);
    // Inactive before the component is added, so the source is not enabled until its fields are
    // set below.
    obj.setActive(false);
    engine_.keepAcrossLoads(&obj);
    src = &obj.addComponent<AudioSource>();
    src->state_.pooled = true;
    pool_.emplace_back(src);
  }
  GameObject& obj = src->gameObject();
  // Callers may have changed the player while it was theirs; every use starts from defaults.
  if (obj.transform().parent()) obj.transform().setParent(nullptr, false);
  src->clip = std::move(clip);
  src->volume = volume;
  src->pitch = pitch;
  src->loop = false;
  // Otherwise activating the object would start the clip through onEnable, and playAs would then
  // start and record it a second time.
  src->playOnAwake = false;
  src->mute = false;
  src->ignoreListenerPause = false;
  src->spatialBlend = spatialBlend;
  src->minDistance = minDistance;
  src->maxDistance = maxDistance;
  src->dopplerLevel = 1;
  src->rolloff = AudioRolloff::Logarithmic;
  src->bypassEffects = src->bypassListenerEffects = src->bypassReverbZones = false;
  src->priority = 128;
  src->time = 0;
  src->setEnabled(true);
  // The position is set before playing because the record copies it from the transform at the
  // start.
  obj.transform().setPosition(position);
  obj.setActive(true);
  src->playAs(PlayKind::PlayAtPoint);
  return src;
}

void AudioSystem::runPhase(ModulePhase phase, float) {
  if (phase != ModulePhase::EndOfFrame) return;
  const double now = engine_.time().audioTime;
  std::size_t keep = 0;
  // Compacts the list in place: busy sources move down to `keep` in their order, while destroyed
  // and idle ones are left behind for the erase.
  for (std::size_t i = 0; i < active_.size(); ++i) {
    AudioSource* s = active_[i].get();
    if (!s) continue;
    s->advance(now, paused && !s->ignoreListenerPause);
    if (s->busy()) {
      if (keep != i) active_[keep] = std::move(active_[i]);
      ++keep;
    } else {
      s->state_.listed = false;
      // Collected rather than deactivated here, so that no onDisable code runs while the list is
      // being compacted.
      if (s->state_.pooled) finished_.push_back(s);
    }
  }
  active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(keep), active_.end());
  // Finished pooled players go back to the pool (inactive).
  for (AudioSource* s : finished_)
    if (!s->destroyed() && !s->busy()) s->gameObject().setActive(false);
  finished_.clear();
}

}  // namespace eng
