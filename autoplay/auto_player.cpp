/*
 * Plays a mission by writing buttons and axes into the engine's touch input, deciding once per
 * step. bind has to succeed first, since step does nothing until the player, view, camera,
 * soldiers and input ids are held. A step refreshes what is seen, updates the hurt and sight
 * clocks, picks a target, lets the Player style take cover or walk, and ends in aimAndFire. Aiming
 * comes last because it reads the target, cover state and path corner the earlier calls have just
 * set.
 */
#include "autoplay/auto_player.h"

#include <cmath>
#include <cstdio>

#include "autoplay/sight.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/target_script.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace autoplay {

namespace {

// clang-format off
constexpr HandTuning kPlayerHand{.reactionMin = 0.25f, .reactionMax = 0.4f, .turnRate = 220, .fireWithin = 2.5f,
                                 .burstMin = 0.25f, .burstMax = 0.55f, .pauseMin = 0.15f, .pauseMax = 0.35f,
                                 .aimStart = 6, .aimFloor = 0.4f, .aimHalfLife = 0.35f};
// Holds the trigger and drags the view slowly round.
constexpr HandTuning kSprayHand{.reactionMin = 0.25f, .reactionMax = 0.4f, .turnRate = 35, .fireWithin = 180,
                                .burstMin = 1, .burstMax = 1, .pauseMin = 0, .pauseMax = 0,
                                .aimStart = 0, .aimFloor = 0, .aimHalfLife = 1};
// clang-format on

constexpr float kLoseTargetSeconds = 0.6f;  // out of sight this long, the target is dropped
constexpr float kCornerReached = 0.6f;      // metres, flat
constexpr float kReplanSeconds = 1.0f;
constexpr float kCrouchEyeAboveCentre = 0.45f, kStandEyeAboveCentre = 0.89f;  // the walker's eye heights

float flatDistance(eng::Vec3 a, eng::Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A point to aim at: the first object's own position, or 1.2 above the fallback's origin when the
// first is gone. With both gone it is the zero vector.
eng::Vec3 pointOf(const eng::ObjectRef& o, const eng::ObjectRef& fallback) {
  if (const eng::GameObject* g = o.get()) return g->transform().position();
  if (const eng::GameObject* g = fallback.get()) return g->transform().position() + eng::Vec3(0, 1.2f, 0);
  return {};
}

}  // namespace

std::optional<Style> styleNamed(std::string_view name) {
  if (name == "idle") return Style::Idle;
  if (name == "spray") return Style::Spray;
  if (name == "player") return Style::Player;
  return std::nullopt;
}

std::string_view styleName(Style s) {
  switch (s) {
    case Style::Idle: return "idle";
    case Style::Spray: return "spray";
    case Style::Player: return "player";
  }
  return "idle";
}

// The hand's aim numbers are copied into aim_, so the spray row's zero start and floor leave its
// aim without an offset. The same seed gives the same random sequence.
AutoPlayer::AutoPlayer(Style style, std::uint64_t seed)
    : style_(style), hand_(style == Style::Spray ? kSprayHand : kPlayerHand), random_(seed ^ 0xA5A5F00Dull) {
  aim_.startDegrees = hand_.aimStart;
  aim_.floorDegrees = hand_.aimFloor;
  aim_.halfLife = hand_.aimHalfLife;
}

// Nothing is stored until the player, view script and camera have been found, so a failed call
// leaves the earlier state as it was and can be tried again.
bool AutoPlayer::bind(eng::Engine& engine) {
  std::vector<eng::GameObject*> tagged;
  engine.findAllWithTag("Player", tagged);
  FPSPlayer* player = nullptr;
  for (eng::GameObject* o : tagged)
    if ((player = o->getComponent<FPSPlayer>())) break;
  if (!player) return false;
  SmoothMouseLook* look = player->MouseLookComponent.get();
  if (!look) look = player->gameObject().getComponentInChildren<SmoothMouseLook>();
  if (!look) return false;
  eng::Camera* camera = nullptr;
  if (CameraControl* cc = look->CameraControlComponent.get()) camera = cc->getComponent<eng::Camera>();
  if (!camera) camera = eng::Camera::main(engine);
  if (!camera) return false;
  player_ = player;
  look_ = look;
  camera_ = camera;

  std::vector<Brisvane::HealthScript*> all;
  engine.findComponents<Brisvane::HealthScript>(all);
  soldiers_.clear();
  std::vector<Brisvane::HitBox*> boxes;
  for (Brisvane::HealthScript* h : all) {
    if (h->isCompanion) continue;
    Soldier s;
    s.health = h;
    s.body = &h->gameObject();
    if (const auto* t = h->getComponent<Brisvane::TargetScript>()) s.torso = t->myLOSTarget;
    // The body leaves the agent's object when the agent starts: its own root holds the hit boxes.
    eng::GameObject& parts = s.torso ? s.torso->transform().root().gameObject() : h->gameObject();
    s.parts = &parts;
    boxes.clear();
    parts.getComponentsInChildren<Brisvane::HitBox>(boxes);
    for (Brisvane::HitBox* b : boxes)
      if (b->damageMultiplyer >= Brisvane::HitBox::kHeadMultiplier) s.head = &b->gameObject();
    soldiers_.push_back(std::move(s));
  }
  nav_ = engine.module<eng::NavMeshSystem>();
  eng::TouchInput& in = engine.input();
  ids_ = {in.buttonId("Fire"),  in.buttonId("Reload"),          in.buttonId("Crouch"),
          in.axisId("Mouse X"), in.axisId("Mouse Y"),           in.axisId("Joystick Move X"),
          in.axisId("Joystick Move Y")};
  lastHp_ = player->hitPoints;
  path_.reserve(64);
  bound_ = true;
  return true;
}

bool AutoPlayer::alive(const Soldier& s) const {
  const Brisvane::HealthScript* h = s.health.get();
  const eng::GameObject* body = s.body.get();
  return h && body && !h->isfirst && h->health > 0 && body->activeInHierarchy();
}

Angles AutoPlayer::viewAngles() const {
  const SmoothMouseLook* l = look_.get();
  if (!l) return {};
  // Where the hand has put the view (the camera eases after it).
  const eng::Quat q = l->originalRotation * l->xQuaternion * l->yQuaternion;
  return anglesOf(q * eng::Vec3::forward());
}

eng::Vec3 AutoPlayer::feet() const {
  const FPSPlayer* p = player_.get();
  return p ? p->transform().position() : eng::Vec3();
}

void AutoPlayer::releaseAll(eng::Engine& engine) {
  eng::TouchInput& in = engine.input();
  in.setButton(ids_.fire, false);
  in.setAxis(ids_.moveX, 0);
  in.setAxis(ids_.moveY, 0);
  triggerDown_ = false;
}

// Marks the soldiers in sight; chooseTarget and aimAndFire read the marks, so this runs before
// them. One clear point is enough: the head is tried when the torso is hidden, as behind a low
// wall.
void AutoPlayer::look(eng::Engine& engine) {
  const eng::Camera* cam = camera_.get();
  seenCount_ = 0;
  if (!cam) return;
  eng::PhysicsWorld& physics = engine.ensureModule<eng::PhysicsWorld>();
  const uint32_t mask = viewMask();
  for (Soldier& s : soldiers_) {
    s.seen = false;
    if (!alive(s)) continue;
    const eng::GameObject& body = s.parts ? *s.parts.get() : *s.body.get();
    s.seen = sees(*cam, physics, pointOf(s.torso, s.body), body, mask) ||
             (s.head && sees(*cam, physics, s.head->transform().position(), body, mask));
    if (s.seen) ++seenCount_;
  }
}

// Keeps a live target through short losses of sight, so 0.3 s behind a post costs no new reaction
// delay or aim offset. Past kLoseTargetSeconds, or on death, the nearest seen soldier is taken in
// the same call, if there is one.
void AutoPlayer::chooseTarget() {
  if (target_ >= 0) {
    const Soldier& s = soldiers_[static_cast<std::size_t>(target_)];
    if (!alive(s)) {
      target_ = -1;
    } else if (s.seen) {
      lostFor_ = 0;
    } else if (lostFor_ > kLoseTargetSeconds) {  // lostFor_ grows in aimAndFire
      target_ = -1;
    }
  }
  if (target_ >= 0) return;
  const eng::Vec3 at = feet();
  float best = 1e30f;
  for (std::size_t i = 0; i < soldiers_.size(); ++i) {
    const Soldier& s = soldiers_[i];
    if (!s.seen) continue;
    // Squared distances order the same as real ones. The body is used unchecked because look marks
    // a soldier seen only after alive has found it.
    const float d = (s.body->transform().position() - at).sqrMagnitude();
    if (d < best) {
      best = d;
      target_ = static_cast<int>(i);
    }
  }
  if (target_ < 0) {
    reaction_.stop();
    return;
  }
  reaction_.start(random_.range(hand_.reactionMin, hand_.reactionMax));
  aim_.retarget(random_);
  lostFor_ = 0;
}

// Turns the view, works the trigger and reloads for one frame. Until the reaction delay has run
// out a target causes no turn and wantFire stays false, though lostFor_ already counts while the
// target is hidden.
void AutoPlayer::aimAndFire(eng::Engine& engine, float dt) {
  eng::TouchInput& in = engine.input();
  const SmoothMouseLook* l = look_.get();
  // The turn in degrees is divided by this, so that axis times sensitivity gives the degrees back.
  // At 220 degrees a second and dt 0.02 the limit is 4.4 degrees, an axis value of 1.1 at
  // sensitivity 4.
  const float sens = l && l->sensitivityAmt > 0 ? l->sensitivityAmt : 4;
  const eng::Camera* cam = camera_.get();
  const eng::Vec3 eye = cam ? cam->transform().position() : feet();
  const Angles view = viewAngles();
  Angles turn;
  bool wantFire = false;
  const bool hiding = cover_ == Cover::Hiding;
  if (target_ >= 0) {
    Soldier& s = soldiers_[static_cast<std::size_t>(target_)];
    if (!s.seen) lostFor_ += dt;
    if (reaction_.step(dt)) {
      const eng::Vec3 point = pointOf(s.torso, s.body);
      const Angles exact = anglesOf(point - eye);
      // The error shrinks only while the target is in sight; behind a wall the offset keeps its
      // size, and the view still follows the hidden point until the target is dropped.
      if (s.seen) aim_.track(dt);
      const Angles want{exact.yaw + aim_.offset.yaw, exact.pitch + aim_.offset.pitch};
      turn = boundedTurn(view, want, hand_.turnRate, dt);
      const Angles off = boundedTurn(view, exact, 0, 0);  // the whole way to the exact point
      const float offDegrees = std::sqrt(off.yaw * off.yaw + off.pitch * off.pitch);
      wantFire = s.seen && !hiding && offDegrees <= hand_.fireWithin;
    }
  } else if (walking_ && corner_ < path_.size()) {
    // Looking where it walks, level, so that what lies ahead comes into view.
    const eng::Vec3 d = path_[corner_] - feet();
    if (d.x * d.x + d.z * d.z > 0.01f) turn = boundedTurn(view, {anglesOf(d).yaw, 0}, hand_.turnRate * 0.5f, dt);
  }
  in.setAxis(ids_.lookX, turn.yaw / sens);
  in.setAxis(ids_.lookY, turn.pitch / sens);

  // The trigger: bursts while the aim is on, held throughout when spraying.
  if (style_ == Style::Spray) {
    triggerDown_ = true;
  } else if (!wantFire) {
    triggerDown_ = false;
    // Zero makes the next wanted shot press the trigger at once: the countdown drops below zero on
    // that frame and flips the trigger down, for a drawn burst of, say, 0.4 s.
    triggerLeft_ = 0;
  } else if ((triggerLeft_ -= dt) <= 0) {
    triggerDown_ = !triggerDown_;
    triggerLeft_ = triggerDown_ ? random_.range(hand_.burstMin, hand_.burstMax)
                                : random_.range(hand_.pauseMin, hand_.pauseMax);
  }

  // Reloads: an empty magazine at once, a half-empty one when nothing is in sight.
  reloadWait_ -= dt;
  const FPSPlayer* p = player_.get();
  const PlayerWeapons* weapons = p ? p->PlayerWeaponsComponent.get() : nullptr;
  const WeaponBehavior* w = weapons ? weapons->weaponAt(weapons->currentWeapon) : nullptr;
  // Half-empty is a strict test in whole rounds: of 30, 14 left reloads and 15 does not. The
  // three-second wait keeps the button from being pressed again on the next frames, while the
  // magazine may still read empty.
  if (w && w->doReload && w->ammo > 0 && reloadWait_ <= 0 &&
      (w->bulletsLeft == 0 || (style_ == Style::Player && target_ < 0 && sinceSeen_ > 2 &&
                               w->bulletsLeft * 2 < w->bulletsPerClip))) {
    in.pressButton(ids_.reload);
    reloadWait_ = 3;
    triggerDown_ = false;
  }
  in.setButton(ids_.fire, triggerDown_);
}

// The crouch button is treated as a toggle, so it is pressed only when the walker's state differs
// from the wanted one. The half-second wait gives that state time to change; an earlier second
// press could undo the first. A refused request isn't remembered, so callers repeat it.
void AutoPlayer::setCrouch(eng::Engine& engine, bool down) {
  const FPSPlayer* p = player_.get();
  const FPSRigidBodyWalker* walker = p ? p->FPSWalkerComponent.get() : nullptr;
  if (!walker || walker->crouched == down || crouchWait_ > 0) return;
  engine.input().pressButton(ids_.crouch);
  crouchWait_ = 0.5f;
}

// Searches outward in rings of 16 directions, 22.5 degrees apart, for a mesh point where a
// crouched eye is hidden from the threat. The first ring with such a point ends the search, so a
// spot there without a view beats one with a view in a wider ring. On failure coverPoint_ keeps
// its old value.
bool AutoPlayer::findCover(eng::Engine& engine, eng::Vec3 threat) {
  if (!nav_ || !nav_->hasMesh()) return false;
  eng::PhysicsWorld& physics = engine.ensureModule<eng::PhysicsWorld>();
  // Characters are taken out of the mask so that a soldier standing in the line doesn't pass for a
  // wall.
  const uint32_t walls = viewMask() & ~layers::bit(layers::kCharacters);
  const eng::Vec3 at = feet();
  eng::NavMeshHit here;
  if (!nav_->samplePosition(at, here, 2.5f)) return false;
  // Height of the player's position above the mesh, reused at the candidate spots: with 0.95 here,
  // a crouched eye is tested 1.4 above the mesh and a standing one 1.84.
  const float centre = at.y - here.position.y;
  constexpr float kRings[] = {1.5f, 3, 4.5f, 6, 8};
  constexpr int kDirections = 16;
  for (float r : kRings) {
    bool found = false;
    float best = 1e30f;
    for (int k = 0; k < kDirections; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / kDirections;
      eng::NavMeshHit hit;
      if (!nav_->samplePosition(here.position + eng::Vec3(std::cos(a) * r, 0, std::sin(a) * r), hit, 1.0f)) continue;
      const eng::Vec3 crouchEye = hit.position + eng::Vec3(0, centre + kCrouchEyeAboveCentre, 0);
      if (!physics.linecast(threat, crouchEye, walls, eng::QueryTriggers::Ignore)) continue;  // seen from there
      const eng::Vec3 standEye = hit.position + eng::Vec3(0, centre + kStandEyeAboveCentre, 0);
      // A place to peek from is worth a little more walking.
      const bool peek = !physics.linecast(standEye, threat, walls, eng::QueryTriggers::Ignore);
      // Within one ring, a spot 3.5 m away with a view costs 3.5 and beats one 3 m away without,
      // which costs 5.
      const float cost = flatDistance(hit.position, here.position) + (peek ? 0 : 2.0f);
      if (cost < best) {
        best = cost;
        coverPoint_ = hit.position;
        found = true;
      }
    }
    if (found) return true;
  }
  return false;
}

// Follows a mesh path with the move stick, planning again after a second, when the goal has
// shifted by more than 1.5 m, or when the corners are used up. If no path is found path_ stays
// empty, so the stick is centred and the next call tries again.
void AutoPlayer::walkToward(eng::Engine& engine, eng::Vec3 point) {
  eng::TouchInput& in = engine.input();
  const eng::Vec3 at = feet();
  if (!nav_ || !nav_->hasMesh()) return;
  if (replanIn_ <= 0 || flatDistance(point, moveGoal_) > 1.5f || corner_ >= path_.size()) {
    eng::NavMeshPath path;
    path_.clear();
    corner_ = 0;
    if (nav_->calculatePath(at, point, path)) {
      path_.assign(path.corners.begin(), path.corners.end());
      corner_ = path_.size() > 1 ? 1 : 0;
    }
    moveGoal_ = point;
    replanIn_ = kReplanSeconds;
  }
  while (corner_ < path_.size() && flatDistance(path_[corner_], at) < kCornerReached) ++corner_;
  if (corner_ >= path_.size()) {
    in.setAxis(ids_.moveX, 0);
    in.setAxis(ids_.moveY, 0);
    walking_ = false;
    return;
  }
  const eng::Vec3 d = path_[corner_] - at;
  const float len = std::sqrt(d.x * d.x + d.z * d.z);
  if (len < 1e-3f) return;
  const float yaw = viewAngles().yaw * 0.017453293f;
  // The stick is relative to the view, so the world direction is projected onto the view's flat
  // axes. Facing +x (yaw 90) with the corner toward +z, right is -z, which gives moveX -1 and
  // moveY 0: a step to the left.
  const eng::Vec3 fwd(std::sin(yaw), 0, std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
  const eng::Vec3 dir(d.x / len, 0, d.z / len);
  in.setAxis(ids_.moveX, eng::dot(dir, right));
  in.setAxis(ids_.moveY, eng::dot(dir, fwd));
  walking_ = true;
}

// Runs the cover states: None to Going when hurt, Going to Hiding on arrival, then Hiding and
// Peeking in turn until nobody has been seen for a while. coverLeft_ is the time left in the
// current state; coverCooldown_ delays the next search once cover is given up.
void AutoPlayer::coverStep(eng::Engine& engine, float dt) {
  coverLeft_ -= dt;
  coverCooldown_ -= dt;
  // Exactly 0 only in the step that noticed the loss of health: step sets it there and otherwise
  // adds a positive dt.
  const bool justHurt = sinceHurt_ == 0;
  switch (cover_) {
    case Cover::None:
      if (justHurt && coverCooldown_ <= 0 && threatKnown_ && findCover(engine, threat_)) {
        cover_ = Cover::Going;
        coverLeft_ = 6;  // give up on a place not reached by then
        replanIn_ = 0;
      }
      break;
    case Cover::Going:
      walkToward(engine, coverPoint_);
      // The 0.8 m here is wider than the 0.6 m at which walkToward ticks off a corner, so the walk
      // doesn't stop just short of arriving.
      if (flatDistance(feet(), coverPoint_) < kCornerReached + 0.2f) {
        cover_ = Cover::Hiding;
        coverLeft_ = random_.range(1.5f, 3.0f);
      } else if (coverLeft_ <= 0) {
        cover_ = Cover::None;
        coverCooldown_ = 2;
      }
      break;
    case Cover::Hiding:
      setCrouch(engine, true);
      if (coverLeft_ <= 0) {
        cover_ = Cover::Peeking;
        coverLeft_ = random_.range(2.0f, 3.5f);
      }
      break;
    case Cover::Peeking:
      setCrouch(engine, false);
      if (justHurt) {
        cover_ = Cover::Hiding;
        coverLeft_ = random_.range(1.5f, 3.0f);
      } else if (coverLeft_ <= 0) {
        if (sinceSeen_ > 3) {
          cover_ = Cover::None;  // nothing left to shoot from here: move on
          coverCooldown_ = 3;
        } else {
          coverLeft_ = random_.range(2.0f, 3.5f);
        }
      }
      break;
  }
  if (cover_ != Cover::Going && cover_ != Cover::None) {
    engine.input().setAxis(ids_.moveX, 0);
    engine.input().setAxis(ids_.moveY, 0);
    walking_ = false;
  }
}

// Leaves the stick to coverStep while a cover state is active. Otherwise it stands still with a
// target or for 1.5 s after the last sighting, then heads for the nearest living soldier, seen or
// not.
void AutoPlayer::advance(eng::Engine& engine, float dt) {
  (void)dt;
  if (cover_ != Cover::None) return;
  eng::TouchInput& in = engine.input();
  if (target_ >= 0 || sinceSeen_ < 1.5f) {
    // Standing to fight.
    in.setAxis(ids_.moveX, 0);
    in.setAxis(ids_.moveY, 0);
    walking_ = false;
    return;
  }
  setCrouch(engine, false);
  // Toward the nearest soldier still standing: the player knows they are ahead, not where.
  const eng::Vec3 at = feet();
  float best = 1e30f;
  const Soldier* goal = nullptr;
  for (const Soldier& s : soldiers_) {
    if (!alive(s)) continue;
    const float d = (s.body->transform().position() - at).sqrMagnitude();
    if (d < best) {
      best = d;
      goal = &s;
    }
  }
  if (!goal) {
    in.setAxis(ids_.moveX, 0);
    in.setAxis(ids_.moveY, 0);
    walking_ = false;
    return;
  }
  walkToward(engine, goal->body->transform().position());
}

std::string AutoPlayer::state() const {
  static constexpr const char* kCover[] = {"none", "going", "hiding", "peeking"};
  const Angles v = viewAngles();
  const eng::Vec3 at = feet();
  const FPSPlayer* p = player_.get();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "seen=%d target=%d react=%d aim=%.1f fire=%d cover=%s walk=%d view=%.0f,%.0f at=%.1f,%.1f,%.1f hp=%.0f",
                seenCount_, target_, reaction_.running && reaction_.waited >= reaction_.delay ? 1 : 0, aim_.size,
                triggerDown_ ? 1 : 0, kCover[static_cast<int>(cover_)], walking_ ? 1 : 0, v.yaw, v.pitch, at.x, at.y,
                at.z, p ? p->hitPoints : 0.0f);
  return buf;
}

// Runs the clocks, then looks, decides and acts. The negated dt test also turns away NaN, and
// health below 1 counts as dead, which lets go of fire and movement.
void AutoPlayer::step(eng::Engine& engine, float dt) {
  if (!bound_ || style_ == Style::Idle || !(dt > 0)) return;
  FPSPlayer* p = player_.get();
  if (!p || p->hitPoints < 1) {
    releaseAll(engine);
    return;
  }
  time_ += dt;
  replanIn_ -= dt;
  crouchWait_ -= dt;
  look(engine);
  sinceSeen_ = seenCount_ > 0 ? 0 : sinceSeen_ + dt;
  if (p->hitPoints < lastHp_ - 0.01f) {
    sinceHurt_ = 0;
    // Where the fire comes from, as the hit marker and the noise tell: the nearest soldier.
    const eng::Vec3 at = feet();
    // Unseen soldiers count too, so the threat may be someone behind the player. With nobody alive
    // the old threat_ stays.
    float best = 1e30f;
    for (const Soldier& s : soldiers_) {
      if (!alive(s)) continue;
      const float d = (s.body->transform().position() - at).sqrMagnitude();
      if (d < best) {
        best = d;
        threat_ = pointOf(s.torso, s.body);
        threatKnown_ = true;
      }
    }
  } else {
    sinceHurt_ += dt;
  }
  lastHp_ = p->hitPoints;
  chooseTarget();
  if (style_ == Style::Player) {
    coverStep(engine, dt);
    advance(engine, dt);
  }
  aimAndFire(engine, dt);
}

}  // namespace autoplay
