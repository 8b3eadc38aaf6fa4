#pragma once
// A simple NPC's gun: bursts of shots along a ray from its eyes to the aim point its agent keeps,
// each hit routed to what was struck by its layer (props, the player, other NPCs).
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/types.h"

class AI;
class WeaponEffects;
namespace eng {
class AudioSource;
class Renderer;
}  // namespace eng

class NPCAttack : public eng::Behaviour<NPCAttack> {
 public:
  eng::Ref<AI> AIComponent;
  eng::Ref<WeaponEffects> WeaponEffectsComponent;
  eng::ObjectRef FPSWalker;  // the player's object, for its posture
  eng::ObjectRef playerObj;
  eng::ObjectRef myTransform;
  eng::Vec3 targetPos;
  float inaccuracy = 0.5f;
  float fireRate = 0.097f;
  int burstShots = 0;
  int randomShots = 0;
  float force = 20;
  float damage = 10;
  bool isMeleeAttack = false;
  float damageAmt = 0;
  bool doneShooting = true;
  int shotsFired = 0;
  bool randBurstState = false;
  int randShotsAmt = 0;
  bool shooting = false;
  bool reloading = false;
  bool mFlashState = false;
  eng::Vec3 rayOrigin;
  eng::Vec3 targetDir;
  std::vector<eng::RaycastHit> hits;
  eng::ObjectRef hitObject;
  eng::Ref<eng::Renderer> muzzleFlash;
  eng::ObjectRef muzzleFlashTransform;
  eng::ClipRef firesnd;
  float fireFxRandPitch = 0.86f;
  eng::Ref<eng::AudioSource> aSource;
  float shootStartTime = 0;

  static void describe(eng::ClassBuilder<NPCAttack>& c) { c.op("Fire", &NPCAttack::Fire); }

  void onEnable() override;
  void update() override;
  void lateUpdate() override;

  void Fire();
  void FireOneShot();

 private:
  bool burstTargetValid() const;
  float lastShotTime_ = -16;
};
