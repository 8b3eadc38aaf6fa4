#pragma once
// A character drawn as an articulated figure (head, torso, upper and lower arms and legs, the
// weapon in its hands) instead of a mesh. The drawing backend poses it every frame from the
// animator's parameters and states and from how far the object moved: idle, walk and run
// cycles paced by the speed, crouch, aim along the `aim` object's forward, recoil, reload, a
// stagger, and a fall once the animator is switched off or in its "Dead" state. Headless nothing
// reads it; posing never writes to the animator, the transforms or the physics.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/render.h"

namespace eng {

class Animator;

// Colours of one side, so that a team reads at a glance.
struct FigureColors {
  Color uniform{0.2f, 0.2f, 0.22f, 1};  // torso and upper arms
  Color trousers{0.15f, 0.15f, 0.17f, 1};
  Color gear{0.7f, 0.1f, 0.1f, 1};  // helmet, vest, armbands
  Color skin{0.86f, 0.66f, 0.5f, 1};
  Color boots{0.08f, 0.07f, 0.06f, 1};
  Color weapon{0.1f, 0.1f, 0.1f, 1};
};

// What the drawing backend keeps between frames for one figure (never game state).
struct FigurePoseState {
  bool started = false;
  Vec3 lastPosition;
  float phase = 0;        // walk cycle, radians
  float speed = 0;        // smoothed ground speed, m/s
  float crouch = 0;       // 0 standing .. 1 crouched
  float fall = 0;         // seconds since the animator stopped
  double lastTime = 0;
};

// One piece of the gun in a figure's hands, in the gun's frame: the grip at the origin, the
// muzzle along +z, metres for a 1.8 m figure.
struct FigureGunPart {
  MeshKind mesh = MeshKind::Box;  // Box, Cylinder or Sphere
  Vec3 centre{0, 0, 0};
  Vec3 size{0, 0, 0};
  Quat rotation = Quat::identity();
  Color color{0.1f, 0.1f, 0.1f, 1};
};

// The shape of the gun in a figure's hands (the weapons' models build it); the default is a
// plain rifle.
struct FigureGun {
  static constexpr int kMaxParts = 8;
  FigureGunPart parts[kMaxParts] = {
      {.centre = {0, 0, 0.02f}, .size = {0.06f, 0.1f, 0.38f}},
      {.mesh = MeshKind::Cylinder, .centre = {0, 0.01f, 0.4f}, .size = {0.025f, 0.36f, 0.025f}, .rotation = {0.7071068f, 0, 0, 0.7071068f}},
      {.centre = {0, -0.12f, 0.1f}, .size = {0.04f, 0.16f, 0.07f}},
      {.centre = {0, -0.02f, -0.3f}, .size = {0.045f, 0.1f, 0.24f}},
  };
  int count = 4;
  float stock = 0.42f;     // how far behind the grip its butt reaches (into the shoulder)
  float foreGrip = 0.3f;   // where the leading hand holds it, ahead of the grip
  bool pistol = false;     // held out at arm's length in both hands
};

// A gun that shows while an object of the scene is active (the player's third-person weapon
// models say which weapon is out).
struct FigureHeldGun {
  ObjectRef shownWith;
  FigureGun gun;
};

class Figure : public Behaviour<Figure> {
 public:
  FigureColors colors;
  float height = 1.8f;          // standing, feet at the object's origin
  bool armed = true;            // a gun in the hands
  FigureGun gun;
  // When not empty: the gun of the first entry whose object is active, unarmed while none is.
  std::vector<FigureHeldGun> heldGuns;
  // Drawn in place of this renderer: only while it is visible, and the renderer itself never is.
  Ref<Renderer> skin;
  bool headAndArms = true;      // false: legs and trunk only (the body seen from its own eyes)
  Ref<Animator> animator;       // read for the pose; none: moves by its speed only
  ObjectRef aim;                // its forward is the aim direction; none: the object's forward
  float runSpeed = 4.5f;        // the speed at which the cycle is a full run

  FigurePoseState pose;         // the drawing backend's own
};

}  // namespace eng
