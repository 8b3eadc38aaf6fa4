/*
 * Keeps the transform tree and handles parenting, naming, tags, activation and message delivery
 * for game objects. Pose setters convert their input to local values and mark the subtree dirty;
 * world values are rebuilt on the next read, ancestors first. Changes to name, tag, active state,
 * parent or components update the object's own fields first and then go to EngineImpl, which
 * therefore sees the new state. Message delivery allows for receivers that change or destroy
 * objects while it runs.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/core/src/recycled_blocks.h"
#include "platform/core/src/engine_impl.h"

namespace eng {

namespace {
Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Division by a zero scale gives 0 instead of infinity or NaN, so a point under a parent flattened
// on one axis gets local 0 on that axis.
float safeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
Vec3 div(Vec3 a, Vec3 b) { return {safeDiv(a.x, b.x), safeDiv(a.y, b.y), safeDiv(a.z, b.z)}; }
}  // namespace

// --- Transform ----------------------------------------------------------------------------

void Transform::markDirty() {
  // A dirty transform's descendants are all dirty already.
  if (worldDirty_) return;
  worldDirty_ = true;
  // Rises when a clean transform turns dirty, not on each setter call: two setLocalPosition calls
  // with no world read between them raise it by at most one.
  ++version_;
  for (Transform* c : children_) c->markDirty();
}

// Climbs until it meets a clean ancestor, then computes downwards. Cleaning the parent first keeps
// the rule that a clean transform has only clean ancestors, which the early return in markDirty
// depends on.
void Transform::refreshWorld() const {
  if (!worldDirty_) return;
  if (parent_) {
    parent_->refreshWorld();
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = mul(parent_->worldScale_, localScale_);
    // Scale applies before rotation: with an unrotated parent at x = 10 and scale 2, local x = 1
    // lands at 10 + 2 * 1 = 12.
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * mul(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  worldDirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(Quat q) {
  // Normalizing here stops rounding errors from building up when rotate multiplies onto the stored
  // value again and again.
  localRotation_ = q.normalized();
  markDirty();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  markDirty();
}

Vec3 Transform::position() const {
  refreshWorld();
  return worldPosition_;
}
Quat Transform::rotation() const {
  refreshWorld();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  refreshWorld();
  return worldScale_;
}

void Transform::setPosition(Vec3 p) {
  if (parent_) {
    parent_->refreshWorld();
    // Undoes refreshWorld in reverse order, offset, rotation, then scale: world x = 12 under an
    // unrotated parent at 10 with scale 2 gives (12 - 10) / 2 = 1.
    localPosition_ = div(parent_->worldRotation_.inverse() * (p - parent_->worldPosition_), parent_->worldScale_);
  } else {
    localPosition_ = p;
  }
  markDirty();
}

void Transform::setRotation(Quat q) {
  localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
  markDirty();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(Vec3 local) const {
  refreshWorld();
  return worldPosition_ + worldRotation_ * mul(worldScale_, local);
}
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  refreshWorld();
  return div(worldRotation_.inverse() * (world - worldPosition_), worldScale_);
}
Vec3 Transform::transformVector(Vec3 local) const {
  refreshWorld();
  return worldRotation_ * mul(worldScale_, local);
}

void Transform::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(Vec3 euler, Space space) {
  const Quat r = Quat::euler(euler);
  // Multiplying on the right turns about the object's own axes; multiplying on the left, as below,
  // turns about the world axes.
  if (space == Space::Self) setLocalRotation(localRotation_ * r);
  else setRotation(r * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
  const Quat r = angleAxis(degrees, axis);
  if (space == Space::Self) setLocalRotation(localRotation_ * r);
  else setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat r = angleAxis(degrees, axis);
  const Vec3 p = position();
  setPosition(point + r * (p - point));
  setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
  const Vec3 dir = worldTarget - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(lookRotation(dir, worldUp));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& other) const {
  // The walk starts at this transform, so it counts as its own child; setParent relies on that to
  // refuse parenting an object to itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  GameObject& self = *object_;
  if (self.dead_ || newParent == parent_) return;
  if (newParent && newParent->isChildOf(*this)) {
    log::warning("cannot parent " + self.name() + " under its own descendant " + newParent->object_->name());
    return;
  }
  if (newParent && (newParent->object_->template_ != self.template_ || newParent->object_->dead_)) {
    log::warning("cannot parent " + self.name() + " under " + newParent->object_->name() +
                 ": a template and a scene object cannot be mixed");
    return;
  }
  // The world pose must be read before the links change, because afterwards it would be computed
  // from the new parent.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();

  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);

  if (keepWorldPose) {
    if (parent_) {
      parent_->refreshWorld();
      localPosition_ = div(parent_->worldRotation_.inverse() * (worldPos - parent_->worldPosition_), parent_->worldScale_);
      localRotation_ = (parent_->worldRotation_.inverse() * worldRot).normalized();
      localScale_ = div(worldScale, parent_->worldScale_);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  worldDirty_ = false;  // force the change to reach every descendant
  markDirty();

  // Runs last because activation can call component hooks, which should find the links and pose
  // already final. A root counts as having an active parent.
  if (!self.template_) self.engine_->impl_->refreshActive(self, parent_ ? parent_->object_->activeInHierarchy_ : true);
}

// Follows names separated by slashes: "Arm/Hand" takes the first child named Arm, then its first
// child named Hand. It does not go back to try a second Arm. An empty path gives null, and a
// trailing slash is ignored.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->object_->name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

std::size_t Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  return static_cast<std::size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(std::size_t i) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index is clamped after the removal: with three siblings, i = 5 becomes min(5, 2) = 2, the
  // last place. setAsLastSibling counts on this when it passes the full size.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(i, sib.size())), this);
}

void Transform::setAsLastSibling() {
  if (parent_) setSiblingIndex(parent_->children_.size());
}

void Transform::detachChildren() {
  while (!children_.empty()) children_.back()->setParent(nullptr, true);
}

// --- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
  transform_.object_ = this;
  anchor_ = detail::newAnchor();
  anchor_->target = this;
}

GameObject::~GameObject() {
  // Whoever still holds an anchor reads null from now on instead of a dangling pointer. The
  // components are still alive here, since members are destroyed after this body.
  if (anchor_) anchor_->target = nullptr;
  for (auto& c : components_)
    if (c->anchor_) c->anchor_->target = nullptr;
}

void GameObject::setName(std::string name) {
  if (name == name_) return;
  // The old name is kept because the index needs it to find the existing entry.
  std::string old = std::move(name_);
  name_ = std::move(name);
  if (indexed_) engine_->impl_->reindexName(*this, old);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  if (indexed_) engine_->impl_->reindexTag(*this, old);
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::warning("layer " + std::to_string(layer) + " for " + name_ + " is outside 0..31");
    return;
  }
  layer_ = layer;
}

void GameObject::setActive(bool active) {
  if (dead_ || dying_ || activeSelf_ == active) return;
  activeSelf_ = active;
  // A template only records the flag; its components are not activated.
  if (template_) return;
  engine_->impl_->refreshActive(*this, transform_.parent_ ? transform_.parent_->object_->activeInHierarchy_ : true);
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  c->anchor_ = detail::newAnchor();
  c->anchor_->target = c.get();
  Component& ref = *c;
  // The reference is taken before this move, which leaves c null.
  components_.push_back(std::move(c));
  engine_->impl_->onComponentAttached(ref);
}

int GameObject::sendMessage(std::string_view op, const Value& arg) {
  if (!activeInHierarchy_ || dead_) return 0;
  int n = 0;
  // Receivers added while the message is delivered do not get it.
  const std::size_t count = components_.size();
  // The second bound covers a receiver that shrinks the list: if one of three components goes, the
  // loop ends at two.
  for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->dead_ || !c->hasOp(op)) continue;
    if (c->call(op, arg)) ++n;
  }
  return n;
}

// An inactive object adds 0 but does not stop the climb. The parent is read after delivery, so a
// receiver that moves the object changes the route.
int GameObject::sendMessageUpwards(std::string_view op, const Value& arg) {
  int n = 0;
  ObjectRef next(this);
  while (GameObject* o = next.get()) {
    n += o->sendMessage(op, arg);
    if (!next.get()) break;  // destroyed by the receiver
    Transform* p = o->transform_.parent_;
    next = p ? ObjectRef(p->object_) : ObjectRef();
  }
  return n;
}

// Collects the whole tree before delivering, so receivers can rearrange it freely; targets
// destroyed meanwhile resolve to null and are skipped.
int GameObject::broadcastMessage(std::string_view op, const Value& arg) {
  if (!activeInHierarchy_ || dead_) return 0;
  std::vector<ObjectRef> targets;
  std::vector<Transform*> stack{&transform_};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    targets.push_back(ObjectRef(t->object_));
    // Pushed in reverse so the first child is popped first: for children A and B, A's whole
    // subtree comes before B.
    for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
  }
  int n = 0;
  for (auto& r : targets)
    if (GameObject* o = r.get()) n += o->sendMessage(op, arg);
  return n;
}

}  // namespace eng
