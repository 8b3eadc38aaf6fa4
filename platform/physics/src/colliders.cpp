/*
 * Turns collider settings into world-space shapes, answers bounds and nearest-point queries on
 * them, and lists their triangles. The concrete collider fills a ColliderGeometry in its own space
 * and toWorld applies the transform; the result is worked out afresh at every call, so queries
 * follow a moved or rescaled object. Mesh geometry carries no points, so mesh queries go back to
 * the collider's own vertex array. Enabling a collider registers it with the physics world, and
 * disabling or destroying it takes it out again.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace {

Vec3 absV(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float at(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
Vec3 unit(int i) { return i == 0 ? Vec3::right() : (i == 1 ? Vec3::up() : Vec3::forward()); }

// Half-size of the world box around a rotated box of half-extents he.
Vec3 rotatedExtents(Quat q, Vec3 he) {
  // Each half-axis is rotated on its own, and the absolute parts are summed, giving the furthest
  // reach along each world axis. Half-extents (1, 1, 1) turned 45 degrees about y give about
  // (1.41, 1, 1.41).
  const Vec3 ax = absV(q * Vec3(he.x, 0, 0)), ay = absV(q * Vec3(0, he.y, 0)), az = absV(q * Vec3(0, 0, he.z));
  return ax + ay + az;
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = ab.sqrMagnitude();
  // A segment of no length, such as a capsule squeezed to a sphere, would divide by zero below.
  if (len2 <= 0) return a;
  return a + ab * clamp01(dot(p - a, ab) / len2);
}

// The two end-sphere centres of a capsule in world space.
void capsuleEnds(const ColliderGeometry& g, Vec3& a, Vec3& b) {
  const Vec3 axis = g.rotation * unit(g.axis);
  a = g.position - axis * g.halfHeight;
  b = g.position + axis * g.halfHeight;
}

// Rings of points around a sphere (or a capsule: the two halves pulled apart along the axis),
// then triangles between neighbouring rings, turned to face outwards.
void appendRound(const ColliderGeometry& g, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  // Four latitude steps give rings at -90, -45, 0, 45 and 90 degrees. A sphere adds 5 rings of 8
  // points, 40 vertices; a capsule with a straight part adds 6 rings, 48 vertices.
  constexpr int kRings = 4, kSegments = 8;
  const int axis = g.shape == ColliderShape::Capsule ? g.axis : 1;
  const Vec3 up = unit(axis), side1 = unit((axis + 1) % 3), side2 = unit((axis + 2) % 3);
  const float half = g.shape == ColliderShape::Capsule ? g.halfHeight : 0;
  const int base = int(vertices.size());
  // Ring 0 is the bottom pole, ring kRings the top; capsules repeat the equator ring.
  std::vector<float> ringHeights;   // offset along the axis
  std::vector<float> ringRadii;
  for (int r = 0; r <= kRings; ++r) {
    const float lat = -kPi / 2 + kPi * float(r) / kRings;
    const float h = std::sin(lat) * g.radius, rad = std::cos(lat) * g.radius;
    // The equator is pushed twice, once for each end of the straight part, so the quads between
    // the two copies form the cylinder wall.
    if (r * 2 == kRings && half > 0) {
      ringHeights.push_back(h - half);
      ringRadii.push_back(rad);
      ringHeights.push_back(h + half);
      ringRadii.push_back(rad);
    } else {
      ringHeights.push_back(h + (r * 2 < kRings ? -half : half));
      ringRadii.push_back(rad);
    }
  }
  const int rings = int(ringHeights.size());
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const float lon = 2 * kPi * float(s) / kSegments;
      const Vec3 local = up * ringHeights[r] + (side1 * std::cos(lon) + side2 * std::sin(lon)) * ringRadii[r];
      vertices.push_back(g.position + g.rotation * local);
    }
  // The core the surface wraps around: the capsule's inner segment, or just the centre for a
  // sphere. Outward is judged as the direction away from it.
  Vec3 a, b;
  if (g.shape == ColliderShape::Capsule) {
    capsuleEnds(g, a, b);
  } else {
    a = b = g.position;
  }
  auto tri = [&](int i0, int i1, int i2) {
    const Vec3 p0 = vertices[base + i0], p1 = vertices[base + i1], p2 = vertices[base + i2];
    const Vec3 n = cross(p1 - p0, p2 - p0);
    if (n.sqrMagnitude() < 1e-12f) return;  // the collapsed pole rings
    const Vec3 c = (p0 + p1 + p2) / 3.0f;
    // The normal is compared with the direction from the nearest core point to the triangle's
    // middle; when they disagree, the last two corners are swapped. The callers below therefore
    // need not care about winding.
    const bool outward = dot(n, c - closestOnSegment(c, a, b)) >= 0;
    indices.push_back(base + i0);
    indices.push_back(base + (outward ? i1 : i2));
    indices.push_back(base + (outward ? i2 : i1));
  };
  for (int r = 0; r + 1 < rings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      // Wraps the last segment back to the first, so segment 7 joins segment 0 and the ring
      // closes.
      const int s1 = (s + 1) % kSegments;
      const int i00 = r * kSegments + s, i01 = r * kSegments + s1;
      const int i10 = (r + 1) * kSegments + s, i11 = (r + 1) * kSegments + s1;
      tri(i00, i10, i11);
      tri(i00, i11, i01);
    }
}

}  // namespace

// --- plain data ------------------------------------------------------------------------------

float PhysicMaterial::combine(float a, CombineMode ma, float b, CombineMode mb) {
  // The mode with the larger enum value wins, so the order of the CombineMode enumerators is the
  // priority between two materials; reordering them changes the friction or bounce of mixed pairs.
  // With 0.2 and 0.6, Average gives 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6.
  switch (std::max(ma, mb)) {
    case CombineMode::Average: return (a + b) * 0.5f;
    case CombineMode::Minimum: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

bool Bounds::contains(Vec3 p) const {
  const Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::intersects(const Bounds& o) const {
  // Boxes overlap when, on every axis, their centres are no further apart than the two half-sizes
  // together. Boxes that just touch count as intersecting.
  const Vec3 d = absV(center - o.center), e = extents + o.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

void Bounds::encapsulate(Vec3 p) { *this = fromMinMax(minV(min(), p), maxV(max(), p)); }

void Bounds::encapsulate(const Bounds& b) { *this = fromMinMax(minV(min(), b.min()), maxV(max(), b.max())); }

Transform* RaycastHit::transform() const { return object ? &object->transform() : nullptr; }
Transform* Collision::transform() const { return object ? &object->transform() : nullptr; }

namespace physics_detail {

// Scale is folded into the sizes here, except for meshes, which keep it as a separate signed
// vector. The input's halfHeight means half the full capsule height, while the result's means half
// the inner segment, so the output must not be passed through again.
ColliderGeometry toWorld(const ColliderGeometry& local, const Transform& t) {
  ColliderGeometry g = local;
  const Vec3 s = t.lossyScale(), as = absV(s);
  g.position = t.transformPoint(local.position);
  g.rotation = t.rotation();
  switch (local.shape) {
    case ColliderShape::Box:
      g.halfExtents = absV(scale(local.halfExtents, s));
      break;
    case ColliderShape::Sphere:
      // A sphere cannot become an ellipsoid, so the largest axis scale sets its radius: radius 0.5
      // under scale (1, 3, 2) becomes 1.5.
      g.radius = std::fabs(local.radius) * std::max({as.x, as.y, as.z});
      break;
    case ColliderShape::Capsule: {
      const int a = std::clamp(local.axis, 0, 2);
      g.axis = a;
      // The radius follows the larger of the two scales across the axis, the height only the scale
      // along it. Height 2 and radius 0.5 along y under scale (1, 2, 1) give h = 2, radius 0.5 and
      // halfHeight 1.5.
      g.radius = std::fabs(local.radius) * std::max(at(as, (a + 1) % 3), at(as, (a + 2) % 3));
      const float h = std::fabs(local.halfHeight) * at(as, a);  // local.halfHeight holds height / 2
      // The rounded ends are part of the height. A capsule shorter than its own diameter ends up
      // with halfHeight 0, which makes it a sphere.
      g.halfHeight = std::max(0.0f, h - g.radius);
      break;
    }
    case ColliderShape::Mesh:
      g.scale = s;
      break;
    case ColliderShape::None:
      break;
  }
  return g;
}

}  // namespace physics_detail

// --- Collider --------------------------------------------------------------------------------

Collider::~Collider() {
  // The world forgets everything it knew when it goes first (the engine drops modules before
  // objects), so a live link here means the collider went without its disable hook.
  if (state_.p && world_.p) world_.p->impl().removeCollider(*this);
}

void Collider::awake() { world_.p = &engine().ensureModule<PhysicsWorld>(); }

void Collider::onEnable() {
  // Fetches the world again if the link from awake is empty, since the next line dereferences it.
  if (!world_.p) world_.p = &engine().ensureModule<PhysicsWorld>();
  world_.p->impl().addCollider(*this);
}

void Collider::onDisable() {
  if (world_.p) world_.p->impl().removeCollider(*this);
}

ColliderGeometry Collider::geometry() const {
  ColliderGeometry local;
  local.shape = shapeType();
  localGeometry(local);
  return physics_detail::toWorld(local, transform());
}

Bounds Collider::bounds() const {
  const ColliderGeometry g = geometry();
  switch (g.shape) {
    case ColliderShape::Box: return {g.position, rotatedExtents(g.rotation, g.halfExtents)};
    case ColliderShape::Sphere: return {g.position, Vec3(g.radius, g.radius, g.radius)};
    case ColliderShape::Capsule: {
      // The extent of the inner segment along each world axis; the radius is then added on all
      // three, as the end spheres reach equally far every way.
      const Vec3 half = absV(g.rotation * unit(g.axis)) * g.halfHeight;
      return {g.position, half + Vec3(g.radius, g.radius, g.radius)};
    }
    case ColliderShape::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(*this);
      if (mesh.vertices.empty()) return {transform().position(), Vec3()};
      // Starts from the first vertex rather than an empty box, which would drag the origin into
      // the result.
      Bounds b{transform().transformPoint(mesh.vertices[0]), Vec3()};
      for (const Vec3& v : mesh.vertices) b.encapsulate(transform().transformPoint(v));
      return b;
    }
    case ColliderShape::None: break;
  }
  return {transform().position(), Vec3()};
}

Rigidbody* Collider::attachedRigidbody() const {
  // The world's record answers only once it is no longer pending; until then the body is looked up
  // through the object hierarchy.
  if (state_.p && !state_.p->pending) return state_.p->attached;
  return gameObject().getComponentInParent<Rigidbody>();
}

Vec3 Collider::closestPoint(Vec3 p) const {
  const ColliderGeometry g = geometry();
  switch (g.shape) {
    case ColliderShape::Box: {
      const Quat inv = g.rotation.inverse();
      // In the box's own frame the nearest point is a clamp per axis: with half-extents 1, (3,
      // 0.5, 0) becomes (1, 0.5, 0). A point inside stays where it is.
      Vec3 l = inv * (p - g.position);
      l = {clamp(l.x, -g.halfExtents.x, g.halfExtents.x), clamp(l.y, -g.halfExtents.y, g.halfExtents.y),
           clamp(l.z, -g.halfExtents.z, g.halfExtents.z)};
      return g.position + g.rotation * l;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule: {
      Vec3 a = g.position, b = g.position;
      if (g.shape == ColliderShape::Capsule) capsuleEnds(g, a, b);
      const Vec3 q = closestOnSegment(p, a, b);
      const Vec3 d = p - q;
      const float len = d.magnitude();
      // Points inside or on the surface are returned unchanged, which also keeps len = 0 away from
      // the division.
      return len <= g.radius ? p : q + d * (g.radius / len);
    }
    case ColliderShape::Mesh: {
      // For a mesh this is the nearest point of its world bounding box, not of its triangles.
      const Bounds b = bounds();
      const Vec3 lo = b.min(), hi = b.max();
      return {clamp(p.x, lo.x, hi.x), clamp(p.y, lo.y, hi.y), clamp(p.z, lo.z, hi.z)};
    }
    case ColliderShape::None: break;
  }
  return p;
}

void Collider::appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  const ColliderGeometry g = geometry();
  switch (g.shape) {
    case ColliderShape::Box: {
      const Vec3 ex = g.rotation * Vec3(g.halfExtents.x, 0, 0);
      const Vec3 ey = g.rotation * Vec3(0, g.halfExtents.y, 0);
      const Vec3 ez = g.rotation * Vec3(0, 0, g.halfExtents.z);
      // Each face: its outward axis n and two axes u, v with cross(u, v) along n.
      const Vec3 faces[6][3] = {{ex, ey, ez}, {-ex, ez, ey}, {ey, ez, ex}, {-ey, ex, ez}, {ez, ex, ey}, {-ez, ey, ex}};
      for (const auto& f : faces) {
        const Vec3 c = g.position + f[0];
        // Indices are offset by what the caller's array already holds, so several colliders can
        // share one pair of arrays. Faces share no vertices: a box adds 24 vertices and 12
        // triangles.
        const int base = int(vertices.size());
        vertices.push_back(c - f[1] - f[2]);
        vertices.push_back(c + f[1] - f[2]);
        vertices.push_back(c + f[1] + f[2]);
        vertices.push_back(c - f[1] + f[2]);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
      }
      break;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule:
      if (g.radius > 0) appendRound(g, vertices, indices);
      break;
    case ColliderShape::Mesh: {
      const int base = int(vertices.size());
      // Separate buffers are needed because appendLocalTriangles overwrites its vertex argument,
      // which would wipe what earlier colliders added.
      std::vector<Vec3> local;
      std::vector<int> tris;
      appendLocalTriangles(local, tris);
      for (const Vec3& v : local) vertices.push_back(transform().transformPoint(v));
      for (int i : tris) indices.push_back(base + i);
      break;
    }
    case ColliderShape::None: break;
  }
}

// --- shapes ----------------------------------------------------------------------------------

void BoxCollider::localGeometry(ColliderGeometry& g) const {
  g.position = center;
  g.halfExtents = size * 0.5f;
}

void SphereCollider::localGeometry(ColliderGeometry& g) const {
  g.position = center;
  g.radius = radius;
}

void CapsuleCollider::localGeometry(ColliderGeometry& g) const {
  g.position = center;
  g.radius = radius;
  // Half the full height, rounded ends included; toWorld takes the radius off after scaling.
  g.halfHeight = height * 0.5f;
  g.axis = direction;
}

void MeshCollider::setMesh(std::vector<Vec3> v, std::vector<int> t) {
  vertices = std::move(v);
  triangles = std::move(t);
  // Comes after both arrays are replaced, so the change is announced with the new data in place.
  meshChanged();
}

void MeshCollider::localGeometry(ColliderGeometry& g) const {
  g.meshVersion = meshVersion_;
  g.convex = convex;
}

void MeshCollider::appendLocalTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  v = vertices;
  const int n = int(vertices.size());
  // A leftover of one or two indices is ignored: 7 indices yield 2 triangles.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // One index outside the vertex array drops the whole triangle, so the output never refers to a
    // vertex that does not exist.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    idx.push_back(a);
    idx.push_back(b);
    idx.push_back(c);
  }
}

}  // namespace eng
