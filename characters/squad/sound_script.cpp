/*
 * Plays an agent's lines through the AudioSource on its own object: PlayAClip tests the switch,
 * the source and the odds, then lets PickClip choose by weight.
 */
#include "characters/squad/sound_script.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

const SoundClip* SoundScript::PickClip(const std::vector<SoundClip>& clips) {
  int total = 0;
  for (const SoundClip& c : clips)
    if (c.oddsToPlay > 0 && c.clip) total += c.oddsToPlay;
  if (total <= 0) return nullptr;
  // Weights 1 and 3 total 4: draw 0 takes the first clip, draws 1 to 3 the second.
  int draw = engine().random().range(0, total);
  for (const SoundClip& c : clips) {
    if (c.oddsToPlay <= 0 || !c.clip) continue;
    if (draw < c.oddsToPlay) return &c;
    draw -= c.oddsToPlay;
  }
  return nullptr;
}

const eng::AudioClip* SoundScript::PlayDeathAudio() {
  if (!audioEnabled || deathAudio.empty()) return nullptr;
  // PlayAClip refuses a busy source, so the current line is stopped first, even if the odds then
  // keep the death silent.
  if (eng::AudioSource* source = getComponent<eng::AudioSource>(); source && source->isPlaying()) source->stop();
  return PlayAClip(deathAudio, oddsToPlayDeathAudio);
}

const eng::AudioClip* SoundScript::PlayAClip(const std::vector<SoundClip>& clips, float odds) {
  if (!audioEnabled || clips.empty()) return nullptr;
  eng::AudioSource* source = getComponent<eng::AudioSource>();
  if (!source || source->isPlaying()) return nullptr;
  if (!(engine().random().range(0.0f, 1.0f) < odds)) return nullptr;
  const SoundClip* pick = PickClip(clips);
  if (!pick) return nullptr;
  if (source->enabled()) source->playOneShot(pick->clip, 1);
  return pick->clip.get();
}

}  // namespace Brisvane
