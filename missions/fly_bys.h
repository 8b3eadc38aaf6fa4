#pragma once
// Endless fly-bys for cutscenes: each leg is a tween whose completion starts the next leg, and
// the last leg starts the first again. HeliCopterMove and MoveForCutScene cross back and forth
// over a minute per leg, TriAngularMove drives a triangle of five-second legs, RovelEffect spins
// a full turn and turns back.
#include "platform/base/math.h"
#include "platform/core/component.h"

namespace fly_by {

// One leg: the rotation set at once, then a linear tween of the local x and z over `seconds`,
// calling `next` on the object at the end.
void leg(eng::Component& self, eng::Vec3 rotation, float x, float z, float seconds, const char* next);

}  // namespace fly_by

class HeliCopterMove : public eng::Behaviour<HeliCopterMove> {
 public:
  static void describe(eng::ClassBuilder<HeliCopterMove>& c);
  void start() override { Start(); }
  void Start();
  void MoveBack();
};

class MoveForCutScene : public eng::Behaviour<MoveForCutScene> {
 public:
  static void describe(eng::ClassBuilder<MoveForCutScene>& c);
  void start() override { Start(); }
  void Start();
  void MoveBack();
};

class TriAngularMove : public eng::Behaviour<TriAngularMove> {
 public:
  static void describe(eng::ClassBuilder<TriAngularMove>& c);
  void start() override { Start(); }
  void Start();
  void MoveBack();
  void MoveNext();
};

class RovelEffect : public eng::Behaviour<RovelEffect> {
 public:
  static constexpr float kTurnSeconds = 0.7f;
  static void describe(eng::ClassBuilder<RovelEffect>& c);
  void start() override { Start(); }
  void Start();
  void onComplete();
};
