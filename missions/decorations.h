/*
 * Every component here stands alone and shares no state with the others. The timed ones bind a
 * method to an operation name in describe and schedule that same name from a start or enable hook,
 * so the bound name and the scheduled name must agree. The spinners, the pulse and the scroll need
 * no names and work from update alone.
 */
#pragma once
// Small timed and decorative components of the levels and menus: self-removing effects,
// spinners, a pulse, a texture scroll and a lightning flicker.
#include "missions/operation_names.h"
#include "platform/animation/curve.h"
#include "platform/core/component.h"

class DestroyGameObj : public eng::Behaviour<DestroyGameObj> {
 public:
  static void describe(eng::ClassBuilder<DestroyGameObj>& c) {
    c.op(ops::DestroySelf, &DestroyGameObj::DestroySelf);
    c.sends(ops::DestroySelf);
  }
  void start() override { invoke(ops::DestroySelf, 3.5f); }
  void DestroySelf();
};

class destroyDeathParticles : public eng::Behaviour<destroyDeathParticles> {
 public:
  static void describe(eng::ClassBuilder<destroyDeathParticles>& c) {
    c.op(ops::DestroySelf, &destroyDeathParticles::DestroySelf);
    c.sends(ops::DestroySelf);
  }
  void start() override { invoke(ops::DestroySelf, 3.5f); }
  void DestroySelf();
};

class DeactiveGameObject : public eng::Behaviour<DeactiveGameObject> {
 public:
  float Timer = 0;
  static void describe(eng::ClassBuilder<DeactiveGameObject>& c) {
    c.op(ops::DeactivateSelf, &DeactiveGameObject::DeactivateSelf);
    c.sends(ops::DeactivateSelf);
  }
  // A Timer left at 0 asks for the deactivation without a delay.
  void start() override { invoke(ops::DeactivateSelf, Timer); }
  void DeactivateSelf();
};

class particleScript : public eng::Behaviour<particleScript> {
 public:
  static void describe(eng::ClassBuilder<particleScript>& c) {
    c.op(ops::DeactivateSelf, &particleScript::DeactivateSelf);
    c.sends(ops::DeactivateSelf);
  }
  // Scheduled on enabling and not in start, so an effect that is activated again after hiding
  // itself gets a new half second.
  void onEnable() override { invoke(ops::DeactivateSelf, 0.5f); }
  void DeactivateSelf();
};

class lightnigObj : public eng::Behaviour<lightnigObj> {
 public:
  // True while the image is lit; EnableDisable returns at once as long as it is set.
  bool IsOnce = false;
  static void describe(eng::ClassBuilder<lightnigObj>& c) {
    c.op(ops::EnableDisable, &lightnigObj::EnableDisable);
    c.op(ops::DisbaleEnable, &lightnigObj::DisbaleEnable);
    c.sends(ops::EnableDisable);
    c.sends(ops::DisbaleEnable);
  }
  void start() override;
  void EnableDisable();
  void DisbaleEnable();
};

class FanRotation : public eng::Behaviour<FanRotation> {
 public:
  // Selects the turn about the up axis, for which SpinSpeed is not used.
  bool isgun = false;
  float SpinSpeed = 1000;
  void update() override;
};

class gunRotation : public eng::Behaviour<gunRotation> {
 public:
  float SpinSpeed = 1000;
  void update() override;
};

class UiRotator : public eng::Behaviour<UiRotator> {
 public:
  float RotationSpeed = 0;
  void update() override;
};

class Circlerotation : public eng::Behaviour<Circlerotation> {
 public:
  float SpinSpeed = 0;
  void update() override;
};

class Rotator : public eng::Behaviour<Rotator> {
 public:
  eng::AnimationCurve curve;
  float speed = 0;
  // Seconds added up by update and used as the position on the curve. It is not wrapped here, so
  // past the last key the curve itself decides the value.
  float time = 0;
  void update() override;
};

class ScaleTo : public eng::Behaviour<ScaleTo> {
 public:
  float Speed = 0;
  // Growing stops once x has reached this and shrinking once y has reached ScaleDown, so a step
  // may overshoot either limit by less than one Speed.
  float ScaleUp = 1;
  float ScaleDown = 0.5f;
  // The present direction, flipped by update at either limit.
  bool shrinking = true;
  void update() override;
};

class UvScroll : public eng::Behaviour<UvScroll> {
 public:
  // Offset per second along u; update applies both speeds with the sign reversed.
  float scrollSpeed_u = 0.5f;
  float scrollSpeed_v = 0.5f;
  void update() override;
};
