// What a shot looks like: the muzzle flash and light, smoke, tracers and ejected shells; the
// weapon's angles and its flashlight.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "weapons/object_pool.h"
#include "weapons/operation_names.h"
#include "weapons/player_weapons.h"
#include "weapons/shell_ejection.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"

namespace {
// Shows a fired shot and keeps the held weapon and its flashlight in place. takeShot calls
// MuzzFlash and ejectShell after a firearm shot; the first sets off flash, light and smoke and
// notes the times they were started or should last to. A shell is thrown at once or through the
// SpawnShell routine when it has to wait, and both ways set up a pooled object alike.
// anglesAndLightStep runs by time step instead, easing rotation and pose, placing the lights and
// switching them through toggleLight.
constexpr float kAngleSmoothing = 0.14f;
constexpr float kMuzzleLightIntensity = 8;
}  // namespace

void WeaponBehavior::MuzzFlash(const CarrierStance& s) {
  eng::Engine& e = engine();
  eng::Random& r = e.random();
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  lastShotTime_ = now();
  if (eng::GameObject* flash = muzzleFlash.get()) {
    if (eng::Renderer* rend = flash->getComponent<eng::Renderer>()) {
      muzzleAlpha_ = r.range(0.4f, 0.5f);
      // The underwater tint needs the inventory component; without it the flash stays white. The
      // alpha is kept in muzzleAlpha_ as well as in the material.
      eng::Color tint = s.holdingBreath && inv ? inv->waterMuzzleFlashColor : eng::Color::white();
      tint.a = muzzleAlpha_;
      rend->material().color = tint;
      rend->setEnabled(true);
    }
    eng::Transform& t = flash->transform();
    const eng::Vec3 a = t.localEulerAngles();
    // A random roll about the barrel axis keeps one flash picture from looking the same in rapid
    // fire.
    t.setLocalEulerAngles(eng::Vec3(a.x, a.y, r.range(0.0f, 360.0f)));
  }
  if (eng::Light* l = muzzleLight.get()) {
    // The light is lit in first person above water; in other cases the flash picture has to do.
    if (!s.thirdPerson && !s.holdingBreath) {
      l->intensity = kMuzzleLightIntensity;
      l->setEnabled(true);
    }
  }
  if (eng::ParticleSystem* smoke = muzzleSmokeParticles.get())
    smoke->emit(eng::roundToIntHalfEven(smoke->emission.rateOverTime));
  // The count already includes this shot, so barrelSmokeShots 5 starts the smoke with the fifth.
  // Further shots push its end time back rather than restarting it.
  if (bulletsJustFired >= barrelSmokeShots)
    if (eng::ParticleSystem* smoke = barrelSmokeParticles.get()) {
      if (!smoke->isEmitting()) smoke->play();
      barrelSmokeUntil_ = now() + barrelSmokeTime;
    }
}

void WeaponBehavior::EmitTracers(eng::Vec3 from, eng::Vec3 dir) {
  if (WeaponEffects* fx = WeaponEffectsComponent.get()) fx->BulletTracers(dir, from, tracerDist, tracerDistSwim, true);
}

void WeaponBehavior::ejectShell(const CarrierStance& s) {
  // In first person with no ejection delay the shell leaves with the shot; otherwise it waits.
  if (s.thirdPerson || shellEjectDelay > 0) {
    startRoutine(ops::SpawnShell);
    return;
  }
  // The zoomed ejection point is used when aiming without the dead zone and when one is assigned;
  // otherwise the hip point serves.
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  eng::GameObject* point = (s.zoomed && !s.deadzoneZooming && shellEjectPositionZoom) ? shellEjectPositionZoom.get()
                                                                                        : shellEjectPosition.get();
  if (!pool || !point) return;
  eng::Transform& p = point->transform();
  eng::GameObject* shell = pool->SpawnPooledObj(shellRBPoolIndex, p.position(), p.rotation());
  if (!shell) return;
  // Under the point's parent the shell moves along with the view. The scale is set afterwards, so
  // shellScale holds relative to that new parent.
  if (eng::Transform* view = p.parent()) shell->transform().setParent(view, true);
  shell->transform().setLocalScale(shellScale);
  eng::Random& r = engine().random();
  // Scatters the throw so shells do not follow one path: side varies from 0.7 to 1.1 of its
  // setting, up from 0.6 to 1.1, forward from 0.4 to 0.6. A shellSide of 2 thus gives 1.4 to 2.2.
  const eng::Vec3 local(shellSide * (0.7f + 0.4f * r.value()), shellUp * (0.6f + 0.5f * r.value()),
                        shellForward * (0.4f + 0.2f * r.value()));
  const eng::Vec3 dir = transform().transformDirection(local);
  // The shell gets its owner, its pool index and the aim state before InitializeShell is called.
  if (ShellEjection* e = shell->getComponent<ShellEjection>()) {
    e->WeaponBehaviorComponent = this;
    e->RBPoolIndex = shellRBPoolIndex;
    e->dzAiming = s.dzAiming;
    e->InitializeShell();
  }
  if (eng::Rigidbody* body = shell->getComponent<eng::Rigidbody>()) body->addForce(dir * shellForce, eng::ForceMode::Impulse);
}

eng::Routine WeaponBehavior::SpawnShell() {
  // In third person the shell waits for muzzActive. A reload ends the wait too, so the routine
  // does not hang when the flash does not come.
  if (stance_.thirdPerson) co_await eng::waitUntil([this] { return muzzActive || reloading(); });
  if (shellEjectDelay > 0) co_await eng::wait(shellEjectDelay);
  // Read again because the view or the zoom may have changed during the waits, and the ejection
  // point, scale and force depend on them.
  if (carrier) carrier->readStance(stance_);
  const CarrierStance& s = stance_;
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  eng::GameObject* point = s.thirdPerson ? shellEjectPositionTP.get()
                                         : ((s.zoomed && !s.deadzoneZooming && shellEjectPositionZoom)
                                                ? shellEjectPositionZoom.get()
                                                : shellEjectPosition.get());
  if (!pool || !point) co_return;
  eng::Transform& p = point->transform();
  eng::GameObject* shell = pool->SpawnPooledObj(shellRBPoolIndex, p.position(), p.rotation());
  if (!shell) co_return;
  if (eng::Transform* view = p.parent()) shell->transform().setParent(view, true);
  eng::Vec3 scale = shellScale;
  // Seen from outside, small shells are enlarged and big ones reduced: an x scale of 2 becomes 3,
  // while 4 becomes 2.6.
  if (s.thirdPerson) scale = shellScale * (shellScale.x <= 3 ? 1.5f : 0.65f);
  shell->transform().setLocalScale(scale);
  eng::Random& r = engine().random();
  const eng::Vec3 local(shellSide * (0.7f + 0.4f * r.value()), shellUp * (0.6f + 0.5f * r.value()),
                        shellForward * (0.4f + 0.2f * r.value()));
  // In third person the throw follows the ejection point's own axes, in first person those of the
  // weapon.
  const eng::Vec3 dir = (s.thirdPerson ? p : transform()).transformDirection(local);
  if (ShellEjection* e = shell->getComponent<ShellEjection>()) {
    e->WeaponBehaviorComponent = this;
    e->RBPoolIndex = shellRBPoolIndex;
    e->dzAiming = s.dzAiming;
    e->InitializeShell();
  }
  const float push = shellForce * (s.thirdPerson && shellScale.x < 3 ? 1.5f : 1.0f);
  if (eng::Rigidbody* body = shell->getComponent<eng::Rigidbody>()) body->addForce(dir * push, eng::ForceMode::Impulse);
}

// Switches the cone and both lights but leaves lightOn alone, so a caller that wants the state
// remembered has to set it, as anglesAndLightStep does.
void WeaponBehavior::toggleLight(bool on) {
  if (eng::GameObject* cone = lightConeMesh.get()) cone->setActive(on);
  if (eng::Light* l = spot.get()) l->setEnabled(on);
  if (eng::Light* l = point.get()) l->setEnabled(on);
}

void WeaponBehavior::anglesAndLightStep(const CarrierControls& in, const CarrierStance& s, float dt) {
  // The weapon's angles ease to their target, and the slot back to its hip pose after a switch
  // dropped it (the aim view's placement, once it runs, takes over the pose).
  eng::Transform& t = transform();
  // Each axis has its own velocity, which must survive between steps for the easing to stay
  // smooth. The angle form takes the short way round, so 350 to 10 turns by 20 degrees.
  gunAngles.x = eng::smoothDampAngle(gunAngles.x, gunAnglesTarget.x, gunAngleVel.x, kAngleSmoothing, eng::kInfinity, dt);
  gunAngles.y = eng::smoothDampAngle(gunAngles.y, gunAnglesTarget.y, gunAngleVel.y, kAngleSmoothing, eng::kInfinity, dt);
  gunAngles.z = eng::smoothDampAngle(gunAngles.z, gunAnglesTarget.z, gunAngleVel.z, kAngleSmoothing, eng::kInfinity, dt);
  const eng::Quat turn = eng::Quat::euler(gunAngles);
  // Written only on a real change, so a weapon at rest does not touch its transform.
  if (!(t.localRotation() == turn)) t.setLocalRotation(turn);
  const eng::Vec3 pose(unzoomXPosition, unzoomYPosition, unzoomZPosition);
  if (t.localPosition() != pose)
    t.setLocalPosition(eng::smoothDamp(t.localPosition(), pose, poseVelocity_, kAngleSmoothing, eng::kInfinity, dt));

  // Without a light neither the placement nor the switch below applies, so the flashlight control
  // does nothing here.
  if (!useLight) return;
  WeaponCarrier* c = carrier.get();
  if (eng::Transform* cam = c ? c->viewTransform() : nullptr) {
    eng::Quat rot = lightBase ? lightBase->transform().rotation() : cam->rotation();
    // Half a turn about the light's own up axis, for a lightBase that faces backwards.
    if (flipLightFacing) rot = rot * eng::angleAxis(180, eng::Vec3::up());
    eng::Vec3 at = cam->position();
    // In third person without aiming the light sits behind and above the player's right side, not
    // at the distant camera. Rotation still comes from lightBase or the camera.
    if (s.thirdPerson && !s.zoomed && playerObj) {
      const eng::Transform& body = playerObj->transform();
      at = body.position() - body.forward() * 1.2f + body.up() * 0.5f + body.right() * 0.5f;
    }
    for (eng::Light* l : {spot.get(), point.get()})
      if (l) l->transform().setPositionAndRotation(at, rot);
  }
  // With useZoomSwitch the zoom control works the light as well. The dry-fire sound doubles as the
  // click of the switch.
  if (in.flashlightPress || (in.zoomPress && useZoomSwitch)) {
    lightOn = !lightOn;
    if (eng::AudioSource* fx = firefx.get(); fx && noammoSnd && fx->isActiveAndEnabled()) fx->playOneShot(noammoSnd, 1);
    toggleLight(lightOn);
  }
}
