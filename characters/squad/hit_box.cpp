#include "characters/squad/hit_box.h"

#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/health_script.h"
#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/settings_store.h"

namespace Brisvane {

void HitBox::describe(eng::ClassBuilder<HitBox>& c) {
  c.op(ops::Damage, static_cast<void (HitBox::*)(float)>(&HitBox::Damage));
  c.op("ApplyDamage", static_cast<void (HitBox::*)(float)>(&HitBox::ApplyDamage));
  c.op(ops::AddForceVector, &HitBox::AddForceVector);
  c.op(ops::SingleHitBoxDamage, &HitBox::SingleHitBoxDamage);
  c.op(ops::StoreDamageTakenRecently, &HitBox::StoreDamageTakenRecently);
  c.sends(ops::StoreDamageTakenRecently);
  c.sends(ops::AddForceVector);
}

void HitBox::awake() {
  if (!myRigidBody) myRigidBody = getComponent<eng::Rigidbody>();
}

void HitBox::Damage(float damage) {
  HealthScript* health = myScript.get();
  if (!health || !std::isfinite(damage)) return;
  if (damageMultiplyer >= kHeadMultiplier) {
    if (engine().settings().getInt(keys::TDM, 0) == 0)
      if (SceneController* gc = sceneController(engine())) gc->PlayheadShotSound();
    ++GameManager::Instance().HeadShotCount;
  }
  const float dd = damageMultiplyer * damage;
  if (gameObject().activeInHierarchy()) startRoutine(ops::StoreDamageTakenRecently, dd);
  health->Damage(dd);
}

void HitBox::Damage(float damage, float force, eng::Vec3 dir) {
  HealthScript* health = myScript.get();
  if (!health || !std::isfinite(damage)) return;
  const float dd = damageMultiplyer * damage;
  if (gameObject().activeInHierarchy()) {
    const eng::Vec3 fv = dir * force;
    if (std::isfinite(fv.x) && std::isfinite(fv.y) && std::isfinite(fv.z)) startRoutine(ops::AddForceVector, fv);
    startRoutine(ops::StoreDamageTakenRecently, dd);
  }
  health->Damage(dd);
}

eng::Routine HitBox::AddForceVector(eng::Vec3 fv) {
  co_await eng::nextFrame();
  if (eng::Rigidbody* rb = myRigidBody.get()) rb->addForce(fv, eng::ForceMode::Impulse);
}

void HitBox::SingleHitBoxDamage(float damage) {
  HealthScript* health = myScript.get();
  if (!health || !std::isfinite(damage)) return;
  // The agent's once-per-frame routine runs on this part; a part that cannot run it passes the
  // damage straight on. Its steps are the health's own: a kill frees the health at the end of
  // the frame while the body and its parts stay, so the engine ends the routine with the health
  // too (the routine knows whose member it runs).
  if (canDoSingleHealthBoxDamage && gameObject().activeInHierarchy())
    startRoutine(health->SingleHitBoxDamage(damage));
  else
    health->Damage(damage);
}

eng::Routine HitBox::StoreDamageTakenRecently(float damage) {
  damageTakenThisFrame += damage;
  co_await eng::nextFrame();
  damageTakenThisFrame -= damage;
}

}  // namespace Brisvane
