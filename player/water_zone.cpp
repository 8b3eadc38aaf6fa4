/*
 * Drives one body of water along two separate paths. Trigger callbacks compare the player's
 * capsule and eyes with the surface height and write the walker's flags, while update tests a
 * point near the camera against the volume's bounds and switches the view effects on or off. The
 * paths meet at holdingBreath, which onTriggerStay sets and update reads. start has to run before
 * the first dive, because it saves the fog, ambient and sun values that stopEffects writes back.
 */
#include "player/water_zone.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "player/camera_control.h"
#include "player/footsteps.h"
#include "player/fps_rigid_body_walker.h"
#include "player/operation_names.h"
#include "weapons/player_weapons.h"

void WaterZone::describe(eng::ClassBuilder<WaterZone>& c) {
  c.op(ops::NextCausticsFrame, &WaterZone::NextCausticsFrame);
  c.sends(ops::NextCausticsFrame);
}

// Fills only the links that are still empty, so update can call it again until the player and
// camera exist. The walker comes last because it is looked up on playerObj, which comes from the
// camera control or, failing that, from the tag.
void WaterZone::resolvePlayer() {
  if (!CameraControlComponent)
    if (eng::Camera* main = eng::Camera::main(engine())) CameraControlComponent = main->getComponent<CameraControl>();
  if (CameraControl* cc = CameraControlComponent.get()) {
    if (!playerObj) playerObj = cc->playerObj;
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = cc->PlayerWeaponsComponent;
  }
  if (!playerObj)
    if (eng::GameObject* p = engine().findWithTag("Player")) playerObj = p;
  if (eng::GameObject* p = playerObj.get())
    if (!FPSWalkerComponent) FPSWalkerComponent = p->getComponent<FPSRigidBodyWalker>();
}

// Null when there is no sunlight object or it carries no light, so callers test the result.
eng::Light* WaterZone::sun() const {
  if (const eng::GameObject* s = SunlightObj.get()) return s->getComponent<eng::Light>();
  return nullptr;
}

void WaterZone::clearWalkerFlags() {
  if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) {
    w->inWater = w->swimming = w->belowWater = w->holdingBreath = false;
    w->canWaterJump = true;
  }
}

void WaterZone::start() {
  resolvePlayer();
  eng::Engine& e = engine();
  if (FPSRigidBodyWalker* w = FPSWalkerComponent.get())
    if (eng::Collider* mine = getComponent<eng::Collider>())
      if (eng::Collider* body = w->capsule.get()) e.ensureModule<eng::PhysicsWorld>().ignoreCollision(*mine, *body);
  // The source stays silent until startEffects plays it, and loops because a dive has no fixed
  // length.
  auto& src = gameObject().addComponent<eng::AudioSource>();
  src.playOnAwake = false;
  src.loop = true;
  src.volume = 0.8f;
  src.clip = underwaterSound;
  underwaterAudio = &src;

  // Read once, before a dive can change them. stopEffects writes these values back, so a change
  // made elsewhere after this point is lost when a dive ends.
  const eng::RenderSettings& rs = eng::RenderSettings::of(e);
  fogBefore = rs.fog;
  fogColorBefore = rs.fogColor;
  fogModeBefore = rs.fogMode;
  fogDensityBefore = rs.fogDensity;
  fogStartBefore = rs.fogStart;
  fogEndBefore = rs.fogEnd;
  ambientBefore = rs.ambientLight;
  // A sun set in the scene wins over the search, and the object must be known before its colour is
  // saved below.
  if (!SunlightObj)
    if (eng::Light* l = eng::Light::findFirst(e, eng::LightType::Directional)) SunlightObj = &l->gameObject();
  if (eng::Light* s = sun()) sunColorBefore = s->color;

  if (eng::GameObject* plane = waterPlane.get()) {
    // Taken while the plane is still where the scene put it; update later moves the plane in x and
    // z and reuses this height.
    waterPlaneHeight = plane->transform().position().y;
    plane->setActive(false);
  }
  if (eng::Light* c = causticsLight.get()) c->gameObject().setActive(false);
  if (eng::GameObject* top = waterPlaneTop.get()) top->setActive(true);
  clearWalkerFlags();
  // No frames or no rate: the caustics stand still (a rate of 0 would mean an endless period).
  if (useCausticsLight && !frames.empty() && fps > 0) invokeRepeating(ops::NextCausticsFrame, 0, 1 / fps);
}

void WaterZone::NextCausticsFrame() {
  eng::Light* c = causticsLight.get();
  // The repeating call goes on while the light is off, so the sequence holds its place between
  // dives. The empty check also keeps the modulo below from dividing by zero.
  if (!c || frames.empty() || !c->isActiveAndEnabled()) return;
  // The index advances before the texture is shown: with 3 frames, starting from 0, the order is
  // 1, 2, 0.
  frameIndex = (frameIndex + 1) % static_cast<int>(frames.size());
  c->cookie = frames[static_cast<std::size_t>(frameIndex)];
}

float WaterZone::surfaceHeight() const {
  if (const eng::Collider* c = getComponent<eng::Collider>()) return c->bounds().max().y;
  return transform().position().y;
}

void WaterZone::update() {
  if (!FPSWalkerComponent || !CameraControlComponent) resolvePlayer();
  const eng::GameObject* player = playerObj.get();
  if (!player || !player->activeInHierarchy()) {
    // With the player gone or inactive, the flags and effects are cleared here instead of waiting
    // for a trigger exit.
    clearWalkerFlags();
    if (underwater) stopEffects();
    return;
  }
  const CameraControl* cc = CameraControlComponent.get();
  const eng::Collider* volume = getComponent<eng::Collider>();
  if (!cc || !volume) return;
  const eng::Transform& cam = cc->transform();
  // The tested point lies 0.2 below the camera along its own up axis. With a level view and the
  // surface at 3, a camera at 3.1 tests 2.9 and already counts as under.
  const bool inside = volume->bounds().contains(cam.position() - cam.up() * 0.2f);
  if (inside && !underwater)
    startEffects();
  else if (!inside && underwater)
    stopEffects();
  if (!underwater) return;
  const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  if (w && w->holdingBreath)
    if (eng::GameObject* plane = waterPlane.get()) {
      const eng::Vec3 p = player->transform().position();
      // Keeps the plane centred on the player, at the height saved in start.
      plane->transform().setPosition(eng::Vec3(p.x, waterPlaneHeight, p.z));
    }
  if (eng::ParticleSystem* b = bubblesEffect.get()) b->transform().setPosition(cam.position() + cam.forward() * 0.5f);
}

void WaterZone::startEffects() {
  underwater = true;
  eng::Engine& e = engine();
  if (eng::AudioSource* a = underwaterAudio.get()) a->play();
  // Paused, not stopped, so that stopEffects can resume them where they left off.
  for (const auto& r : aboveWaterAudioSources)
    if (eng::AudioSource* s = r.get()) s->pause();
  if (eng::ParticleSystem* b = bubblesEffect.get()) b->play();
  if (PlayerWeapons* inv = PlayerWeaponsComponent.get()) {
    // Alpha is left alone; only the tint follows the fog colour.
    inv->waterMuzzleFlashColor.r = underwaterFogColor.r;
    inv->waterMuzzleFlashColor.g = underwaterFogColor.g;
    inv->waterMuzzleFlashColor.b = underwaterFogColor.b;
  }
  eng::RenderSettings& rs = eng::RenderSettings::of(e);
  if (underwaterFogEnabled) {
    rs.fog = true;
    rs.fogColor = underwaterFogColor;
    rs.fogDensity = underwaterFogDensity;
    rs.fogMode = underwaterFogMode;
    rs.fogStart = underwaterLinearFogStart;
    rs.fogEnd = underwaterLinearFogEnd;
  }
  if (underwaterLightEnabled) rs.ambientLight = underwaterLightColor;
  if (changeSunlightColor)
    if (eng::Light* s = sun()) s->color = underwaterSunightColor;
  if (eng::GameObject* plane = waterPlane.get()) plane->setActive(true);
  if (eng::Light* c = causticsLight.get(); c && useCausticsLight) c->gameObject().setActive(true);
  if (eng::GameObject* top = waterPlaneTop.get()) top->setActive(false);
  if (CameraControl* cc = CameraControlComponent.get()) cc->viewUnderwater = true;
}

// Fog and ambient light are restored even when their underwater switches are off; the sun only
// when its colour may have been changed.
void WaterZone::stopEffects() {
  underwater = false;
  eng::Engine& e = engine();
  if (eng::AudioSource* a = underwaterAudio.get()) a->stop();
  for (const auto& r : aboveWaterAudioSources)
    if (eng::AudioSource* s = r.get()) s->unPause();
  if (eng::ParticleSystem* b = bubblesEffect.get()) b->stop();
  eng::RenderSettings& rs = eng::RenderSettings::of(e);
  rs.fog = fogBefore;
  rs.fogColor = fogColorBefore;
  rs.fogMode = fogModeBefore;
  rs.fogDensity = fogDensityBefore;
  rs.fogStart = fogStartBefore;
  rs.fogEnd = fogEndBefore;
  rs.ambientLight = ambientBefore;
  if (changeSunlightColor)
    if (eng::Light* s = sun()) s->color = sunColorBefore;
  if (eng::GameObject* plane = waterPlane.get()) plane->setActive(false);
  if (eng::Light* c = causticsLight.get()) c->gameObject().setActive(false);
  if (eng::GameObject* top = waterPlaneTop.get()) top->setActive(true);
  if (CameraControl* cc = CameraControlComponent.get()) cc->viewUnderwater = false;
}

void WaterZone::splash(eng::Vec3 at) {
  eng::Engine& e = engine();
  eng::ClipRef clip = waterSplashSound;
  // Falls back to the footsteps on the camera's parent. If a link in that chain is missing there
  // is no sound, but the particles still play and the time is still stamped.
  if (!clip)
    if (const CameraControl* cc = CameraControlComponent.get())
      if (const eng::Transform* look = cc->transform().parent())
        if (const Footsteps* steps = look->gameObject().getComponent<Footsteps>()) clip = steps->waterLand;
  if (clip) e.ensureModule<eng::AudioSystem>().playClipAt(clip, at, 1, 1, 1, 1, 500);
  const eng::Vec3 point(at.x, surfaceHeight() + 0.01f, at.z);
  if (eng::GameObject* fx = waterSplash.get()) {
    fx->transform().setPosition(point);
    std::vector<eng::ParticleSystem*> systems;
    fx->getComponentsInChildren(systems, true);
    for (eng::ParticleSystem* p : systems) p->play();
  }
  lastSplashTime = static_cast<float>(e.time().time);
}

// Only the player's body capsule counts: its other colliders (the lean sphere) would report
// the same body twice.
FPSRigidBodyWalker* WaterZone::walkerOf(eng::Collider& other) {
  // A collider may sit on a child object, so the tag and walker are looked up on the object that
  // owns the rigid body.
  eng::Rigidbody* body = other.attachedRigidbody();
  eng::GameObject& owner = body ? body->gameObject() : other.gameObject();
  if (!owner.compareTag("Player")) return nullptr;
  FPSRigidBodyWalker* w = owner.getComponent<FPSRigidBodyWalker>();
  if (!w || w->capsule.get() != &other) return nullptr;
  if (!FPSWalkerComponent) FPSWalkerComponent = w;
  return w;
}

void WaterZone::onTriggerEnter(eng::Collider& other) {
  if (FPSRigidBodyWalker* w = walkerOf(other)) {
    splash(w->transform().position());
    return;
  }
  eng::GameObject& o = other.gameObject();
  const bool loose = o.compareTag("Usable") || o.compareTag("Metal") || o.compareTag("Wood") || o.compareTag("Glass") ||
                     o.compareTag("Flesh") || o.name() == "Chest";
  if (!loose) return;
  const eng::Vec3 at = o.transform().position();
  const float now = static_cast<float>(engine().time().time);
  // With the surface at 2, an object at 1.7 splashes and one at 1.5 does not, as it is already too
  // deep. The 0.6 second gap also counts from the player's own splash.
  if (at.y > surfaceHeight() - 0.4f && now - lastSplashTime > 0.6f) splash(at);
}

void WaterZone::onTriggerStay(eng::Collider& other) {
  FPSRigidBodyWalker* w = walkerOf(other);
  if (!w) return;
  const float now = static_cast<float>(engine().time().time);
  const float water = surfaceHeight();
  const float top = other.bounds().max().y;
  w->inWater = true;
  // The capsule's top may stand up to 0.95 above the surface for swimming and 0.9 for belowWater.
  // With water at 3, a top at 3.92 swims without being below, and one at 3.8 is both.
  w->swimming = top - 0.95f <= water;
  if (w->swimming) {
    w->belowWater = top - 0.9f <= water;
    // Stamped once per stay: wading into the shallows and swimming again keeps the first time,
    // until onTriggerExit resets the flag.
    if (!swimStarted_) {
      w->swimStartTime = now;
      swimStarted_ = true;
    }
  } else {
    w->belowWater = false;
  }
  // Judged by the walker's eyes, not the camera. Surfacing clears diveStarted_, so the next dive
  // gets a fresh start time.
  if (w->eyePos.y <= water) {
    if (!diveStarted_) {
      w->diveStartTime = now;
      diveStarted_ = true;
    }
    w->holdingBreath = true;
  } else {
    w->holdingBreath = false;
    diveStarted_ = false;
  }
}

void WaterZone::onTriggerExit(eng::Collider& other) {
  FPSRigidBodyWalker* w = walkerOf(other);
  if (!w) return;
  w->inWater = w->swimming = w->belowWater = w->holdingBreath = false;
  w->canWaterJump = true;
  // Lets the next entry stamp new swim and dive times.
  swimStarted_ = diveStarted_ = false;
}
