#pragma once
// Hanging fruit: the first hit of any size, or any knock, lets it fall (gravity on, a creak).
#include "platform/core/component.h"

class AppleFall : public eng::Behaviour<AppleFall> {
 public:
  static void describe(eng::ClassBuilder<AppleFall>& c);

  void ApplyDamage(float damage);
  void onCollisionEnter(const eng::Collision& collision) override;

 private:
  void fall();
};
