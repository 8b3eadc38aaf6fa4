/*
 * Turns a hit into something seen and heard. The struck object's tag selects a row of a table, and
 * that row names the effect object and sound list to use. Effect objects are shared, not created
 * per hit: each is moved to the point, switched on, and its child particle systems emit there.
 * Marks come from the object pool instead and are hung on the struck object. Tracers and bubbles
 * reposition a single particle system and emit from it. Links to the inventory and carrier are
 * filled in lazily, so the entry points that need them call resolve() first.
 */
#include "weapons/weapon_effects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "weapons/fade_out_decals.h"
#include "weapons/hit_layers.h"
#include "weapons/object_pool.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

struct SurfaceChoice {
  // Members are named by pointer, so one constant table serves every instance; ImpactEffects
  // applies the pointers to its own object at the moment of the hit.
  eng::ObjectRef WeaponEffects::*effect;
  // True sends the new particles along the surface normal; false leaves them the velocities their
  // system gave them.
  bool spray;
  std::vector<eng::ClipRef> WeaponEffects::*sounds;
  std::vector<eng::ClipRef> WeaponEffects::*meleeSounds;
};

// The impact table by surface tag; anything else uses the metal effect without spraying.
struct TaggedSurface {
  const char* tag;
  SurfaceChoice choice;
};
// Water and glass name one list for both shots and blades, and dirt borrows the default sounds, so
// changing those lists affects more than one case.
const TaggedSurface kSurfaces[] = {
    {surface_tags::Stone, {&WeaponEffects::stoneImpact, true, &WeaponEffects::stoneImpactSounds, &WeaponEffects::stoneImpactSoundsMelee}},
    {surface_tags::Dirt, {&WeaponEffects::dirtImpact, true, &WeaponEffects::defaultImpactSounds, &WeaponEffects::defaultImpactSoundsMelee}},
    {surface_tags::Metal, {&WeaponEffects::metalImpact, true, &WeaponEffects::metalImpactSounds, &WeaponEffects::metalImpactSoundsMelee}},
    {surface_tags::Wood, {&WeaponEffects::woodImpact, true, &WeaponEffects::woodImpactSounds, &WeaponEffects::woodImpactSoundsMelee}},
    {surface_tags::Water, {&WeaponEffects::waterImpact, false, &WeaponEffects::waterImpactSounds, &WeaponEffects::waterImpactSounds}},
    {surface_tags::Glass, {&WeaponEffects::glassImpact, false, &WeaponEffects::glassImpactSounds, &WeaponEffects::glassImpactSounds}},
    {surface_tags::Flesh, {&WeaponEffects::fleshImpact, false, &WeaponEffects::fleshImpactSounds, &WeaponEffects::fleshImpactSoundsMelee}},
    {surface_tags::HitBox, {&WeaponEffects::fleshImpact, false, &WeaponEffects::fleshImpactSounds, &WeaponEffects::fleshImpactSoundsMelee}},
};
const SurfaceChoice kOtherSurface{&WeaponEffects::metalImpact, false, &WeaponEffects::defaultImpactSounds,
                                  &WeaponEffects::defaultImpactSoundsMelee};

const SurfaceChoice& surfaceOf(const eng::GameObject& o) {
  for (const TaggedSurface& s : kSurfaces)
    if (o.compareTag(s.tag)) return s.choice;
  return kOtherSurface;
}

// Tags and layers that never take a mark.
bool markable(const eng::GameObject& o) {
  // The layer decides first, so an object on either of these layers is refused whatever its tag.
  if (o.layer() == hit_layers::kNoMarks9 || o.layer() == hit_layers::kCharacters) return false;
  for (const char* tag : {surface_tags::NoHitMark, surface_tags::PickUp, surface_tags::Flesh, surface_tags::Usable,
                          surface_tags::Water})
    if (o.compareTag(tag)) return false;
  return true;
}

// Gives the scale a child needs to cancel its parent's: a parent at (2, 0.5, 1) yields (0.5, 2,
// 1), and the product is 1 on each axis.
eng::Vec3 inverseScale(eng::Vec3 s) {
  // A flattened axis cannot be undone; it keeps scale 1.
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 1.0f; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}

}  // namespace

void WeaponEffects::awake() { activeParticles.resize(kParticleBuffer); }

void WeaponEffects::start() { resolve(); }

void WeaponEffects::resolve() {
  // Only unset links are filled, so repeated calls cost little and a link that was not there at
  // start is picked up later. The inventory must come before the carrier, which is read from it.
  if (!weaponObj) weaponObj = &gameObject();
  if (!PlayerWeaponsComponent)
    if (eng::GameObject* w = weaponObj.get()) PlayerWeaponsComponent = w->getComponentInChildren<PlayerWeapons>(true);
  if (!FPSWalkerComponent)
    if (PlayerWeapons* w = PlayerWeaponsComponent.get()) FPSWalkerComponent = w->carrier;
}

void WeaponEffects::emitChildren(eng::GameObject& effect, eng::Vec3 dir, bool rotate) {
  // EmitRotatedParticle reads this flag from the member, not from an argument, so it has to be set
  // before the loop.
  rotateParticle = rotate;
  for (eng::Transform* child : effect.transform().children()) {
    // A child without particles is scenery of the effect, not an emitter.
    eng::ParticleSystem* ps = child->gameObject().getComponent<eng::ParticleSystem>();
    if (!ps) continue;
    partSys = ps;
    EmitRotatedParticle(ps, dir);
  }
}

bool WeaponEffects::ImpactEffects(eng::Collider* hitcol, eng::Vec3 hitPoint, bool NpcAttack, bool meleeAttack,
                                  eng::Vec3 rayNormal) {
  resolve();
  // The weapon in hand can change between hits, and its fire mode sets the volume below. Without
  // an inventory the previous link stays.
  if (PlayerWeapons* w = PlayerWeaponsComponent.get()) WeaponBehaviorComponent = w->CurrentWeaponBehaviorComponent;
  if (!hitcol) return true;
  const SurfaceChoice& s = surfaceOf(hitcol->gameObject());
  const std::vector<eng::ClipRef>& list = this->*(meleeAttack ? s.meleeSounds : s.sounds);
  // An empty list, or one whose first clip is unset, keeps the last sound.
  if (!list.empty() && list.front()) {
    const eng::ClipRef& pick = list[static_cast<std::size_t>(engine().random().index(static_cast<int>(list.size())))];
    if (pick) hitSound = pick;
  }
  if (eng::GameObject* effect = (this->*s.effect).get()) {
    impactObj = effect;
    // Nothing here switches the effect off again; later hits reuse the active object and simply
    // move it.
    effect->setActive(true);
    effect->transform().setPosition(hitPoint);
    emitChildren(*effect, rayNormal, s.spray);
  }
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  // Each pellet that hits plays its own sound, so weapons with two or more are turned down to 0.2.
  // That test comes before semiAuto: a semi-automatic weapon with eight pellets gets 0.2, not 1.
  if (NpcAttack || (w && w->meleeActive))
    hitVolumeAmt = 1;
  else if (w && w->projectileCount >= 2)
    hitVolumeAmt = 0.2f;
  else if (w && w->semiAuto)
    hitVolumeAmt = 1;
  else
    hitVolumeAmt = 0.8f;
  if (hitSound)
    engine().ensureModule<eng::AudioSystem>().playClipAt(hitSound, hitPoint, hitVolumeAmt, 1, 1, 3, 500);
  return true;
}

// emit() takes only a count, so spraying works by emitting first, reading the particles back,
// rewriting their velocities and storing them again.
void WeaponEffects::EmitRotatedParticle(eng::ParticleSystem* system, eng::Vec3 dir) {
  if (!system) return;
  // The emission rate serves as the size of one burst, not as particles per second. Halves round
  // to the even number: 2.5 gives 2 and 3.5 gives 4.
  const int rate = eng::roundToIntHalfEven(system->emission.rateOverTime);
  if (rate <= 0) return;
  system->emit(rate);
  if (!rotateParticle) return;
  if (activeParticles.size() < static_cast<std::size_t>(kParticleBuffer)) activeParticles.resize(kParticleBuffer);
  // Only what is alive, and at most the buffer's worth of the newest.
  const int alive = system->particleCount();
  // With 300 alive and a buffer of 256 the offset is 44, so entries 44 to 299 are read.
  const int offset = std::max(0, alive - kParticleBuffer);
  numParticlesAlive = system->getParticles(activeParticles.data(), kParticleBuffer, offset);
  // The loop relies on new particles standing at the end of the array. With 40 read and a rate of
  // 10 it changes entries 30 to 39 and leaves older particles on their course.
  const int newest = std::min(rate, numParticlesAlive);
  eng::Vec3 d = dir.normalized();
  // A local-space system stores velocities in its own frame, so the world direction is converted
  // first.
  if (system->simulationSpace == eng::ParticleSimulationSpace::Local)
    d = system->transform().inverseTransformDirection(d);
  eng::Random& rng = engine().random();
  for (int i = numParticlesAlive - newest; i < numParticlesAlive; ++i) {
    // A coin flip splits the burst into fast and slow particles. With a start speed of 4, one
    // group gets 5 to 7 and the other 0.4 to 4.
    randvel = rng.coinFlip() ? system->startSpeed * (1 + rng.range(0.25f, 0.75f))
                             : system->startSpeed * rng.range(0.1f, 1.0f);
    activeParticles[static_cast<std::size_t>(i)].velocity = d * randvel;
  }
  // The offset must match the one used for reading, or the particles would land in other slots.
  system->setParticles(activeParticles.data(), numParticlesAlive, offset);
}

void WeaponEffects::BulletMarks(const eng::RaycastHit& hit, bool meleeAttack) {
  eng::Collider* col = hit.collider;
  // HitObject delivers damage before asking for a mark, so the collider may already be gone by
  // now.
  if (!col || col->destroyed() || !hit.object) return;
  eng::GameObject& struck = *hit.object;
  const std::vector<int>* list = &dirtMarksID;
  if (!meleeAttack) {
    if (struck.compareTag(surface_tags::Metal)) list = &metalMarksID;
    else if (struck.compareTag(surface_tags::Wood)) list = &woodMarksID;
    else if (struck.compareTag(surface_tags::Glass)) list = &glassMarksID;
    else if (struck.compareTag(surface_tags::Stone)) list = &stoneMarksID;
  } else {
    // Glass shares its marks between shots and blades. Stone has no blade list and falls through
    // to the dirt one.
    if (struck.compareTag(surface_tags::Metal)) list = &metalMarksMeleeID;
    else if (struck.compareTag(surface_tags::Wood)) list = &woodMarksMeleeID;
    else if (struck.compareTag(surface_tags::Glass)) list = &glassMarksID;
    else list = &dirtMarksMeleeID;
  }
  // An empty list must be caught before a random index is drawn from its size.
  if (list->empty() || !markable(struck)) return;
  eng::Random& rng = engine().random();
  const int markObjID = (*list)[static_cast<std::size_t>(rng.index(static_cast<int>(list->size())))];
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  if (!pool) return;
  eng::GameObject* holder = pool->SpawnPooledObj(markObjID, hit.point + hit.normal * 0.025f, eng::Quat::identity());
  if (!holder) return;
  eng::Transform* partT = holder->transform().child(0);
  if (!partT) return;
  FadeOutDecals* fade = partT->gameObject().getComponent<FadeOutDecals>();

  // The visible part turns to the surface on its own, then goes back into the holder, which
  // follows the struck object and undoes its scale so the mark keeps its size.
  const eng::Vec3 partScale = partT->localScale();
  // Detached first, so that turning and scaling the holder leaves the part's pose alone.
  partT->setParent(nullptr, true);
  partT->setRotation(eng::fromToRotation(eng::Vec3::up(), hit.normal));
  eng::Transform& h = holder->transform();
  eng::Transform& target = struck.transform();
  h.setParent(&target, true);
  // Sharing the target's rotation lines up the axes, which lets a per-axis inverse scale cancel
  // exactly.
  h.setRotation(target.rotation());
  const eng::Vec3 one = eng::Vec3::one();
  // One scale is undone: the struck object's own if it is not 1, otherwise its parent's. The last
  // branch resets a pooled holder that may still carry a scale from earlier use.
  if (target.localScale() != one)
    h.setLocalScale(inverseScale(target.localScale()));
  else if (eng::Transform* p = target.parent(); p && p->localScale() != one)
    h.setLocalScale(inverseScale(p->localScale()));
  else
    h.setLocalScale(one);
  partT->setParent(&h, true);
  // Joining the holder again can alter the local scale, so the value read before the detach is put
  // back.
  partT->setLocalScale(partScale);

  if (!meleeAttack) {
    const float jitter = rng.range(-0.25f, 0.25f);
    // The part's up axis lies on the normal, so x and z span the surface. Both get the same
    // change: a scale of 1 becomes 0.75 to 1.25.
    partT->setLocalScale(partScale + eng::Vec3(jitter, 0, jitter));
    partT->rotateAround(hit.point, hit.normal, static_cast<float>(rng.range(-50, 50)));
  } else {
    partT->rotateAround(hit.point, hit.normal, static_cast<float>(rng.range(-70, 70)));
  }
  // A mark starts its life when it is placed.
  if (fade) fade->InitializeDecal();
}

void WeaponEffects::BulletTracers(eng::Vec3 dir, eng::Vec3 position, float tracerDist, float tracerDistSwim,
                                  bool isPlayer) {
  resolve();
  CarrierStance s;
  if (WeaponCarrier* c = FPSWalkerComponent.get()) c->readStance(s);
  // A player seen in third person uses the NPC tracer. Without a carrier the default stance
  // applies.
  tracerParticles = isPlayer && !s.thirdPerson ? playerTracerParticles : npcTracerParticles;
  if (isPlayer && s.holdingBreath) {
    eng::ParticleSystem* bubbles = bubbleParticles.get();
    if (!bubbles) return;
    bubbles->transform().setPositionAndRotation(position - dir * tracerDistSwim,
                                                 eng::fromToRotation(eng::Vec3::forward(), dir));
    bubbles->emit(eng::roundToIntHalfEven(bubbles->emission.rateOverTime));
    return;
  }
  eng::ParticleSystem* trail = tracerParticles.get();
  if (!trail) return;
  trail->transform().setPosition(position + dir * tracerDist);
  // Comparing the counts shows whether anything was emitted; if not, the last particle belongs to
  // an earlier shot and must not be redirected.
  const int before = trail->particleCount();
  trail->emit(std::max(1, eng::roundToIntHalfEven(trail->emission.rateOverTime)));
  const int alive = trail->particleCount();
  if (alive <= before) return;
  eng::Particle newest;
  if (trail->getParticles(&newest, 1, alive - 1) != 1) return;
  // The direction is not normalized here, so its length scales the tracer's speed.
  eng::Vec3 v = dir * trail->startSpeed;
  if (trail->simulationSpace == eng::ParticleSimulationSpace::Local) v = trail->transform().inverseTransformDirection(v);
  newest.velocity = v;
  trail->setParticles(&newest, 1, alive - 1);
}

void WeaponEffects::ExplosionEffect(eng::Vec3 position) {
  eng::GameObject* e = explosion.get();
  if (!e) return;
  explosionObj = e;
  e->setActive(true);
  e->transform().setPosition(position);
  for (eng::Transform* child : e->transform().children())
    if (eng::ParticleSystem* ps = child->gameObject().getComponent<eng::ParticleSystem>())
      ps->emit(eng::roundToIntHalfEven(ps->emission.rateOverTime));
}

void WeaponEffects::FleshEffect(eng::Vec3 position) {
  eng::GameObject* e = fleshImpact.get();
  if (!e) return;
  e->setActive(true);
  e->transform().setPosition(position);
  // With rotation off the direction goes unused; the particles keep their system's own motion.
  emitChildren(*e, eng::Vec3::up(), false);
}
