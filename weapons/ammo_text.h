#pragma once
// The ammunition label of the HUD: the drawn weapon writes its magazine and reserve every frame;
// the label rewrites its text only when they changed ("30 / 120", or the reserve alone for a
// weapon without a magazine).
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Text;
}

class AmmoText : public eng::Behaviour<AmmoText> {
 public:
  // Runs right after the weapons, which set it up this frame.
  static constexpr int kExecutionOrder = -90;
  static void describe(eng::ClassBuilder<AmmoText>& c) { c.order(kExecutionOrder); }

  int ammoGui = 0;   // rounds in the magazine
  int ammoGui2 = 0;  // rounds in reserve
  bool showMags = true;
  int oldAmmo = -512;  // never a shown value, so the first frame writes the text
  int oldAmmo2 = -512;
  bool oldShowMags = false;
  eng::Color textColor = eng::Color::white();
  eng::Ref<eng::Text> guiTextComponent;  // the label on this object, found when missing

  void awake() override;
  void update() override;
  // Rewrites the text at once when a value changed.
  void refresh();
};
