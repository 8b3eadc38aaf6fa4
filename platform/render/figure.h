#pragma once
// A character drawn as an articulated figure (head, torso, upper and lower arms and legs, the
// weapon in its hands) instead of a mesh. The drawing backend poses it every frame from the
// animator's parameters and states and from how far the object moved: idle, walk and run
// cycles paced by the speed, crouch, aim along the `aim` object's forward, recoil, reload, a
// stagger, and a fall once the animator is switched off (the character died). Headless nothing
// reads it; posing never writes to the animator, the transforms or the physics.
#include <cstdint>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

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

// The shape of the gun in its hands.
enum class FigureWeapon : uint8_t { Rifle, Pistol, Smg, Shotgun, Sniper, Lmg };

class Figure : public Behaviour<Figure> {
 public:
  FigureColors colors;
  float height = 1.8f;          // standing, feet at the object's origin
  bool armed = true;            // a gun in the hands
  FigureWeapon weapon = FigureWeapon::Rifle;
  Ref<Animator> animator;       // read for the pose; none: moves by its speed only
  ObjectRef aim;                // its forward is the aim direction; none: the object's forward
  float runSpeed = 4.5f;        // the speed at which the cycle is a full run

  FigurePoseState pose;         // the drawing backend's own
};

}  // namespace eng
