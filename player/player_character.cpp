/*
 * Drives the player's animated model and a second, headless and armless body copy from the walker,
 * camera, input and weapon state. start finds the links and bones, makes the copy and hangs the
 * weapon models on the hands and chest. update does nothing until the required links exist, then
 * places the model, sets animator parameters and works out aim and arm poses, passing results on
 * through members such as proneTransition, moveState and fireTime. lateUpdate then bends head,
 * spine and chest by the angles update left behind.
 */
#include "player/player_character.h"

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/smooth_delta_time.h"
#include "player/smooth_mouse_look.h"
#include "player/third_person_weapons.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

// The parameter names are hashed at compile time, so setting a dozen or so values on two animators
// each frame needs no string work.
constexpr int kStrafeAmt = eng::Animator::stringToHash("StrafeAmt");
constexpr int kMoveX = eng::Animator::stringToHash("MoveX");
constexpr int kMoveY = eng::Animator::stringToHash("MoveY");
constexpr int kMoveDir = eng::Animator::stringToHash("MoveDir");
constexpr int kProneTransition = eng::Animator::stringToHash("ProneTransition");
constexpr int kMoveState = eng::Animator::stringToHash("MoveState");
constexpr int kSwimBlend = eng::Animator::stringToHash("SwimBlend");
constexpr int kForwardSpeed = eng::Animator::stringToHash("ForwardSpeed");
constexpr int kShotgunAnim = eng::Animator::stringToHash("ShotgunAnim");
constexpr int kOffhandMeleeBash = eng::Animator::stringToHash("OffhandMeleeBash");
constexpr int kArmsState = eng::Animator::stringToHash("ArmsState");
constexpr int kWeaponType = eng::Animator::stringToHash("WeaponType");
constexpr int kReload = eng::Animator::stringToHash("Reload");
constexpr int kIdle = eng::Animator::stringToHash("Idle");
constexpr int kPull = eng::Animator::stringToHash("Pull");
constexpr int kFire = eng::Animator::stringToHash("Fire");

// Serves two purposes: a bone scale small enough to make a limb vanish without being zero, and a
// smoothing time short enough to make smoothDamp land on its target almost at once.
constexpr float kTinyScale = 0.0001f;

void setShown(const eng::ObjectRef& o, bool shown) {
  if (eng::GameObject* g = o.get())
    if (g->activeSelf() != shown) g->setActive(shown);
}

// Null means no animator or no such bone, and callers treat both alike by skipping the step.
eng::GameObject* bone(eng::Animator* a, const char* name) {
  if (!a) return nullptr;
  eng::Transform* t = a->boneTransform(name);
  return t ? &t->gameObject() : nullptr;
}

// Puts a model into a bone with the given local angles; skipped without one.
void attach(const eng::ObjectRef& model, eng::GameObject* to, eng::Vec3 angles) {
  eng::GameObject* m = model.get();
  if (!m || !to) return;
  // The world pose is not kept on reparenting; position, scale and angles are then all set, so the
  // result does not depend on where the model stood before.
  m->transform().setParent(&to->transform(), false);
  m->transform().setLocalPosition(eng::Vec3());
  m->transform().setLocalScale(eng::Vec3::one());
  m->transform().setLocalEulerAngles(angles);
}

}  // namespace

void PlayerCharacter::describe(eng::ClassBuilder<PlayerCharacter>& c) {
  c.order(kExecutionOrder);
  c.op("SelectCurrentWeapon", &PlayerCharacter::SelectCurrentWeapon);
}

// Fills only links that are still empty, so references set beforehand win. The order matters: the
// player yields his object, the camera and the weapon object, and these in turn yield the
// components looked up after them. update calls this again each frame until linked_ becomes true.
void PlayerCharacter::resolveLinks() {
  if (!myTransform) myTransform = &gameObject();
  if (!FPSPlayerComponent) FPSPlayerComponent = gameObject().getComponentInParent<FPSPlayer>();
  FPSPlayer* player = FPSPlayerComponent.get();
  if (player) {
    if (!playerObj) playerObj = &player->gameObject();
    if (!playerTransform) playerTransform = playerObj;
    if (!CameraControlComponent) CameraControlComponent = player->CameraControlComponent;
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = player->PlayerWeaponsComponent;
    if (!weaponObj) weaponObj = player->weaponObj;
  }
  if (eng::GameObject* p = playerObj.get()) {
    if (!InputComponent) InputComponent = p->getComponent<InputControl>();
    if (!walkerComponent) walkerComponent = p->getComponent<FPSRigidBodyWalker>();
    if (!IronsightsComponent) IronsightsComponent = p->getComponent<Ironsights>();
  }
  if (CameraControl* cc = CameraControlComponent.get()) {
    if (!mainCamTransform) mainCamTransform = &cc->gameObject();
    if (!SmoothMouseLookComponent)
      if (eng::Transform* look = cc->transform().parent()) SmoothMouseLookComponent = look->gameObject().getComponent<SmoothMouseLook>();
  }
  if (eng::GameObject* w = weaponObj.get()) {
    if (!GunSwayComponent) GunSwayComponent = w->getComponent<GunSway>();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
  }
  // The helpers called from update dereference these links without a test, so anything they use
  // unchecked must be listed here. Ironsights is left out because each use tests it for null.
  linked_ = anim && FPSPlayerComponent && CameraControlComponent && walkerComponent && InputComponent &&
            SmoothMouseLookComponent && PlayerWeaponsComponent;
}

// Sets up everything that is done once. The animator has to be found before resolveLinks, which
// counts it towards linked_, and the bones before wireWeaponModels, which hangs models on the
// chest and left hand.
void PlayerCharacter::start() {
  eng::GameObject& self = gameObject();
  if (!anim) anim = self.getComponentInChildren<eng::Animator>(true);
  if (!weaponModels) weaponModels = self.getComponentInChildren<ThirdPersonWeapons>(true);
  resolveLinks();
  if (CameraControl* cc = CameraControlComponent.get()) {
    cc->PlayerCharacterComponent = this;
    cc->PlayerCharacterObj = &self;
  }
  if (FPSRigidBodyWalker* w = walkerComponent.get()) {
    w->PlayerCharacterComponent = this;
    w->PlayerCharacterObj = &self;
  }
  eng::Animator* a = anim.get();
  headBone = bone(a, kHeadBone);
  // A model without a head bone is treated as having no usable skeleton: chest and spine are
  // cleared as well, and lateUpdate then leaves all three alone.
  if (!headBone) {
    eng::log::error(
        "<color=red>Player model avatar error:</color> Please check your player character setup and animator avatar "
        "reference.");
    chestBone = nullptr;
    spineBone = nullptr;
  } else {
    chestBone = bone(a, kChestBone);
    spineBone = bone(a, kSpineBone);
  }
  // placeModel sets the position and rotation each frame, so motion baked into the clips must not
  // move the object as well.
  if (a) a->applyRootMotion = false;
  // The rest rotations are taken once. lateUpdate multiplies its offsets onto them rather than
  // onto the current rotation, so the bends cannot add up from frame to frame.
  if (eng::GameObject* b = headBone.get()) headRest_ = b->transform().localRotation();
  if (eng::GameObject* b = spineBone.get()) spineRest_ = b->transform().localRotation();
  if (eng::GameObject* b = chestBone.get()) chestRest_ = b->transform().localRotation();

  std::vector<eng::Renderer*> renderers;
  self.getComponentsInChildren(renderers, true);
  AllSkinnedMeshes.clear();
  AllMeshRenderers.clear();
  for (eng::Renderer* r : renderers) {
    if (dynamic_cast<eng::SkinnedMeshRenderer*>(r))
      AllSkinnedMeshes.emplace_back(r);
    else
      AllMeshRenderers.emplace_back(r);
  }

  buildBodyCopy();
  // The holder of the weapon models goes into the right hand.
  if (ThirdPersonWeapons* tw = weaponModels.get())
    attach(eng::ObjectRef(&tw->gameObject()), bone(a, kRightHandBone), weaponModelParentAngles);
  wireWeaponModels();
  rotateHead = true;
}

// Makes the body seen when looking down in first person. The copy becomes a sibling of the model,
// not a child, so it inherits none of its scale; placeModel hands it the model's position,
// rotation and scale instead.
void PlayerCharacter::buildBodyCopy() {
  eng::GameObject& self = gameObject();
  eng::Transform* parent = self.transform().parent();
  eng::GameObject* copy = engine().instantiate(self, self.transform().position(), self.transform().rotation(), parent);
  if (!copy) return;
  copy->setName(self.name() + " FP Body");
  // Off the copy before its start runs, or it would copy itself again.
  if (auto* pc = copy->getComponent<PlayerCharacter>()) engine().destroyNow(pc);
  // When the weapons component sits on the copy's root only the component may go, since destroying
  // its object would take the whole body with it. Otherwise the holder is removed together with
  // its models.
  if (auto* tw = copy->getComponentInChildren<ThirdPersonWeapons>(true)) {
    if (&tw->gameObject() == copy)
      engine().destroyNow(tw);
    else
      engine().destroyNow(&tw->gameObject());
  }
  fpBodyObj = copy;
  fpBodyTransform = copy;
  eng::Animator* copyAnim = copy->getComponentInChildren<eng::Animator>(true);
  fpBodyAnim = copyAnim;
  if (copyAnim) {
    if (fpBodyController) copyAnim->controller = fpBodyController;
    copyAnim->applyRootMotion = false;
    if (!copyAnim->boneTransform(kHeadBone))
      eng::log::error(
          "<color=red>Player model avatar error:</color> Please check your player character setup and animator "
          "avatar reference.");
    // Shrinking the upper bones is enough, because their scale passes down to forearms, hands and
    // whatever else hangs below them.
    for (const char* name : {kHeadBone, kLeftUpperArmBone, kRightUpperArmBone})
      if (eng::Transform* b = copyAnim->boneTransform(name)) b->setLocalScale(eng::Vec3(kTinyScale, kTinyScale, kTinyScale));
  }
  // The copy's figure shows the legs and trunk only, like its shrunk bones.
  std::vector<eng::Figure*> figures;
  copy->getComponentsInChildren(figures, true);
  for (eng::Figure* f : figures) f->headAndArms = false;
  std::vector<eng::Renderer*> renderers;
  copy->getComponentsInChildren(renderers, true);
  for (eng::Renderer* r : renderers) {
    // The main model still casts the shadow in first person (see applyViewMode), so a casting copy
    // would add a second one.
    r->shadowCasting = eng::ShadowCasting::Off;
    if (!fpBodySkinnedMesh)
      if (auto* s = dynamic_cast<eng::SkinnedMeshRenderer*>(r)) fpBodySkinnedMesh = s;
  }
  // The replacement needs a material and an index within the mesh's list; a negative index means
  // nothing is replaced.
  if (eng::SkinnedMeshRenderer* s = fpBodySkinnedMesh.get())
    if (alternateBodyMaterial && materialToReplace >= 0 && std::size_t(materialToReplace) < s->materials.size())
      s->setSharedMaterial(alternateBodyMaterial, std::size_t(materialToReplace));
}

// Pairs each entry of the model list with the inventory slot of the same index and hands the
// weapon its muzzle, shell and animator references. All models end up hidden, and
// SelectCurrentWeapon shows the right one later. Both lists must therefore keep the same order.
void PlayerCharacter::wireWeaponModels() {
  ThirdPersonWeapons* tw = weaponModels.get();
  PlayerWeapons* inv = PlayerWeaponsComponent.get();
  if (!tw || !inv) return;
  eng::Animator* a = anim.get();
  eng::GameObject* leftHand = bone(a, kLeftHandBone);
  eng::GameObject* chest = chestBone.get();
  // The list may be longer than the inventory: entries without a slot are only hidden.
  for (std::size_t i = 0; i < tw->thirdPersonWeaponModels.size(); ++i) {
    MultiDimensionalWeapons& m = tw->thirdPersonWeaponModels[i];
    WeaponBehavior* w = nullptr;
    if (i < inv->weaponOrder.size())
      if (eng::GameObject* slot = inv->weaponOrder[i].get()) w = slot->getComponent<WeaponBehavior>();
    if (w) w->PlayerModelAnim = a;
    if (eng::GameObject* obj = m.weaponObject.get()) {
      if (w) {
        w->thirdPersonSmokePos = m.muzzleSmokePos;
        w->TPmuzzleRenderer = m.muzzleFlashRenderer;
        w->shellEjectPositionTP = m.shellEjectPos;
        eng::Animator* wa = obj->getComponentInChildren<eng::Animator>(true);
        if (w->tpUseShotgunAnims) w->tpShotgunAnim = wa;
        // Which animator a weapon gets depends on its type: type 3 takes the one on the main
        // model, which reloadTriggers uses, while type 6 takes the one on the second model below.
        if (w->tpWeaponAnimType == 3) w->tpPistolAnim = wa;
      }
      setShown(m.weaponObject, false);
    }
    if (eng::GameObject* obj2 = m.weaponObject2.get()) {
      if (w && w->tpWeaponAnimType == 6) w->tpBowAnim = obj2->getComponentInChildren<eng::Animator>(true);
      setShown(m.weaponObject2, false);
      attach(m.weaponObject2, leftHand, eng::Vec3());
    }
    if (m.weaponObjectBack) {
      setShown(m.weaponObjectBack, false);
      attach(m.weaponObjectBack, chest, eng::Vec3());
    }
    // The flash shows only while the weapon fires.
    if (eng::Renderer* flash = m.muzzleFlashRenderer.get()) flash->setEnabled(false);
  }
}

// Shows the models of the current weapon and hides the others, but only when the number differs
// from lastWeapon. That member changes only when the number has an entry in the list. arms sets it
// to -1 to force the models to be shown again after a throw.
void PlayerCharacter::SelectCurrentWeapon() {
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  ThirdPersonWeapons* tw = weaponModels.get();
  if (!w || !tw) return;
  const int current = w->weaponNumber;
  if (current == lastWeapon) return;
  const bool throwing = PlayerWeaponsComponent && PlayerWeaponsComponent->offhandThrowActive;
  for (std::size_t i = 0; i < tw->thirdPersonWeaponModels.size(); ++i) {
    MultiDimensionalWeapons& m = tw->thirdPersonWeaponModels[i];
    if (int(i) == current) {
      // Type 6 has its visible model in weaponObject2, attached to the left hand, so the main
      // object stays hidden for it.
      setShown(m.weaponObject, w->tpWeaponAnimType != 6);
      setShown(m.weaponObject2, true);
      setShown(m.weaponObjectBack, true);
      setBothInt(kWeaponType, w->tpWeaponAnimType);
      lastWeapon = current;
    } else {
      setShown(m.weaponObject, false);
      // During an offhand throw the second and back models of the other weapons are left as they
      // are, so the weapon held before does not lose them for the length of the throw.
      if (!throwing) {
        setShown(m.weaponObject2, false);
        setShown(m.weaponObjectBack, false);
      }
    }
  }
}

void PlayerCharacter::hideAllWeaponModels() {
  ThirdPersonWeapons* tw = weaponModels.get();
  if (!tw) return;
  for (MultiDimensionalWeapons& m : tw->thirdPersonWeaponModels) {
    setShown(m.weaponObject, false);
    setShown(m.weaponObject2, false);
    setShown(m.weaponObjectBack, false);
  }
}

// The model and the body copy must receive the same values, or the legs seen in first person would
// drift from the shadow the model casts. A missing animator is skipped.
void PlayerCharacter::setBothInt(int hash, int v) {
  if (eng::Animator* a = anim.get()) a->setInteger(hash, v);
  if (eng::Animator* b = fpBodyAnim.get()) b->setInteger(hash, v);
}

void PlayerCharacter::setBothFloat(int hash, float v, float damp, float dt) {
  if (eng::Animator* a = anim.get()) a->setFloat(hash, v, damp, dt);
  if (eng::Animator* b = fpBodyAnim.get()) b->setFloat(hash, v, damp, dt);
}

// True while zoomed or for fireUpTime seconds after the last shot. With fireUpTime at 1 and a shot
// at 10 s, it holds until 11 s. Other methods set fireTime to -16 to end that window early.
bool PlayerCharacter::aimedOrAttacking(float now) const {
  const FPSPlayer* p = FPSPlayerComponent.get();
  return (p && p->zoomed) || now < fireTime + fireUpTime;
}

void PlayerCharacter::update() {
  if (!linked_) resolveLinks();
  if (!linked_) return;
  eng::Engine& e = engine();
  const float dt = e.time().deltaTime;
  // Nothing advances while the game is paused. Written as negated comparisons, the tests also stop
  // on a value that is not a number.
  if (!(e.timeScale() > 0) || !(dt > 0)) return;
  eng::Animator* a = anim.get();
  // Both animators have to be ready, as the steps below set parameters on the pair.
  if (!a || !a->isInitialized()) return;
  if (eng::Animator* b = fpBodyAnim.get())
    if (!b->isInitialized()) return;
  const float now = float(e.time().time);
  const float smoothDt = smoothDeltaTime(e);
  // Read anew each frame because the player may have changed weapons. It can be null, which the
  // helpers treat as unarmed or type 0.
  WeaponBehaviorComponent = FPSPlayerComponent->WeaponBehaviorComponent;
  CameraControlComponent->constantLooking = !CameraControlComponent->thirdPersonActive;

  // The order carries data. placeModel uses the body angles aimAndFire left on the previous frame,
  // aimAndFire needs moveState and proneTransition from setLocomotion, and arms needs the fireTime
  // that aimAndFire has just stamped.
  placeModel(dt, smoothDt, now);
  applyViewMode();
  setLocomotion(dt, smoothDt, now);
  aimAndFire(dt, now);
  reloadTriggers(now);
  arms(dt, smoothDt, now);
}

// Puts the model at the player's position with offsets for posture and view, then lines the body
// copy up with it. In first person with a visible body the offsets ease towards values chosen by
// posture; otherwise the model only trails the player's position and yaw.
void PlayerCharacter::placeModel(float dt, float smoothDt, float now) {
  const FPSRigidBodyWalker& w = *walkerComponent.get();
  const CameraControl& cam = *CameraControlComponent.get();
  eng::Transform& player = playerObj->transform();
  eng::Transform& model = gameObject().transform();
  const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
  const bool unarmed = !weapon || weapon->unarmed;
  const float playerYaw = player.eulerAngles().y;
  // Only the yaw is used, so the forward and sideways offsets stay level if the player object
  // tilts.
  const eng::Quat yawRot = eng::Quat::euler(0, playerYaw, 0);
  const eng::Vec3 fwd = yawRot * eng::Vec3::forward();
  const eng::Vec3 right = yawRot * eng::Vec3::right();
  const eng::Vec3 base = player.position();
  eng::GameObject* copy = fpBodyObj.get();
  bool copyDrawn = false;

  if (!cam.thirdPersonActive && displayVisibleBody) {
    float yaw = 0, forward = modelForward, pitch = modelPitch, drop = modelUpFP, scale = modelStandScale, side = 0;
    // This is the fraction of the remaining gap closed per frame. At a frame time of 0.016 s,
    // standing closes 1.6 %, sprinting 11.2 % and lying or swimming 16 %.
    float forwardRate = smoothDt;
    const bool sideways = std::fabs(w.inputX) > 0.1f;
    if (w.crouched) {
      yaw = (unarmed && w.moving && sideways) ? yawAngUnarmedCrouchStrafe : 0;
      forward = modelForwardCrouch;
      pitch = modelPitchCrouch;
      drop = unarmed ? modelUpCrouchUnarmed : modelUpCrouch;
      scale = modelCrouchScale;
    } else if (w.prone || w.swimming) {
      forward = modelForwardDown;
      forwardRate = 10 * dt;
    } else if (w.sprintActive) {
      side = w.inputX > 0.1f ? sprintStrafeRight : (w.inputX < -0.1f ? -sprintStrafeRight : 0);
      forward = modelForwardSprint;
      pitch = modelPitchRun;
      drop = modelUpRun;
      forwardRate = 7 * smoothDt;
    } else if (w.moving) {
      yaw = forwardYawAng;
    } else {
      yaw = unarmed ? idleYawAngUnarmed : idleYawAng;
      const SmoothMouseLook& look = *SmoothMouseLookComponent.get();
      if (look.horizontalDelta < -0.5f) yaw += 40;
      if (look.horizontalDelta > 0.5f) yaw -= 20;
    }
    const bool turning = yaw != rotAngleAmt && !w.moving && !w.crouched && !w.prone && !w.sprintActive;
    // A turn on the spot runs at 200 degrees a second and other changes at 100, so an extra 40
    // degrees from looking round is reached in 0.2 s.
    rotAngleAmt = eng::moveTowards(rotAngleAmt, yaw, (turning ? 200 : 100) * dt);
    modelForwardAmt = eng::lerp(modelForwardAmt, forward, forwardRate);
    modelPitchAmt = eng::moveTowards(modelPitchAmt, pitch, 32 * dt);
    modelUpAmt = eng::moveTowards(modelUpAmt, drop, 8 * dt);
    modelScaleAmt = eng::moveTowards(modelScaleAmt, scale, dt);
    // The sideways shift applies at once in a sprint and eases out afterwards.
    if (w.sprintActive)
      modelRightAmt = side;
    else
      modelRightAmt = eng::lerp(modelRightAmt, 0.0f, 7 * smoothDt);

    // The copy stays hidden on the frame of tpswitchTime unless he is sprinting. While it is
    // hidden the tiny smoothing time puts the model on its target, so the copy appears in place
    // rather than sliding in.
    copyDrawn = now - tpswitchTime > 0.001f || w.sprintActive;
    modelPosSmoothSpeed = copyDrawn ? cam.lerpSpeedAmt : kTinyScale;
    const eng::Vec3 target = base - eng::Vec3(0, modelUpAmt, 0);
    // The first call starts on the target; otherwise the model would glide in from the default
    // position.
    if (!modelPosSeeded_) modelPos_ = target;
    modelPos_ = eng::smoothDamp(modelPos_, target, modelPosVel_, modelPosSmoothSpeed, INFINITY, dt);
    modelPosSeeded_ = true;
    model.setLocalScale(eng::Vec3(modelScaleAmt, modelScaleAmt, modelScaleAmt));
    // The offsets are added after the smoothing, so they follow a turn without lag and never feed
    // back into modelPos_.
    model.setPositionAndRotation(modelPos_ + fwd * modelForwardAmt + right * modelRightAmt,
                                 eng::Quat::euler(modelPitchAmt, playerYaw + rotAngleAmt + swimFireAngAmt + bodyAngAmt, 0));
  } else {
    // Kept equal to the scale in use, so the first-person easing starts from what is on screen
    // when the view changes.
    modelScaleAmt = tpMeshScale;
    model.setLocalScale(eng::Vec3(tpMeshScale, tpMeshScale, tpMeshScale));
    const eng::Vec3 target = base - eng::Vec3(0, modelUp, 0);
    if (!modelPosSeeded_) modelPos_ = target;
    modelPos_ = eng::smoothDamp(modelPos_, target, modelPosVel_, cam.lerpSpeedAmt, INFINITY, dt);
    modelPosSeeded_ = true;
    // Here the rotation trails the player's yaw instead of matching it. setLocomotion measures
    // that lag to decide when the feet should step round.
    const eng::Quat want = eng::Quat::euler(0, playerYaw + swimFireAngAmt + bodyAngAmt, 0);
    model.setPositionAndRotation(modelPos_, eng::slerp(model.rotation(), want, slerpSpeed * dt));
  }
  if (copy) {
    if (copy->activeSelf() != copyDrawn) copy->setActive(copyDrawn);
    eng::Transform& ct = copy->transform();
    ct.setPositionAndRotation(model.position(), model.rotation());
    ct.setLocalScale(model.localScale());
  }
}

// Switches the model's renderers when the view changes; other frames return early. viewModeKnown_
// lets the first call through whatever the starting view is. In first person the model stays as a
// shadow only, or is turned off when no body is to be shown.
void PlayerCharacter::applyViewMode() {
  const bool third = CameraControlComponent->thirdPersonActive;
  if (viewModeKnown_ && third == lastThirdPerson_) return;
  viewModeKnown_ = true;
  lastThirdPerson_ = third;
  // The muzzle flash is the weapon's to show; it is never one of the body's renderers here.
  auto isFlash = [&](const eng::Renderer* r) {
    if (const ThirdPersonWeapons* tw = weaponModels.get())
      for (const MultiDimensionalWeapons& m : tw->thirdPersonWeaponModels)
        if (m.muzzleFlashRenderer.get() == r) return true;
    return false;
  };
  for (auto* list : {&AllSkinnedMeshes, &AllMeshRenderers})
    for (eng::Ref<eng::Renderer>& ref : *list) {
      eng::Renderer* r = ref.get();
      if (!r || isFlash(r)) continue;
      if (third) {
        r->setEnabled(true);
        r->shadowCasting = eng::ShadowCasting::On;
      } else {
        r->shadowCasting = eng::ShadowCasting::ShadowsOnly;
        if (!displayVisibleBody) r->setEnabled(false);
      }
    }
}

// Turns the walker's inputs and posture into animator parameters, mostly for both figures.
// proneTransition is settled before moveState because a running transition holds the state back.
void PlayerCharacter::setLocomotion(float dt, float smoothDt, float now) {
  const FPSRigidBodyWalker& w = *walkerComponent.get();
  const CameraControl& cam = *CameraControlComponent.get();
  const SmoothMouseLook& look = *SmoothMouseLookComponent.get();
  const InputControl& input = *InputComponent.get();
  const FPSPlayer& player = *FPSPlayerComponent.get();
  const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
  const bool unarmed = !weapon || weapon->unarmed;
  const bool third = cam.thirdPersonActive;
  const float dz = input.deadzone;
  eng::Animator* a = anim.get();

  moveInputs = eng::Vec2(w.inputX, w.inputY);
  // The smoothed pair feeds only the forward speed below; directions and blends use the raw
  // inputs.
  moveSmoothed.x = eng::lerp(moveSmoothed.x, moveInputs.x, inputSmoothingSpeed * dt);
  moveSmoothed.y = eng::lerp(moveSmoothed.y, moveInputs.y, inputSmoothingSpeed * dt);
  const bool anyInput = std::fabs(w.inputX) > dz || std::fabs(w.inputY) > dz;
  if (anyInput) moveTime = now;

  // Facing: how far the body lags the view, for turning in place.
  if (w.swimming || now - cam.tpPressTime < 0.15f) {
    facingAngleDelta = 0;
  } else if (!third) {
    facingAngleDelta = eng::lerp(facingAngleDelta, look.horizontalDelta, 10 * smoothDt);
  } else {
    // In third person the lag is a real angle between the model and where it should face. In first
    // person the model follows the yaw directly, so the smoothed look movement stands in for it.
    const float modelYaw = gameObject().transform().eulerAngles().y;
    const float targetYaw = playerObj->transform().eulerAngles().y + swimFireAngAmt + bodyAngAmt;
    facingAngleDelta = eng::deltaAngle(modelYaw, targetYaw);
  }
  // Turning while aimed or firing for more than 0.6 s forces a value of 16.5, just above both
  // limits below, so with no input the stepping animation plays even though the measured lag is
  // small.
  if (std::fabs(look.horizontalDelta) > 0.5f && aimedOrAttacking(now)) {
    turnTimer += dt;
    if (turnTimer > 0.6f) facingAngleDelta = 16.5f;
  } else {
    turnTimer = 0;
  }
  // The limits differ because the values do: degrees of lag in third person, look movement in
  // first person.
  const float turnLimit = third ? 16 : 0.4f;
  const bool turningInPlace = !anyInput && std::fabs(facingAngleDelta) > turnLimit;

  if (turningInPlace)
    setBothFloat(kStrafeAmt, 1, 0.6f, dt);
  else
    setBothFloat(kStrafeAmt, std::fabs(w.inputY) <= 0.5f ? std::fabs(w.inputX) : 0, 0.4f, dt);
  setBothFloat(kMoveX, w.inputX, 0.3f, dt);
  setBothFloat(kMoveY, w.inputY, 0.4f, dt);

  // The first match wins and forward or back beats sideways, so forward-right input gives 1. Once
  // input ends, 0 is held for 0.35 s so that stopping does not run straight into a turning step.
  // After that, swimming up or down counts as moving, and then turning in place picks 3 or 2.
  if (w.inputY > dz)
    moveDir = 1;
  else if (w.inputY < -dz)
    moveDir = 4;
  else if (w.inputX > dz)
    moveDir = 3;
  else if (w.inputX < -dz)
    moveDir = 2;
  else if (now - moveTime < 0.35f)
    moveDir = 0;
  else if (w.swimming && (input.jumpHold || input.crouchHold))
    moveDir = 1;
  else if (facingAngleDelta > turnLimit)
    moveDir = 3;
  else if (facingAngleDelta < -turnLimit)
    moveDir = 2;
  else
    moveDir = 0;
  setBothInt(kMoveDir, moveDir);

  // Lying down and getting up, from the walker's posture changes.
  if (w.prone && !lastProne_) proneDownTime_ = now;
  // Whether he rises to a crouch is noted at the moment of rising, so a later change of posture
  // does not switch the animation halfway.
  if (!w.prone && lastProne_) {
    proneUpTime_ = now;
    proneUpToCrouch_ = w.crouched;
  }
  lastProne_ = w.prone;
  // 1 is lying down, 2 rising to stand and 3 rising to a crouch, each lasting
  // proneTransitionLength. While it is not 0, aimAndFire disables firing and arms does not take
  // the aiming pose. Leaving the ground cancels it.
  if (!w.grounded)
    proneTransition = 0;
  else if (now - proneDownTime_ < proneTransitionLength)
    proneTransition = 1;
  else if (now - proneUpTime_ < proneTransitionLength)
    proneTransition = proneUpToCrouch_ ? 3 : 2;
  else
    proneTransition = 0;
  setBothInt(kProneTransition, proneTransition);

  // Death overrides everything. Otherwise the state is chosen only outside a prone transition,
  // with being in the air tested before sprint, crouch, swim and prone. Swimming gives 5 when
  // aimed or attacking, except that type 6 needs its string pulled, and 4 otherwise.
  if (player.hitPoints <= 0) {
    moveState = 7;
  } else if (proneTransition == 0) {
    if (!w.grounded && !w.swimming && !w.climbing)
      moveState = 3;
    else if (w.sprintActive && anyInput)
      moveState = 1;
    else if (w.crouched)
      moveState = 2;
    else if (w.swimming)
      moveState = aimedOrAttacking(now) && !(weapon && weapon->tpWeaponAnimType == 6 && !weapon->pullAnimState) ? 5 : 4;
    else if (w.prone)
      moveState = 6;
    else
      moveState = 0;
  } else if (proneTransition != 1 && now - proneUpTime_ > 0.8f * proneTransitionLength && !w.crouched) {
    // Standing up releases the state early, in the last fifth of the transition: with a length of
    // 1 s, from 0.8 s on.
    moveState = 0;
  }
  setBothInt(kMoveState, moveState);

  swimBlend = eng::lerp(swimBlend, moveDir != 0 ? 1.0f : 0.0f, 2 * dt);
  setBothFloat(kSwimBlend, swimBlend, 0, dt);
  const float ax = std::fabs(moveSmoothed.x), ay = std::fabs(moveSmoothed.y);
  // Taking the larger axis keeps diagonals from running faster: inputs of 0.7 and 0.7 give 0.7,
  // not 0.99.
  forwardSpeedAmt = std::fmax(ax, ay);
  if (w.prone && moveSmoothed.y < 0) forwardSpeedAmt = -forwardSpeedAmt;
  if (unarmed && w.inputY <= -0.5f) forwardSpeedAmt = -forwardSpeedAmt;
  if (meleeMove) forwardSpeedAmt = w.inputY < 0 ? -0.4f : 0.5f;
  setBothFloat(kForwardSpeed, player.zoomed ? forwardSpeedAmt * 0.85f : forwardSpeedAmt, 0, dt);
  if (weapon) {
    a->setBool(kShotgunAnim, weapon->tpUseShotgunAnims);
    a->setBool(kOffhandMeleeBash, weapon->tpOffhandMeleeIsBash);
  }
  wasTurning_ = turningInPlace;
}

// Works out how far the body turns into its movement, tells the weapon whether it may flash and
// fire, and derives the angle the head has to make up. fireTime is updated last, so the attack
// pose tested at the top still rests on the previous frame's shot.
void PlayerCharacter::aimAndFire(float dt, float now) {
  const FPSRigidBodyWalker& w = *walkerComponent.get();
  const FPSPlayer& player = *FPSPlayerComponent.get();
  WeaponBehavior* weapon = WeaponBehaviorComponent.get();
  const PlayerWeapons& inv = *PlayerWeaponsComponent.get();
  const bool unarmed = !weapon || weapon->unarmed;
  const int type = weapon ? weapon->tpWeaponAnimType : 0;

  // Scales fireUpTime to the length of the attack. Types 1 and 2 take the time of the swing's
  // side, and an offhand melee attack replaces either, with a bash lasting a quarter of
  // offhandMeleeTime.
  float fireDelay = 1;
  if (type == 1 || type == 2) fireDelay = (weapon->swingSide && !w.prone) ? weapon->tpSwingTimeR : weapon->tpSwingTimeL;
  if (weapon && weapon->offhandMeleeAttack) fireDelay = weapon->tpOffhandMeleeIsBash ? offhandMeleeTime * 0.25f : offhandMeleeTime;
  const bool attackPose = now < fireTime + fireUpTime * fireDelay;
  const bool bowDrawn = weapon && type == 6 && weapon->pullAnimState;

  // The body turns toward the direction of movement.
  const eng::Vec2 in(w.inputX, w.inputY);
  const bool turns = in.y > 0.5f || in.y < -0.5f || (w.sprintActive && !attackPose) ||
                     (w.swimming && moveState != 5) || (unarmed && (w.crouched || w.moving));
  // Poses aimed along the view keep the body square to it, so movement does not turn it while one
  // of these holds.
  const bool blocked = inv.offhandThrowActive || bowDrawn || player.zoomed || (attackPose && !unarmed);
  if (turns && !blocked && (in.x != 0 || in.y != 0)) {
    // Moving back mirrors the input so the body never faces backwards. Forward-right (1, 1) gives
    // 45 degrees, back-right (1, -1) becomes (-1, 1) and gives -45, and a sideways sprint (1, 0)
    // gives 90.
    const eng::Vec2 d = in.y < -0.5f ? eng::Vec2(-in.x, -in.y) : in;
    bodyAng = std::atan2(d.x, d.y) * eng::kRad2Deg;
  } else {
    bodyAng = 0;
  }
  bodyAngAmt = eng::lerpAngle(bodyAngAmt, bodyAng, 5 * dt);
  const bool swimAim = w.swimming && aimedOrAttacking(now);
  // Swings into the swimming aim at 448 degrees a second and back at 64, so the return takes seven
  // times as long.
  swimFireAngAmt = eng::moveTowards(swimFireAngAmt, swimAim ? swimFireAng : 0, (swimAim ? 448 : 64) * dt);

  if (w.sprintActive) sprintTime = now;
  if (w.prone && w.moving) crawlTime = now;
  if (weapon) {
    const float modelYaw = gameObject().transform().eulerAngles().y;
    const float camYaw = CameraControlComponent->transform().eulerAngles().y;
    // The muzzle counts as lined up only when the arms have been raised for 0.14 s, the model
    // faces within 15 degrees of the camera, and sprinting or crawling has just ended. arms renews
    // weapDownTime on each frame with lowered arms.
    weapon->muzzActive = now - weapDownTime > 0.14f && std::fabs(eng::deltaAngle(modelYaw, camYaw)) < 15 &&
                         now - sprintTime > 0.07f && now - crawlTime > 0.06f;
    weapon->disableFiring = proneTransition != 0;
  }
  // The signed angle from the player's forward to the model's, positive when the model is turned
  // one way and negative the other. lateUpdate applies its negative to the head so that the face
  // stays near the view.
  boneAng1 = eng::signedAngle(playerObj->transform().forward(), gameObject().transform().forward(), eng::Vec3::up());
  aimOffsetAmt = (aimedOrAttacking(now) && type != 3) ? aimOffset : 0;
  boneSpeedAmt = boneSpeed;
  const float targ = boneAng1 + aimOffsetAmt - (swimAim ? 35 : 0);
  // The limit of 90 degrees either way keeps the neck from twisting past the shoulders.
  boneAng1Amt = eng::clamp(eng::lerpAngle(boneAng1Amt, targ, boneSpeedAmt * dt), -90, 90);
  // A shot renews the time on each frame it lasts. Lying down, getting up or crawling without
  // shooting ends the aimed pose at once.
  if (weapon && weapon->shooting && proneTransition == 0)
    fireTime = now;
  else if (proneTransition != 0 || (w.prone && w.moving && !(weapon && weapon->shooting)))
    fireTime = -16;
}

// Compares the reload flag with the last frame's, so the weapon's own animator gets one trigger at
// the start and one at the end. The start time and duration kept here decide how long arms holds
// the reload pose.
void PlayerCharacter::reloadTriggers(float now) {
  const bool reloading = IronsightsComponent && IronsightsComponent->reloading;
  WeaponBehavior* weapon = WeaponBehaviorComponent.get();
  if (reloading && !wasReloading_) {
    if (weapon)
      if (eng::Animator* p = weapon->tpPistolAnim.get()) p->setTrigger(kReload);
    reloadStartTime = now;
  } else if (!reloading && wasReloading_) {
    if (weapon)
      if (eng::Animator* p = weapon->tpPistolAnim.get()) p->setTrigger(kIdle);
  }
  wasReloading_ = reloading;
  // Only types 3 and 5 set a duration here; type 5 is split by whether the weapon has a shotgun
  // animator.
  if (weapon) {
    if (weapon->tpWeaponAnimType == 3)
      reloadDuration = reloadDurationPistol;
    else if (weapon->tpWeaponAnimType == 5)
      reloadDuration = weapon->tpShotgunAnim ? reloadDurationShotgun : reloadDurationRifle;
  }
}

// Picks one of four arm poses in order of priority: dead, reloading, aimed or attacking, and
// relaxed. Each sets targets for the spine and chest bends and eases the two torso layer weights,
// which go to the animator at the end. rotateHead tells lateUpdate whether the head should turn on
// its own.
void PlayerCharacter::arms(float dt, float smoothDt, float now) {
  const FPSRigidBodyWalker& w = *walkerComponent.get();
  const FPSPlayer& player = *FPSPlayerComponent.get();
  const CameraControl& cam = *CameraControlComponent.get();
  PlayerWeapons& inv = *PlayerWeaponsComponent.get();
  WeaponBehavior* weapon = WeaponBehaviorComponent.get();
  eng::Animator& a = *anim.get();
  const int type = weapon ? weapon->tpWeaponAnimType : 0;
  const bool bowDrawn = weapon && type == 6 && weapon->pullAnimState;
  const bool melee = weapon && (weapon->offhandMeleeAttack || ((type == 1 || type == 2) && now < fireTime + fireUpTime));
  const float pitch = SmoothMouseLookComponent->inputY;
  auto easeTargets = [&](eng::Vec3 s, eng::Vec3 c, float factor) {
    spineAnglesTarg = eng::lerp(spineAnglesTarg, s, factor);
    chestAnglesTarg = eng::lerp(chestAnglesTarg, c, factor);
  };

  if (player.hitPoints <= 0) {
    torsoLayerWeight = eng::moveTowards(torsoLayerWeight, 0, 8 * dt);
    torsoLayerWeight2 = eng::moveTowards(torsoLayerWeight2, 0, 8 * dt);
    easeTargets(eng::Vec3(), eng::Vec3(), 24 * smoothDt);
    rotateHead = false;
    // Hides the weapon models once on death, not on each frame.
    if (!deadState) {
      hideAllWeaponModels();
      deadState = true;
    }
  } else if (now < reloadStartTime + reloadDuration && now > inv.switchTime + switchDuration && !melee &&
             IronsightsComponent && IronsightsComponent->reloading) {
    a.setInteger(kArmsState, 3);
    torsoLayerWeight = eng::moveTowards(torsoLayerWeight, 1, 9 * dt);
    if (cam.thirdPersonActive) easeTargets(eng::Vec3(), eng::Vec3(), 24 * smoothDt);
    // Ends the firing window, so the arms do not fall back into the pose of a shot made before the
    // reload.
    fireTime = -16;
    rotateHead = true;
  } else if (proneTransition == 0 && now - inv.switchTime > 1.1f * switchDuration &&
             (player.zoomed || (now < fireTime + fireUpTime && !w.swimming) ||
              (w.swimming && now < fireTime + 0.5f * fireUpTime && type != 6) || bowDrawn || inv.offhandThrowActive ||
              (!cam.thirdPersonActive && fpTorsoAlwaysAims && !w.swimming))) {
    // Reached only when no prone transition runs and a weapon switch is well past. The look pitch
    // is shared between spine and chest by two factors, with separate pairs for lying down and for
    // a drawn bow.
    float s = mLookAng, c = mLookAng2;
    if (w.prone) {
      s = mLookAngProne;
      c = mLookAngProne2;
    } else if (bowDrawn) {
      s = mLookAngBow;
      c = mLookAngBow2;
    }
    // The look pitches up about the left axis; the bones bend the same way about their right.
    spineAnglesTarg = eng::Vec3(-pitch * s, 0, angOffset * -0.6f);
    // angOffset is split 60 to 40 between the two bones: 10 gives -6 on the spine and -4 on the
    // chest, which add up to -10.
    chestAnglesTarg = eng::Vec3(-pitch * c, 0, angOffset * -0.4f);
    // 1 is the aimed pose and 2 the shot itself, for fireShotTime after firing. Blocking is tested
    // last so that it overrides both.
    int armsState = 1;
    if (now < fireTime + fireShotTime) armsState = 2;
    if (weapon && weapon->zoomIsBlock && player.zoomed) armsState = 5;
    a.setInteger(kArmsState, armsState);
    torsoLayerWeight = eng::moveTowards(torsoLayerWeight, 1, 9 * dt);
    torsoLayerWeight2 = eng::moveTowards(torsoLayerWeight2, (melee || bowDrawn || inv.offhandThrowActive) ? 1 : 0, 7 * dt);
    // Spine and chest already carry the look here, so an extra head turn would overshoot.
    rotateHead = false;
  } else {
    easeTargets(eng::Vec3(), eng::Vec3(), 24 * smoothDt);
    if (now < inv.switchTime + switchDuration) {
      a.setInteger(kArmsState, 4);
      fireTime = -16;
      // Neither a shot nor a reload of the old weapon may carry over into the new one.
      reloadStartTime = -16;
      torsoLayerWeight = eng::moveTowards(torsoLayerWeight, 1, 3 * dt);
      torsoLayerWeight2 = eng::moveTowards(torsoLayerWeight2, 0, 4 * dt);
    } else {
      a.setInteger(kArmsState, 0);
      // The model is swapped only after switchDuration, while the aimed pose waits for 1.1 times
      // as long. With 0.5 s, swapping can start at 0.5 s and aiming after 0.55 s, which leaves a
      // short gap for the new model to appear before the arms come up.
      SelectCurrentWeapon();
    }
    if (inv.offhandThrowActive) {
      if (!offhandState) {
        // Makes the block run once per throw; the flag drops on the first relaxed frame without
        // one.
        offhandState = true;
        if (lastWeapon >= 0 && weapon && lastWeapon != weapon->weaponNumber) a.setTrigger(kPull);
        if (ThirdPersonWeapons* tw = weaponModels.get())
          if (weapon && weapon->weaponNumber >= 0 && std::size_t(weapon->weaponNumber) < tw->thirdPersonWeaponModels.size()) {
            MultiDimensionalWeapons& m = tw->thirdPersonWeaponModels[std::size_t(weapon->weaponNumber)];
            setShown(m.weaponObject2, false);
            setShown(m.weaponObjectBack, false);
          }
        lastWeapon = -1;  // shown again once the throw is over
      }
      torsoLayerWeight2 = eng::moveTowards(torsoLayerWeight2, 1, 4 * dt);
    } else {
      offhandState = false;
      torsoLayerWeight2 = eng::moveTowards(torsoLayerWeight2, 0, 4 * dt);
    }
    // A trigger left pending would play a shot as soon as the arms came up again.
    a.resetTrigger(kFire);
    weapDownTime = now;
    meleeMove = false;
    angOffset = 0;
    fireTime = -16;
    rotateHead = true;
  }
  // Layer 0 is left alone, so the legs and the basic movement keep their full weight under the two
  // torso layers.
  a.setLayerWeight(1, torsoLayerWeight);
  a.setLayerWeight(2, torsoLayerWeight2);
}

// Bends the bones by the angles update worked out. The rotations replace those on the bones, so
// this has to come after the frame's other pose work.
void PlayerCharacter::lateUpdate() {
  if (!linked_) return;
  eng::Engine& e = engine();
  const float dt = e.time().deltaTime;
  if (!(e.timeScale() > 0) || !(dt > 0)) return;
  // Missing bones (a model without a humanoid skeleton) skip their override.
  if (eng::GameObject* head = headBone.get()) {
    float yaw = 0;
    if (rotateHead && headRotation > 0) {
      const bool crouched = walkerComponent && walkerComponent->crouched;
      // Turns the head back by part of the model's offset: at 40 degrees with a factor of 0.5 it
      // gets -20. A headRotation of 0 switches this off for crouching too.
      yaw = -boneAng1Amt * (crouched ? headRotationCrouch : headRotation);
    }
    head->transform().setLocalRotation(headRest_ * eng::Quat::euler(0, yaw, 0));
  }
  // The chest eases at twice the spine's rate: at a frame time of 0.02 s it closes 48 % of its gap
  // and the spine 24 %.
  spineAngles = eng::lerp(spineAngles, spineAnglesTarg, 12 * dt);
  chestAngles = eng::lerp(chestAngles, chestAnglesTarg, 24 * dt);
  if (eng::GameObject* spine = spineBone.get()) spine->transform().setLocalRotation(spineRest_ * eng::Quat::euler(spineAngles));
  if (eng::GameObject* chest = chestBone.get()) chest->transform().setLocalRotation(chestRest_ * eng::Quat::euler(chestAngles));
}
