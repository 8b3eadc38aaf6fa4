#pragma once
// The list of members an engine module walks every frame (animators, clip players, particle
// systems), in the order they joined. A member that leaves leaves a hole, so nothing moves under
// a walk that is running; the module squeezes the holes out with compact() before its next walk,
// which keeps the joining order.
//
//   class Animator ... { MemberSlot<AnimationSystem> registration_; };   // private, with the
//   MemberList<Animator, AnimationSystem, &Animator::registration_> animators_{*this};  // module a friend
//   animators_.add(animator);     // in the member's creation hook
//   animators_.remove(animator);  // in its destroy hook
//   animators_.compact();
//   animators_.forEach([&](Animator& a) { ... });
#include <cstddef>
#include <vector>

namespace eng {

// A member's place in its module's list. Never copied with the member: a copy joins on its own.
template <class Module>
struct MemberSlot {
  Module* owner = nullptr;  // the module that lists the member; null while in none
  std::size_t index = 0;
  MemberSlot() = default;
  MemberSlot(const MemberSlot&) {}
  MemberSlot& operator=(const MemberSlot&) { return *this; }
};

// T keeps its MemberSlot<Module> in the data member Slot.
template <class T, class Module, MemberSlot<Module> T::*Slot>
class MemberList {
 public:
  explicit MemberList(Module& owner, std::size_t capacity = 0) : owner_(&owner) { items_.reserve(capacity); }
  MemberList(const MemberList&) = delete;
  MemberList& operator=(const MemberList&) = delete;

  // Joins at the end; nothing when the member is listed already (here or by another module).
  void add(T& member) {
    MemberSlot<Module>& s = member.*Slot;
    if (s.owner) return;
    s.owner = owner_;
    s.index = items_.size();
    items_.push_back(&member);
  }

  // Leaves a hole; nothing when the member is not listed here.
  void remove(T& member) {
    MemberSlot<Module>& s = member.*Slot;
    if (s.owner != owner_) return;
    if (s.index < items_.size() && items_[s.index] == &member) {
      items_[s.index] = nullptr;
      ++holes_;
    }
    s.owner = nullptr;
  }

  // Squeezes out the holes, keeping the order. Never during a walk.
  void compact() {
    if (!holes_) return;
    std::size_t n = 0;
    for (T* m : items_) {
      if (!m) continue;
      (m->*Slot).index = n;
      items_[n++] = m;
    }
    items_.resize(n);
    holes_ = 0;
  }

  // Members listed now.
  std::size_t size() const { return items_.size() - holes_; }

  // Calls f(T&) for each member, in order. Members that join during the walk wait for the next
  // one; members that leave during it are not called after they left.
  template <class F>
  void forEach(F&& f) const {
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (T* m = items_[i]) f(*m);
  }

 private:
  Module* owner_;
  std::vector<T*> items_;  // joining order; null where a member left, until compact()
  std::size_t holes_ = 0;
};

}  // namespace eng
