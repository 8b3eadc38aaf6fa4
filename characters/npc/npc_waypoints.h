#pragma once
// A patrol route: the group's child objects in child order.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class WaypointGroup : public eng::Behaviour<WaypointGroup> {
 public:
  std::vector<eng::ObjectRef> wayPoints;

  void awake() override { Rebuild(); }
  void start() override { Rebuild(); }
  void Rebuild();
  // The 0-based index of `point` in the route; -1 when it is not one of them.
  int indexOf(const eng::GameObject* point) const;
};
