#pragma once
// Reused copies of one template (agents' projectiles, muzzle flashes, hit and miss marks), so a
// shot creates nothing once a fight has warmed up: a copy handed out is placed and switched on,
// and switched off again, not destroyed, when its time is up. A pool holds at most kMaxCopies;
// past that the oldest copy is taken back early.
#include <cstddef>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace Brisvane {

// On every pooled copy: switches its object off when its time is up.
class PooledCopy : public eng::Behaviour<PooledCopy> {
 public:
  double releaseAt = -1;  // game time; negative: the copy's own script gives it back
  void update() override;
  // Gives obj back to its pool (switches it off) when it is a pooled copy, else destroys it
  // after `delay` seconds.
  static void release(eng::GameObject& obj, float delay = 0);
};

struct TemplatePool {
  static constexpr std::size_t kMaxCopies = 24;
  eng::ObjectRef source;
  std::vector<eng::ObjectRef> copies;
  std::size_t nextOldest = 0;

  // A copy of tmpl placed at pos/rot and switched on; with lifetime > 0 it switches itself off
  // after that many seconds. Null when the copy could not be made.
  eng::GameObject* take(eng::Engine& engine, eng::GameObject& tmpl, eng::Vec3 pos, eng::Quat rot,
                        float lifetime);
  // The owner goes away: idle copies are destroyed now, copies in use finish on their own as
  // plain copies (a projectile in flight still lands, a mark still shows its time).
  void clear(eng::Engine& engine);
};

// A gun's few pools. A copy of the owner (a cloned agent) starts with empty ones: copies belong
// to the gun that made them.
struct TemplatePools {
  static constexpr std::size_t kCount = 4;  // projectile, muzzle flash, hit mark, miss mark
  TemplatePool pools[kCount];
  TemplatePool grenades, blasts;  // the gun's own grenade and its blast
  TemplatePools() = default;
  TemplatePools(const TemplatePools&) {}
  TemplatePools& operator=(const TemplatePools&) { return *this; }
  // The pool serving tmpl, else a free one; null when all serve other templates.
  TemplatePool* find(const eng::GameObject& tmpl);
  // Exchanges every pool with `from` (their copies with them): taken over by an empty set, `from`
  // is left empty. Allocates nothing: the copies' lists move.
  void takeOver(TemplatePools& from);
  void clear(eng::Engine& engine);
};

// Keeps the pools of a fallen soldier's gun until the next soldier of the same spawn point takes
// them, so a soldier brought back does not make his shots, flashes and marks again.
class PoolKeeper : public eng::Behaviour<PoolKeeper> {
 public:
  TemplatePools pools;
  bool holding = false;  // pools wait here for the next gun
  // The gun going away gives its pools here; false when the keeper already holds a gun's pools.
  bool keep(TemplatePools& from);
  // The next gun takes what is kept (nothing when nothing is).
  void handTo(TemplatePools& to);
  void onDestroy() override;

 private:
  bool closed_ = false;  // its destroy hook has run: a gun going in the same teardown keeps its own
};

// A copy from `pool` when there is one, else a plain copy destroyed after lifetime (> 0).
eng::GameObject* spawnCopy(TemplatePool* pool, eng::Engine& engine, eng::GameObject& tmpl, eng::Vec3 pos,
                           eng::Quat rot, float lifetime);

}  // namespace Brisvane
