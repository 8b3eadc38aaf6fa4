/*
 * Declares the behaviours as components over CustomAIBehaviour, each overriding just the hooks it
 * needs: Initiate, AICycle, EachFrame and OnEndBehaviour. Work that spreads over time sits in
 * eng::Routine methods, which the inline describe functions register under an operation name and
 * also list as sent by the class. State a behaviour needs between calls lives in its own fields,
 * so a rerun of the same component sees the old values unless a hook or setter resets them.
 * OnEndBehaviour is where several of them undo what they began.
 */
#pragma once
// The agent behaviours: the combat styles (charge, cover, skirmish), the idle ones (search,
// patrol, wander, move to a point), the short overrides (dodge, stagger, grenade throw and escape,
// sound investigation, link crossing, world-object use) and the squad orders (flank, suppress).
#include <string>
#include <vector>

#include "characters/operation_names.h"
#include "characters/squad/custom_ai_behaviour.h"
#include "platform/core/routine.h"

namespace Brisvane {

class CoverNodeScript;

class ChargeTarget : public eng::Behaviour<ChargeTarget, CustomAIBehaviour> {
 public:
  void AICycle() override;
};

class Cover : public eng::Behaviour<Cover, CustomAIBehaviour> {
 public:
  float maxTimeInCover = 10, minTimeInCover = 5;
  // Being squared, the default 25 stands for 5 units (5 * 5). A new distance must be squared
  // before it is put here; 8 units would be 64.
  float minDistToTargetIfNotInCover = 25;  // squared
  float maxTimeTilNoCoverCharge = 3;
  float timeTilNoCoverCharge = 3;
  float timeLeftInCover = 0;  // the leave timer, running while cover is in use

  // The same key appears as the operation and as the message sent, so a change of key has to be
  // made on both lines.
  static void describe(eng::ClassBuilder<Cover>& c) {
    c.op(ops::CoverTimer, &Cover::CoverTimer);
    c.sends(ops::CoverTimer);
  }
  void Initiate() override;
  void AICycle() override;
  void EachFrame() override;
  // Ending for whatever reason goes through LeaveCover, so an agent switched to another behaviour
  // gives up its cover as well.
  void OnEndBehaviour() override { LeaveCover(); }
  void LeaveCover();
  eng::Routine CoverTimer();

 private:
  bool haveCover() const;
  void holdOrCharge();
  bool timerRunning_ = false;
};

class Skirmish : public eng::Behaviour<Skirmish, CustomAIBehaviour> {
 public:
  float minSkirmishDistFromTarget = 7, maxSkirmishDistFromTarget = 20;
  bool canCrossBehindTarget = true;
  float maxTimeToWaitAtEachSkirmishPoint = 3;
  float timeToWait = 0;
  bool hasPoint = false;
  int cyclesOnPoint = 0;

  void Initiate() override;
  void AICycle() override;
  // Only the flag is cleared. timeToWait and cyclesOnPoint keep their last values past the end, so
  // code that starts a new point has to set them itself.
  void OnEndBehaviour() override { hasPoint = false; }
};

class Search : public eng::Behaviour<Search, CustomAIBehaviour> {
 public:
  void AICycle() override;
};

class Patrol : public eng::Behaviour<Patrol, CustomAIBehaviour> {
 public:
  int currentPatrolIndex = 0;
  void AICycle() override;
};

class Wander : public eng::Behaviour<Wander, CustomAIBehaviour> {
 public:
  bool hasPoint = false;
  void AICycle() override;
};

class MoveToTransform : public eng::Behaviour<MoveToTransform, CustomAIBehaviour> {
 public:
  void AICycle() override;
};

class Dodge : public eng::Behaviour<Dodge, CustomAIBehaviour> {
 public:
  bool dodgeRight = false;
  static void describe(eng::ClassBuilder<Dodge>& c) {
    c.op(ops::DoDodge, &Dodge::DoDodge);
    c.sends(ops::DoDodge);
  }
  void Initiate() override;
  // This also runs when a dodge is cut short, so the agent's movement settings do not depend on
  // DoDodge reaching its last step.
  void OnEndBehaviour() override { restore(); }
  eng::Routine DoDodge();

 private:
  void restore();
  // Starts false, so an end that comes before anything was altered can be told from one with saved
  // values to put back. The defaults 8 and 0 below are placeholders until then.
  bool changed_ = false;
  float oldAcceleration_ = 8, oldStopping_ = 0;
};

class Stagger : public eng::Behaviour<Stagger, CustomAIBehaviour> {
 public:
  static void describe(eng::ClassBuilder<Stagger>& c) {
    c.op(ops::DoStagger, &Stagger::DoStagger);
    c.sends(ops::DoStagger);
  }
  void Initiate() override;
  void OnEndBehaviour() override;
  eng::Routine DoStagger();
};

class ThrowGrenade : public eng::Behaviour<ThrowGrenade, CustomAIBehaviour> {
 public:
  eng::ObjectRef heldGrenade;
  static void describe(eng::ClassBuilder<ThrowGrenade>& c);
  void Initiate() override;
  void OnEndBehaviour() override;
  // A thrower that dies while still holding the grenade lets it fall, fuse lit.
  void OnAIDeath() { drop(); }
  // Death followed by destruction reaches drop twice, so the second call has to find nothing held
  // and do nothing.
  void onDestroy() override { drop(); }
  eng::Routine DoThrow();

 private:
  void release();
  // Lets go of a grenade still held without throwing it (the throw was cut short).
  void drop();
};

class RunAwayFromGrenade : public eng::Behaviour<RunAwayFromGrenade, CustomAIBehaviour> {
 public:
  float giveUpTime = 3;
  void Initiate() override;
  void AICycle() override;
};

class InvestigateSound : public eng::Behaviour<InvestigateSound, CustomAIBehaviour> {
 public:
  float radiusToCallOffSearch = 5;
  void Initiate() override;
  void AICycle() override;
};

class Parkour : public eng::Behaviour<Parkour, CustomAIBehaviour> {
 public:
  bool aimWasOn = false;
  static void describe(eng::ClassBuilder<Parkour>& c) {
    c.op(ops::DoParkour, &Parkour::DoParkour);
    c.sends(ops::DoParkour);
  }
  void Initiate() override;
  void OnEndBehaviour() override;
  eng::Routine DoParkour();

 private:
  bool ended_ = false;
};

class DynamicObject : public eng::Behaviour<DynamicObject, CustomAIBehaviour> {
 public:
  eng::ObjectRef dynamicObjectTransform;
  std::string animationName, methodName;
  float timeToWait = 1;
  int cycles = 0;
  bool usingObject = false;

  static void describe(eng::ClassBuilder<DynamicObject>& c);
  void StartDynamicObject(eng::GameObject* obj, const std::string& anim, const std::string& method, float wait);
  void AICycle() override;
  void OnEndBehaviour() override;
  void AffectDynamicObject();
  void EndDynamicObjectUsage();
};

class FlankBehaviour : public eng::Behaviour<FlankBehaviour, CustomAIBehaviour> {
 public:
  std::vector<eng::ObjectRef> flankNodes;
  int currentIndex = 0;
  bool finished = false;
  // Copies the route and resets the progress with it. Without the reset, an index of 4 left from a
  // longer route would lie outside a new route of 2 nodes, and a finished flag left true would
  // mark the new order as already done. An empty list is accepted too, so readers must check the
  // size before indexing.
  void SetFlankNodes(const std::vector<eng::ObjectRef>& nodes) { flankNodes = nodes; currentIndex = 0; finished = false; }
  void AICycle() override;
};

class SuppressBehaviour : public eng::Behaviour<SuppressBehaviour, CustomAIBehaviour> {
 public:
  eng::ObjectRef suppressPosition;
  void SetPosition(eng::GameObject* p);
  void AICycle() override;
};

}  // namespace Brisvane
