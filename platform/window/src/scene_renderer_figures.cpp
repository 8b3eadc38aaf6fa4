// Posing the characters' figures: a few boxes, capsules and spheres per figure, placed from the
// animator's parameters and states and the distance the figure moved since the last frame.
// The gun in the hands is the figure's FigureGun, the pieces of its weapon's model. The pieces
// join the renderers' instanced batches: the boxes' and cylinders' batches and two coarse round
// meshes of their own, so any number of figures adds at most two draw calls to a scene's own.
#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/window/src/scene_renderer.h"

namespace eng::gl {

namespace {

constexpr int kCrouching = Animator::stringToHash("Crouching");
constexpr int kEngaging = Animator::stringToHash("Engaging");
constexpr int kFireState = Animator::stringToHash("Fire");
constexpr int kReloadState = Animator::stringToHash("Reload");
constexpr int kGrenadeState = Animator::stringToHash("Grenade");
constexpr int kStaggerState = Animator::stringToHash("Stagger");
constexpr int kCrouchState = Animator::stringToHash("Crouch");
constexpr int kDeadState = Animator::stringToHash("Dead");

// Proportions of a 1.8 m figure, metres.
constexpr float kHipY = 0.95f, kHipX = 0.11f, kThigh = 0.47f, kShin = 0.46f, kFootY = 0.06f;
constexpr float kWaistY = 1.02f, kShoulderY = 1.44f, kShoulderX = 0.23f, kUpperArm = 0.3f, kForearm = 0.29f;
constexpr float kHeadY = 1.66f;

float smooth01(float t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

// The middle joint of a limb from its root to its end, bending towards `hint`.
Vec3 bend(Vec3 root, Vec3 end, float a, float b, Vec3 hint) {
  Vec3 d = end - root;
  float len = d.magnitude();
  const Vec3 dir = len > 1e-5f ? d / len : Vec3::down();
  len = clamp(len, std::fabs(a - b) + 1e-3f, a + b - 1e-3f);
  const float along = (a * a - b * b + len * len) / (2 * len);
  const float h = std::sqrt(std::max(a * a - along * along, 0.0f));
  Vec3 side = hint - dir * dot(hint, dir);
  if (side.sqrMagnitude() < 1e-8f) side = Vec3::forward() - dir * dir.z;
  return root + dir * along + side.normalized() * h;
}

}  // namespace

void SceneRenderer::poseFigures(Engine& engine) {
  figureParts_.clear();
  figureSkins_.clear();
  shadows_.clear();
  const double now = engine.time().time;
  for (Component* c : engine.liveComponents(TypeInfo::of<Figure>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine || !c->isActiveAndEnabled()) continue;
    auto* f = static_cast<Figure*>(c);
    if (const Renderer* skin = f->skin.get()) {
      figureSkins_.push_back(skin);
      if (!skin->isVisible()) continue;  // nor its disc: the player's body in first person
    }
    addShadow(*f);
    // The gun out: the first held gun whose object shows, or the figure's own.
    const FigureGun* held = f->armed ? &f->gun : nullptr;
    if (f->armed && !f->heldGuns.empty()) {
      held = nullptr;
      for (const FigureHeldGun& h : f->heldGuns)
        if (const GameObject* o = h.shownWith.get(); o && o->activeSelf()) {
          held = &h.gun;
          break;
        }
    }
    const bool armed = held != nullptr;
    const Transform& t = f->transform();
    const int layer = f->gameObject().layer();
    const Vec3 origin = t.position();
    Vec3 facing = t.forward();
    facing.y = 0;
    if (facing.sqrMagnitude() < 1e-6f) facing = Vec3::forward();
    const Quat yaw = lookRotation(facing.normalized(), Vec3::up());
    const Quat toLocal = yaw.inverse();
    const float s = std::isfinite(f->height) && f->height > 0.1f ? f->height / 1.8f : 1.0f;

    // Motion since the last frame: the cycle advances by the ground covered.
    FigurePoseState& ps = f->pose;
    float dt = ps.started ? static_cast<float>(now - ps.lastTime) : 0.0f;
    if (!(dt >= 0) || dt > 0.5f) dt = 0;
    Vec3 moved = ps.started ? origin - ps.lastPosition : Vec3::zero();
    moved.y = 0;
    if (moved.sqrMagnitude() > 9) moved = Vec3::zero();  // a respawn or a teleport
    ps.started = true;
    ps.lastPosition = origin;
    ps.lastTime = now;
    const float dist = moved.magnitude();
    if (dt > 0) ps.speed += (dist / dt - ps.speed) * std::min(1.0f, dt * 8);
    const float runSpeed = std::isfinite(f->runSpeed) && f->runSpeed > 0.5f ? f->runSpeed : 4.5f;
    const float walk = clamp01(ps.speed / 1.2f);
    const float run = clamp01((ps.speed - 0.5f * runSpeed) / (0.5f * runSpeed));
    const float stride = (0.55f + 0.45f * run) * s;
    ps.phase = std::fmod(ps.phase + dist * kPi / stride, 2 * kPi);
    Vec3 moveDir = dist > 1e-5f ? toLocal * (moved / dist) : Vec3::forward();
    moveDir.y = 0;
    moveDir = moveDir.sqrMagnitude() > 1e-6f ? moveDir.normalized() : Vec3::forward();

    // What the animator says.
    const Animator* anim = f->animator.get();
    bool crouching = false, engaging = true, dead = false;
    int state = 0;
    float stateTime = 0;
    if (anim && !anim->destroyed()) {
      dead = !anim->isActiveAndEnabled();
      if (anim->hasParameter(kCrouching)) crouching = anim->getBool(kCrouching);
      if (anim->hasParameter(kEngaging)) engaging = anim->getBool(kEngaging);
      const AnimatorStateInfo info = anim->currentState(0);
      state = info.nameHash;
      stateTime = clamp01(info.normalizedTime);
      if (state == kCrouchState) crouching = true;
      if (state == kDeadState) dead = true;
    }
    ps.crouch += ((crouching && !dead ? 1.0f : 0.0f) - ps.crouch) * std::min(1.0f, dt * (dead ? 4.0f : 10.0f));
    ps.fall = dead ? ps.fall + dt : 0;
    const float cr = clamp01(ps.crouch);

    // The aim, in the figure's frame.
    Vec3 aimDir = Vec3::forward();
    if (GameObject* a = f->aim.get()) aimDir = toLocal * a->transform().forward();
    if (!engaging) aimDir = aimDir + Vec3(0, -0.45f, 0);
    if (state == kReloadState) aimDir = Vec3(-0.35f, -0.55f, 0.8f);
    if (state == kFireState) aimDir = aimDir + Vec3(0, 0.12f * (1 - stateTime), 0);
    if (dead) aimDir = Vec3(0.3f, -1, 0.3f);  // the rifle drops along the body
    aimDir = aimDir.sqrMagnitude() > 1e-6f ? aimDir.normalized() : Vec3::forward();
    // The chest turns part of the way to the aim; the arms do the rest.
    Vec3 flatAim(aimDir.x, 0, aimDir.z);
    float turn = flatAim.sqrMagnitude() > 1e-6f ? std::atan2(flatAim.x, flatAim.z) * kRad2Deg : 0;
    turn = clamp(turn, -60, 60) * 0.7f;
    float lean = 12 * cr + 10 * run * (1 - cr);
    if (state == kStaggerState) lean -= 25 * std::sin(kPi * stateTime);

    // Lower body.
    const float bob = (0.025f * walk + 0.04f * run) * std::fabs(std::sin(ps.phase));
    const float hipY = (kHipY - 0.4f * cr) * s - bob * s;
    const Vec3 hipC(0, hipY, 0);
    Vec3 feet[2], hips[2];
    for (int side = 0; side < 2; ++side) {
      const float sx = side == 0 ? -1.0f : 1.0f;  // left, right
      const float ph = ps.phase + (side == 0 ? 0 : kPi);
      const float swing = std::sin(ph) * walk * (1 - cr) * 0.5f * stride;
      const float lift = std::max(0.0f, std::cos(ph)) * (0.08f * walk + 0.12f * run) * (1 - cr) * s;
      hips[side] = hipC + Vec3(sx * kHipX * s, 0, 0);
      const Vec3 crouchFoot(sx * 0.16f * s, kFootY * s, (side == 0 ? 0.32f : -0.22f) * s * cr);
      feet[side] = Vec3(sx * kHipX * s, kFootY * s + lift, 0) + moveDir * swing;
      feet[side] = feet[side] * (1 - cr) + crouchFoot * cr;
    }

    // Upper body: a frame turned about the waist and leaning forward.
    const Quat chest = angleAxis(turn, Vec3::up()) * angleAxis(lean, Vec3::right());
    const Vec3 waist(0, hipY + (kWaistY - kHipY) * s, 0);
    auto up = [&](Vec3 p) { return waist + chest * ((p - Vec3(0, kWaistY, 0)) * s); };
    const Vec3 shoulders[2] = {up({-kShoulderX, kShoulderY, 0}), up({kShoulderX, kShoulderY, 0})};
    const Vec3 head = up({0, kHeadY, 0.02f});

    // The gun: its butt in the right shoulder's pocket, along the aim; a pistol at arm's length.
    const float kick = state == kFireState ? 0.06f * (1 - stateTime) : 0.0f;
    const Vec3 gunRight = cross(Vec3::up(), aimDir).sqrMagnitude() > 1e-6f ? cross(Vec3::up(), aimDir).normalized() : Vec3::right();
    const Vec3 gunUp = cross(aimDir, gunRight);
    const Vec3 stock = up({0.1f, kShoulderY - 0.06f, 0.1f}) - aimDir * kick * s;
    const FigureGun& gun = held ? *held : f->gun;
    const bool pistol = gun.pistol;
    const float toGrip = pistol ? 0.42f : clamp(std::isfinite(gun.stock) ? gun.stock : 0.3f, 0.05f, 0.6f);
    const float foreGrip = clamp(std::isfinite(gun.foreGrip) ? gun.foreGrip : 0.3f, 0.0f, 0.45f);
    const Vec3 grip = stock + aimDir * toGrip * s;
    Vec3 hands[2] = {grip + (aimDir * foreGrip - gunUp * 0.04f) * s, grip - gunUp * 0.06f * s};
    if (pistol) hands[0] = hands[1] - gunUp * 0.02f * s;  // both hands on the grip
    if (state == kReloadState) hands[0] = stock + aimDir * 0.3f * s - gunUp * (0.14f + 0.1f * std::sin(kPi * stateTime)) * s;
    if (state == kGrenadeState) {  // the right arm swings over the shoulder and throws
      const float k = smooth01(stateTime * 1.5f);
      hands[1] = shoulders[1] + chest * (Vec3(0.05f, 0.3f - 0.3f * k, -0.25f + 0.75f * k) * s);
    }
    if (!armed || dead) {
      for (int side = 0; side < 2; ++side) {
        const float sw = std::sin(ps.phase + (side == 0 ? kPi : 0)) * (0.15f * walk + 0.25f * run) * (1 - cr);
        hands[side] = shoulders[side] + chest * (Vec3(side == 0 ? -0.04f : 0.04f, -0.55f + 0.1f * run, sw) * s);
      }
    }

    // Dead: the knees give, then the figure tips over backwards about its feet.
    const float fallK = smooth01(ps.fall / 0.8f);
    const Quat fallRot = angleAxis(-85 * fallK, Vec3::right());
    const Vec3 pivot(0, 0, -0.1f * s);
    const Quat whole = yaw * fallRot;
    const Vec3 lift(0, 0.12f * s * fallK, 0);
    auto world = [&](Vec3 p) { return origin + yaw * (fallRot * (p - pivot) + pivot + lift); };

    auto emit = [&](std::size_t mesh, Vec3 centre, Quat localRot, Vec3 size, Color col) {
      FigurePart part;
      part.layer = layer;
      part.mesh = static_cast<unsigned char>(mesh);
      const Quat q = whole * localRot;
      const Vec3 p = world(centre);
      part.in.rot[0] = q.x, part.in.rot[1] = q.y, part.in.rot[2] = q.z, part.in.rot[3] = q.w;
      part.in.pos[0] = p.x, part.in.pos[1] = p.y, part.in.pos[2] = p.z;
      part.in.scale[0] = size.x, part.in.scale[1] = size.y, part.in.scale[2] = size.z;
      part.in.color[0] = col.r, part.in.color[1] = col.g, part.in.color[2] = col.b, part.in.color[3] = 1;
      figureParts_.push_back(part);
    };
    // A limb piece from a to b, `thick` across.
    auto limb = [&](Vec3 a, Vec3 b, float thick, Color col) {
      Vec3 d = b - a;
      const float len = d.magnitude();
      const Vec3 dir = len > 1e-5f ? d / len : Vec3::up();
      Vec3 ref = Vec3::forward() - dir * dir.z;
      if (ref.sqrMagnitude() < 1e-6f) ref = Vec3::right() - dir * dir.x;
      emit(kFigureLimbMesh, (a + b) * 0.5f, lookRotation(ref, dir), Vec3(thick, len + thick, thick), col);
    };
    const FigureColors& k = f->colors;
    const std::size_t box = meshIndex(MeshKind::Box);
    for (int side = 0; side < 2; ++side) {
      const Vec3 knee = bend(hips[side], feet[side], kThigh * s, kShin * s, Vec3::forward());
      limb(hips[side], knee, 0.15f * s, k.trousers);
      limb(knee, feet[side], 0.12f * s, k.trousers);
      emit(box, feet[side] + Vec3(0, -0.02f * s, 0.05f * s), Quat::identity(), Vec3(0.12f, 0.09f, 0.26f) * s, k.boots);
      const float sx = side == 0 ? -1.0f : 1.0f;
      if (!f->headAndArms) continue;
      const Vec3 hint = chest * Vec3(sx * 0.6f, -1, armed ? -0.3f : -0.6f);
      const Vec3 elbow = bend(shoulders[side], hands[side], kUpperArm * s, kForearm * s, hint);
      limb(shoulders[side], elbow, 0.12f * s, k.uniform);
      limb(elbow, hands[side], 0.1f * s, k.uniform);
      emit(kFigureRoundMesh, hands[side], Quat::identity(), Vec3(0.09f, 0.09f, 0.09f) * s, k.skin);
    }
    emit(box, hipC + Vec3(0, 0.04f * s, 0), Quat::identity(), Vec3(0.36f, 0.2f, 0.22f) * s, k.trousers);
    emit(box, up({0, 1.24f, 0}), chest, Vec3(0.44f, 0.46f, 0.24f) * s, k.uniform);
    emit(box, up({0, 1.28f, 0.01f}), chest, Vec3(0.4f, 0.3f, 0.28f) * s, k.gear);  // the vest
    if (!f->headAndArms) continue;
    emit(kFigureRoundMesh, head, chest, Vec3(0.22f, 0.25f, 0.23f) * s, k.skin);
    emit(kFigureRoundMesh, head + chest * Vec3(0, 0.06f, -0.01f) * s, chest, Vec3(0.27f, 0.18f, 0.29f) * s, k.gear);
    if (armed) {
      const Quat gunRot = lookRotation(aimDir, gunUp);
      const int parts = std::clamp(gun.count, 0, FigureGun::kMaxParts);
      for (int i = 0; i < parts; ++i) {
        const FigureGunPart& g = gun.parts[i];
        const MeshKind mesh = g.mesh == MeshKind::Cylinder || g.mesh == MeshKind::Sphere ? g.mesh : MeshKind::Box;
        const Vec3 c = gunRot * g.centre;
        emit(meshIndex(mesh), grip + c * s, gunRot * g.rotation, g.size * s, g.color);
      }
    }
  }
  std::sort(figureSkins_.begin(), figureSkins_.end());
}

}  // namespace eng::gl
