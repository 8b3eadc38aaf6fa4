#pragma once
// The sound on/off toggle of the pause screens: two faces, the global listener volume and
// GameManager's sound flag.
#include "core/operation_names.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class PauseSoundOnOff : public eng::Behaviour<PauseSoundOnOff> {
 public:
  eng::ObjectRef SoundOn;   // shown while sound is on
  eng::ObjectRef SoundOff;  // shown while sound is off

  static void describe(eng::ClassBuilder<PauseSoundOnOff>& c) {
    c.op(ops::SoundOnn, &PauseSoundOnOff::SoundOnn);
    c.op(ops::SoundOFFF, &PauseSoundOnOff::SoundOFFF);
  }

  void awake() override;

  void SoundOnn();
  void SoundOFFF();

 private:
  void showFaces(bool on);
};
