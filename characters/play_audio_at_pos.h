#pragma once
// A one-shot sound at a point, on the audio system's pool of positional players: an idle one
// is reused, a new one is added only when all are busy, and each goes back to the pool when its
// clip ends.
#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace PlayAudioAtPos {

inline eng::AudioSource* PlayClipAt(eng::Engine& engine, const eng::ClipRef& clip, eng::Vec3 pos, float vol,
                                    float spatialBlend, float pitch, float minDist, float maxDist) {
  if (!clip) return nullptr;
  return engine.ensureModule<eng::AudioSystem>().playClipAt(clip, pos, vol, spatialBlend, pitch, minDist, maxDist);
}

}  // namespace PlayAudioAtPos
