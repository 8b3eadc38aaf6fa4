/*
 * Hands out reusable copies of templates and decides what becomes of them when their owner goes
 * away. A copy goes from take into use, is switched off by PooledCopy::update or release, and is
 * then found again by a later take. The activeSelf flag is the only record of whether a copy is
 * free. PoolKeeper exchanges whole sets of pools with a gun, so the copies outlive it without
 * being made again.
 */
#include "characters/template_pool.h"

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

void PooledCopy::update() {
  if (releaseAt >= 0 && engine().time().time >= releaseAt) {
    releaseAt = -1;
    gameObject().setActive(false);
  }
}

// With a delay, a pooled copy only gets a new end time: released at 10 with delay 2, update
// switches it off at 12. It stays in the pool's list throughout.
void PooledCopy::release(eng::GameObject& obj, float delay) {
  if (PooledCopy* p = obj.getComponent<PooledCopy>()) {
    if (delay > 0) {
      p->releaseAt = obj.engine().time().time + delay;
    } else {
      p->releaseAt = -1;
      obj.setActive(false);
    }
    return;
  }
  obj.engine().destroy(&obj, delay);
}

eng::GameObject* TemplatePool::take(eng::Engine& engine, eng::GameObject& tmpl, eng::Vec3 pos, eng::Quat rot,
                                    float lifetime) {
  // A pool serves one template; a new one starts it afresh (the old copies stay until they end).
  if (source.get() != &tmpl) {
    source = &tmpl;
    copies.clear();
    nextOldest = 0;
  }
  eng::GameObject* copy = nullptr;
  for (std::size_t i = 0; i < copies.size();) {
    eng::GameObject* c = copies[i].get();
    if (!c) {  // destroyed with something it was attached to
      // The last entry fills the gap, so i stays put to examine it next.
      copies[i] = copies.back();
      copies.pop_back();
      continue;
    }
    if (!c->activeSelf()) {
      copy = c;
      break;
    }
    ++i;
  }
  if (!copy && copies.size() >= kMaxCopies) {
    // Reached only after a full scan, which has dropped the destroyed copies, so this entry needs
    // no null check. Indexes run 0 to 23 and then wrap.
    copy = copies[nextOldest++ % copies.size()].get();
    // Switched off first, so setActive(true) below is a real change, as it is for an idle copy.
    copy->setActive(false);
  }
  if (copy) {
    copy->transform().setPositionAndRotation(pos, rot);
    PooledCopy* p = copy->getComponent<PooledCopy>();
    if (p) p->releaseAt = lifetime > 0 ? engine.time().time + lifetime : -1;
    copy->setActive(true);
    return copy;
  }
  copy = engine.instantiate(tmpl, pos, rot);
  if (!copy) return nullptr;
  PooledCopy* p = copy->getComponent<PooledCopy>();
  if (!p) p = &copy->addComponent<PooledCopy>();
  p->releaseAt = lifetime > 0 ? engine.time().time + lifetime : -1;
  if (copies.capacity() < kMaxCopies) copies.reserve(kMaxCopies);
  copies.push_back(copy);
  return copy;
}

void TemplatePool::clear(eng::Engine& engine) {
  for (eng::ObjectRef& c : copies) {
    eng::GameObject* o = c.get();
    if (!o) continue;
    PooledCopy* p = o->getComponent<PooledCopy>();
    if (!o->activeSelf() || !p) {
      engine.destroy(o);
      continue;
    }
    // The end time may already have passed without update having run, so the remaining time is
    // held at zero or more.
    if (p->releaseAt >= 0) engine.destroy(o, static_cast<float>(std::max(0.0, p->releaseAt - engine.time().time)));
    engine.destroyNow(p);  // without it, giving the copy back destroys it
  }
  copies.clear();
  source.reset();
}

TemplatePool* TemplatePools::find(const eng::GameObject& tmpl) {
  // Matches are sought before free pools, or one template could occupy two.
  for (TemplatePool& p : pools)
    if (p.source.get() == &tmpl) return &p;
  for (TemplatePool& p : pools)
    if (!p.source) return &p;
  return nullptr;
}

void TemplatePools::takeOver(TemplatePools& from) {
  for (std::size_t i = 0; i < kCount; ++i) std::swap(pools[i], from.pools[i]);
  std::swap(grenades, from.grenades);
  std::swap(blasts, from.blasts);
}

void TemplatePools::clear(eng::Engine& engine) {
  for (TemplatePool& p : pools) p.clear(engine);
  grenades.clear(engine);
  blasts.clear(engine);
}

bool PoolKeeper::keep(TemplatePools& from) {
  if (holding || closed_ || destroyed()) return false;
  pools.takeOver(from);
  holding = true;
  return true;
}

void PoolKeeper::handTo(TemplatePools& to) {
  if (!holding) return;
  // This is an exchange: pools `to` already held would stay here and pass to the next gun given to
  // keep.
  to.takeOver(pools);
  holding = false;
}

void PoolKeeper::onDestroy() {
  // Set before clearing, so keep refuses pools that nothing would clear afterwards.
  closed_ = true;
  pools.clear(engine());
  holding = false;
}

eng::GameObject* spawnCopy(TemplatePool* pool, eng::Engine& engine, eng::GameObject& tmpl, eng::Vec3 pos,
                           eng::Quat rot, float lifetime) {
  if (pool) return pool->take(engine, tmpl, pos, rot, lifetime);
  eng::GameObject* copy = engine.instantiate(tmpl, pos, rot);
  if (copy && lifetime > 0) engine.destroy(copy, lifetime);
  return copy;
}

}  // namespace Brisvane
