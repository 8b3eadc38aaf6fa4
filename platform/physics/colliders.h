#pragma once
// Colliders: the shapes that take part in contacts, triggers and queries.
//
// A collider takes part while it is enabled and its object is active; it belongs to the nearest
// Rigidbody on its object or above it. Non-trigger colliders of one rigid body form its shape
// (one collider centred on the body is used as it is, anything else as a compound); a collider
// without a rigid body is static (moving its transform by hand moves
// it at the next physics step). Sizes follow the transform's scale. A collider enabled (or
// added) takes part from the next query or step, with the field values it has by then; later
// changes to sizes or isTrigger are picked up at the next physics step (materials are read at
// every contact), and disabling or destroying takes effect at once. Queries read the object's
// layer as it is now.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/base/math.h"
#include "platform/physics/types.h"

namespace eng {

class PhysicsWorld;

namespace physics_detail {
struct ColliderState;
struct BodyState;
struct JointState;
class WorldImpl;
// A component's link to the world's state about it. A copied component starts unlinked.
template <class T>
struct Link {
  T* p = nullptr;
  Link() = default;
  Link(const Link&) {}
  Link& operator=(const Link&) { return *this; }
};
}  // namespace physics_detail

enum class ColliderShape : uint8_t { None, Box, Sphere, Capsule, Mesh };

// A collider's shape placed in the world from its transform: the centre frame and the sizes
// after scaling.
struct ColliderGeometry {
  ColliderShape shape = ColliderShape::None;
  Vec3 position;          // the centre
  Quat rotation;
  Vec3 halfExtents;       // box
  float radius = 0;       // sphere and capsule
  float halfHeight = 0;   // capsule: half the straight part between the two half-spheres
  int axis = 1;           // capsule: 0 = x, 1 = y, 2 = z
  Vec3 scale = Vec3::one();  // mesh: applied to the vertices
  uint32_t meshVersion = 0;  // mesh
  bool convex = false;       // mesh
  bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Behaviour<Collider> {
 public:
  bool isTrigger = false;
  std::shared_ptr<PhysicMaterial> material;  // null: the default material

  ~Collider() override;

  virtual ColliderShape shapeType() const { return ColliderShape::None; }
  ColliderGeometry geometry() const;
  // The world-space box around the collider, from its current transform (also while disabled).
  Bounds bounds() const;
  // The rigid body this collider moves with, if any.
  Rigidbody* attachedRigidbody() const;
  // The point of the collider nearest to p (p itself when inside). Meshes use their bounds.
  Vec3 closestPoint(Vec3 p) const;
  // Appends the collider's surface in world space; triangles are wound so that
  // cross(b - a, c - a) points out of the shape. Spheres and capsules are coarse.
  void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
  // Whether the collider currently takes part in physics.
  bool inWorld() const { return state_.p != nullptr; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  // The shape in the collider's own space, before the transform; subclasses fill it in.
  virtual void localGeometry(ColliderGeometry&) const {}
  virtual void appendLocalTriangles(std::vector<Vec3>&, std::vector<int>&) const {}

 private:
  friend class physics_detail::WorldImpl;
  physics_detail::Link<physics_detail::ColliderState> state_;
  physics_detail::Link<PhysicsWorld> world_;
};

class BoxCollider : public Behaviour<BoxCollider, Collider> {
 public:
  Vec3 center;
  Vec3 size = Vec3::one();
  ColliderShape shapeType() const override { return ColliderShape::Box; }

 protected:
  void localGeometry(ColliderGeometry& g) const override;
};

class SphereCollider : public Behaviour<SphereCollider, Collider> {
 public:
  Vec3 center;
  float radius = 0.5f;
  ColliderShape shapeType() const override { return ColliderShape::Sphere; }

 protected:
  void localGeometry(ColliderGeometry& g) const override;
};

// A cylinder with half-sphere ends; height counts the ends too.
class CapsuleCollider : public Behaviour<CapsuleCollider, Collider> {
 public:
  Vec3 center;
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // the long axis: 0 = x, 1 = y, 2 = z
  ColliderShape shapeType() const override { return ColliderShape::Capsule; }

 protected:
  void localGeometry(ColliderGeometry& g) const override;
};

// Triangles in the object's own space. A non-convex mesh is for static level geometry (on a
// kinematic rigid body it moves with it; on a dynamic one it does not push the body). A convex
// mesh uses the hull of its vertices and may sit on any rigid body.
class MeshCollider : public Behaviour<MeshCollider, Collider> {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  ColliderShape shapeType() const override { return ColliderShape::Mesh; }
  void setMesh(std::vector<Vec3> v, std::vector<int> t);
  // Call after editing vertices or triangles in place; the shape is rebuilt at the next step.
  void meshChanged() { ++meshVersion_; }
  uint32_t meshVersion() const { return meshVersion_; }

 protected:
  void localGeometry(ColliderGeometry& g) const override;
  void appendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& i) const override;

 private:
  uint32_t meshVersion_ = 0;
};

}  // namespace eng
