#pragma once
// What a blast does to one collider in reach, shared by explosives and mines: damage by the
// collider's layer and a push for its physics body. Each receiving object takes one blast once,
// however many of its colliders are in reach.
#include <vector>

#include "platform/base/math.h"

namespace eng {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace blast {

enum class Kind { Explosive, Mine };

// Damage (`amount` ≥ 1 already checked by the caller) to what the collider's object carries.
// `done` lists the objects already hurt by this blast.
void hurt(eng::Collider& col, float amount, eng::Vec3 centre, eng::Transform* source, Kind kind,
          std::vector<eng::GameObject*>& done);
// The explosion push of the collider object's physics body: blastForce × its mass from `centre`,
// upward modifier 3; once per body and blast (`pushed`). Returns the body, or null.
eng::Rigidbody* push(eng::Collider& col, float blastForce, eng::Vec3 centre, float radius,
                     std::vector<eng::Rigidbody*>& pushed);

}  // namespace blast
