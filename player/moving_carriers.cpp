// The lift and the moving platform.
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/types.h"
#include "player/moving_elevator.h"
#include "player/moving_platform.h"
#include "weapons/object_pool.h"
#include "weapons/shell_ejection.h"

namespace {
// A shell that lands on a moving carrier would ride it off into the level: back to the pool.
void recycleShell(eng::Engine& e, const eng::Collision& c) {
  // Anything that is not on the shell layer or has no ShellEjection is left alone, and without a
  // pool in the scene the shell stays where it is.
  eng::GameObject* o = c.object;
  if (!o || o->layer() != layers::kShells) return;
  ShellEjection* shell = o->getComponent<ShellEjection>();
  if (!shell) return;
  if (PelloObjectPool* pool = e.findComponent<PelloObjectPool>()) pool->RecyclePooledObj(shell->RBPoolIndex, o);
}
}  // namespace

// --- MovingElevator ------------------------------------------------------------------------

void MovingElevator::update() {
  eng::Transform& t = transform();
  // The lift's position on its first update becomes the upper end, replacing any earlier pointA.
  if (!started_) {
    pointA = t.position();
    started_ = true;
  }
  const float y = t.position().y;
  // The direction changes only past an end and is kept in between. With ends at 10 and 0, the lift
  // turns down above 10 and up again below 0.
  if (y > pointA.y)
    direction = -1;
  else if (y < pointB.y)
    direction = 1;
  // The factor 60 makes speed a distance per sixtieth of a second: 0.05 moves 3 units a second at
  // any frame rate.
  t.translate(eng::Vec3(0, engine().time().deltaTime * 60 * speed * direction, 0), eng::Space::World);
}

void MovingElevator::onCollisionEnter(const eng::Collision& collision) { recycleShell(engine(), collision); }

// The ends are world positions, so they must shift with the world or the lift would turn at the
// wrong heights.
void MovingElevator::OnWorldShift(eng::Vec3 offset) {
  pointA = pointA + offset;
  pointB = pointB + offset;
}

// --- MovingPlatform ------------------------------------------------------------------------

void MovingPlatform::update() {
  eng::Transform& t = transform();
  const float z = t.position().z;
  if (z < pointA.z)
    direction = 1;
  else if (z > pointB.z)
    direction = -1;
  const float d = engine().time().deltaTime * 60 * speed * direction;
  // Only z decides the turn, while x moves by the same amount the opposite way, giving a diagonal
  // path.
  t.translate(eng::Vec3(-d, 0, d), eng::Space::World);
}

void MovingPlatform::onCollisionEnter(const eng::Collision& collision) { recycleShell(engine(), collision); }

void MovingPlatform::OnWorldShift(eng::Vec3 offset) {
  pointA = pointA + offset;
  pointB = pointB + offset;
}
