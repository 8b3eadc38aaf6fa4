#include "weapons/stuck_objects.h"

#include <vector>

#include "platform/core/game_object.h"
#include "weapons/arrow_object.h"
#include "weapons/fade_out_decals.h"
#include "weapons/object_pool.h"

void releaseStuckObjects(eng::GameObject& object) {
  PelloObjectPool* pool = PelloObjectPool::instance.get();
  // Children move while this runs: walk a copy of the list (a handful of entries, at a break).
  std::vector<eng::Transform*> children(object.transform().children());
  for (eng::Transform* child : children) {
    eng::GameObject& c = child->gameObject();
    eng::Transform* first = child->child(0);
    if (first && first->gameObject().getComponent<FadeOutDecals>()) {
      // A mark holder and its visible part.
      if (pool) child->setParent(&pool->transform(), true);
      c.setActive(false);
      continue;
    }
    if (ArrowObject* arrow = c.getComponent<ArrowObject>()) {
      arrow->Drop();
      continue;
    }
    // An arrow's holder.
    if (first)
      if (ArrowObject* arrow = first->gameObject().getComponent<ArrowObject>()) arrow->Drop();
  }
}
