#pragma once
// Turns the store's weapon preview while the player drags across it, and puts it back to its
// rest pose when the drag ends. Bound to the preview's drag events ("OnDrag", "OnEndDrag").
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/input/input.h"

class dragCode : public eng::Behaviour<dragCode> {
 public:
  static constexpr float kCloseUpSeconds = 0.5f;
  static constexpr float kCloseUpScale = 1.4f;
  static constexpr float kRestScale = 1.202167f;
  static constexpr eng::Vec3 kRestEuler{-17.219f, -111.659f, 6.705f};
  static constexpr eng::Vec3 kRestPosition{0.1f, -0.11f, 1.34f};

  float speed = 0;        // degrees per unit of horizontal pointer motion per second
  eng::ObjectRef gun;     // the preview model
  eng::ObjectRef Panel;   // shown while dragging

  static void describe(eng::ClassBuilder<dragCode>& c);

  void awake() override;

  void Drag();
  void EndDrag();

 private:
  eng::AxisId mouseX_;
};
