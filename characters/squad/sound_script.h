#pragma once
// An agent's voice: six kinds of lines, each with its odds and a weighted list of clips.
#include <memory>
#include <vector>

#include "characters/operation_names.h"
#include "platform/core/component.h"

namespace eng {
struct AudioClip;
}

namespace Brisvane {

struct SoundClip {
  std::shared_ptr<const eng::AudioClip> clip;
  int oddsToPlay = 1;
};

class SoundScript : public eng::Behaviour<SoundScript> {
 public:
  bool audioEnabled = true;
  float oddsToPlayDamagedAudio = 0.5f, oddsToPlayDeathAudio = 0.5f, oddsToPlaySpottedTargetAudio = 0.5f,
        oddsToPlaySuppressedAudio = 0.5f, oddsToPlayCoverAudio = 0.5f, oddsToPlayReloadAudio = 0.5f;
  std::vector<SoundClip> damagedAudio, deathAudio, spottedTargetAudio, suppressedAudio, coverAudio, reloadAudio;

  static void describe(eng::ClassBuilder<SoundScript>& c) { c.op(ops::OnAIDeath, &SoundScript::OnAIDeath); }

  void PlayDamagedAudio() { PlayAClip(damagedAudio, oddsToPlayDamagedAudio); }
  void PlaySpottedAudio() { PlayAClip(spottedTargetAudio, oddsToPlaySpottedTargetAudio); }
  void PlaySuppressedAudio() { PlayAClip(suppressedAudio, oddsToPlaySuppressedAudio); }
  void PlayCoverAudio() { PlayAClip(coverAudio, oddsToPlayCoverAudio); }
  void PlayReloadAudio() { PlayAClip(reloadAudio, oddsToPlayReloadAudio); }
  // A dying agent's last line cuts off whatever he was saying. Returns the clip played.
  const eng::AudioClip* PlayDeathAudio();
  void OnAIDeath() { PlayDeathAudio(); }
  // Plays one clip of the list, picked by weight, with the given odds. Returns the clip played.
  const eng::AudioClip* PlayAClip(const std::vector<SoundClip>& clips, float odds);
  // The weighted pick alone: a clip whose weight range holds a draw in [0, total); null for an
  // empty list or no positive weight.
  const SoundClip* PickClip(const std::vector<SoundClip>& clips);
};

}  // namespace Brisvane
