/*
 * Keeps a handle to the navigation agent next to the object's position at the last late update,
 * from which velocity is derived. The navigation calls are virtual, so a subclass can replace them
 * without changing the callers.
 */
#pragma once
// The agent's adapter over the engine's navigation agent: destinations, arrival, path state,
// speeds and links, and the base's velocity measured from its motion each frame.
#include <vector>

#include "characters/squad/ai_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class NavMeshAgent;
}

namespace Brisvane {

class NavmeshInterface : public eng::Behaviour<NavmeshInterface> {
 public:
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Vec3 lastPosition;
  eng::Vec3 velocity;  // measured
  // The object whose motion is measured; lateUpdate leaves velocity untouched once this handle is
  // empty.
  eng::ObjectRef myTransform;

  static void describe(eng::ClassBuilder<NavmeshInterface>& c) { c.order(ai_order::kNavmeshInterface); }
  void lateUpdate() override;

  virtual void Initialize(eng::GameObject* obj);
  virtual void SetDestination(eng::Vec3 p);
  virtual bool ReachedDestination() const;
  virtual bool PathPartial() const;
  // Gives the measured motion, not the agent's wish: a caller running before lateUpdate sees the
  // previous frame's value.
  virtual eng::Vec3 GetDesiredVelocity() const { return velocity; }
  virtual bool PathPending() const;
  virtual bool HasPath() const;
  virtual void GetNavmeshVertices(std::vector<eng::Vec3>& out) const;
  virtual void SetSpeed(float s);
  virtual float GetSpeed() const;
  virtual void SetAcceleration(float a);
  virtual float GetAcceleration() const;
  virtual void SetStoppingDistance(float d);
  virtual float GetStoppingDistance() const;
  virtual float GetRemainingDistance() const;
  virtual bool OnNavmeshLink() const;
  virtual void CompleteOffMeshLink();
  virtual void DisableAgent();
  virtual void EnableAgent();
  virtual bool HaveOffMeshLinkInPath() const;

 private:
  // False for a missing agent as well as a disabled one, so callers may dereference agent after
  // it.
  bool agentOn() const;
};

}  // namespace Brisvane
