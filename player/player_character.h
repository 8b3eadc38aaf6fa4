#pragma once
// The player's visible body model. Declared with what the camera and the walker use; the
// character-model work fills it in under these names.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class PlayerCharacter : public eng::Behaviour<PlayerCharacter> {
 public:
  eng::ObjectRef fpBodyObj;  // the first-person body copy
  bool displayVisibleBody = true;
  float tpswitchTime = 0;    // when the view last returned to first person
};
