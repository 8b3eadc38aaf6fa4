#include "characters/squad/grenade_script.h"

#include <algorithm>
#include <cmath>

#include "characters/operation_names.h"
#include "characters/squad/ai_types.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/target_script.h"
#include "characters/template_pool.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/physics/world.h"

namespace Brisvane {

namespace {
constexpr float kDefaultGravity = 9.81f;
// The least fall below the straight line (in metres) that a 45° arc may have; below it the
// arc would need an unbounded speed, so the throw is made as if the aim point were level.
constexpr float kMinDrop = 0.1f;
}  // namespace

void GrenadeScript::describe(eng::ClassBuilder<GrenadeScript>& c) {
  c.op(ops::SetTarget, &GrenadeScript::SetTarget);
  c.op("Release", &GrenadeScript::Release);
  c.op("Fuse", &GrenadeScript::Fuse);
  c.op("AllowWarning", &GrenadeScript::AllowWarning);
  c.op("Explode", &GrenadeScript::Explode);
}

void GrenadeScript::awake() {
  if (!rigidBody) rigidBody = getComponent<eng::Rigidbody>();
  // Held in the hand until it is thrown.
  if (eng::Rigidbody* rb = rigidBody.get(); rb && !released_) rb->useGravity = false;
}

void GrenadeScript::onEnable() {
  // In the hand again, at rest, unlit and unwarned.
  released_ = false;
  exploded_ = false;
  launchPending_ = false;
  launchVelocity_ = eng::Vec3();
  hasTarget = false;
  warned = false;
  canBeWarnedYet = false;
  thrower.reset();
  if (eng::Rigidbody* rb = rigidBody.get()) {
    rb->useGravity = false;
    rb->setVelocity(eng::Vec3());
    rb->setAngularVelocity(eng::Vec3());
  }
}

float GrenadeScript::launchSpeed(float d, float h, float g) {
  if (!std::isfinite(d) || !std::isfinite(h) || d <= 0) return 0;
  if (!(g > 1e-3f) || !std::isfinite(g)) g = kDefaultGravity;
  // A 45° arc with horizontal (and vertical) speed v reaches x = d at t = d / v, when it has
  // fallen d − h below its straight line: 0.5 g t² = d − h.
  float drop = d - h;
  if (!(drop >= kMinDrop)) drop = std::max(d, kMinDrop);
  const float t = std::sqrt(drop / (0.5f * g));
  return 1.414f * d / t;
}

void GrenadeScript::SetTarget(eng::Vec3 aimPoint) {
  if (released_ || !finite(aimPoint)) return;
  target = aimPoint;
  hasTarget = true;
  eng::Transform& tr = transform();
  tr.setParent(nullptr, true);
  const eng::Vec3 from = tr.position();
  eng::Vec3 flat = aimPoint - from;
  const float h = flat.y;
  flat.y = 0;
  const float d = flat.magnitude();
  // Turn to the aim point, then pitch up 45°.
  if (d > 1e-4f) tr.lookAt(from + flat);
  tr.rotate(eng::Vec3(-45, 0, 0), eng::Space::Self);

  eng::Rigidbody* rb = rigidBody.get();
  if (rb) {
    rb->useGravity = true;
    const float g = -engine().ensureModule<eng::PhysicsWorld>().gravity.y;
    launchVelocity_ = tr.forward() * launchSpeed(d, h, g);
    launchPending_ = true;
  }
  lightFuse();
}

void GrenadeScript::Release() {
  if (released_) return;
  transform().setParent(nullptr, true);
  if (eng::Rigidbody* rb = rigidBody.get()) rb->useGravity = true;
  lightFuse();
}

void GrenadeScript::lightFuse() {
  released_ = true;
  if (!gameObject().activeInHierarchy()) return;
  startRoutine(Fuse());
  startRoutine(AllowWarning());
}

void GrenadeScript::fixedUpdate() {
  if (!launchPending_) return;
  // The push acts for exactly one physics step: force × step = the launch velocity × mass.
  launchPending_ = false;
  eng::Rigidbody* rb = rigidBody.get();
  const float step = engine().time().fixedDeltaTime;
  if (!rb || !(step > 0)) return;
  const float mass = rb->mass > 0 ? rb->mass : 1e-7f;
  rb->addForce(launchVelocity_ / step * mass, eng::ForceMode::Force);
}

eng::Routine GrenadeScript::Fuse() {
  co_await eng::wait(timeTilExplode);
  Explode();
}

eng::Routine GrenadeScript::AllowWarning() {
  co_await eng::wait(timeUntilWarningCanBeGiven);
  canBeWarnedYet = true;
}

void GrenadeScript::Explode() {
  if (exploded_) return;
  exploded_ = true;
  eng::Transform& tr = transform();
  GunScript* gun = thrower.get();
  if (eng::GameObject* tpl = explosion.get()) {
    eng::GameObject* blast = spawnCopy(gun ? gun->BlastPool() : nullptr, engine(), *tpl, tr.position(), tr.rotation(), 0);
    // It goes off at its start (or, reused, its next update): the thrower is named to what it hurts.
    if (ExplosionScript* x = blast ? blast->getComponent<ExplosionScript>() : nullptr)
      x->source = gun ? &gun->gameObject() : nullptr;
  } else eng::log::warning("No explosion object assigned to grenade!");
  PooledCopy::release(gameObject());
}

void GrenadeScript::onCollisionEnter(const eng::Collision&) {
  if (!canBeWarnedYet || warned || exploded_) return;
  warned = true;
  WarnTargets();
}

void GrenadeScript::WarnTargets() {
  ControllerScript* controller = ControllerScript::Current();
  if (!controller) return;
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  const eng::Vec3 at = transform().position();
  const float radiusSquared = warningRadius * warningRadius;
  // The radius itself, not its square: the agents run this far from the grenade.
  const float escape = warningRadius + runAwayBuffer;
  const std::vector<Target>& targets = controller->GetCurrentTargets();
  // By index, re-reading the size: a warned agent may change the registry.
  for (std::size_t i = 0; i < targets.size(); ++i) {
    eng::GameObject* o = targets[i].transform.get();
    eng::Ref<TargetScript> script = targets[i].targetScript;
    if (!o || !script) continue;
    const eng::Vec3 p = o->transform().position();
    if ((p - at).sqrMagnitude() > radiusSquared) continue;
    if (physics.linecast(at, p, layerMask)) continue;
    if (TargetScript* s = script.get()) s->WarnOfGrenade(&gameObject(), escape);
  }
}

}  // namespace Brisvane
