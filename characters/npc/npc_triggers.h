#pragma once
// Level triggers that script simple NPCs: dormant NPCs woken by a volume or by using an item,
// and a chain of volumes along which a guide NPC leads the player.
#include <vector>

#include "characters/operation_names.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class AI;

class MonsterTrigger : public eng::Behaviour<MonsterTrigger> {
 public:
  std::vector<eng::ObjectRef> npcsToTrigger;

  void start() override;
  void onTriggerEnter(eng::Collider& other) override;
};

class MonsterItemTrap : public eng::Behaviour<MonsterItemTrap> {
 public:
  std::vector<eng::ObjectRef> npcsToTrigger;

  static void describe(eng::ClassBuilder<MonsterItemTrap>& c) {
    c.op(ops::ActivateObject, &MonsterItemTrap::ActivateObject);
  }
  void start() override;
  void ActivateObject();
};

class MoveTrigger : public eng::Behaviour<MoveTrigger> {
 public:
  eng::Ref<AI> npcToMove;
  eng::ObjectRef movePosition;
  bool runToGoal = false;
  bool moved = false;
  bool rotated = false;
  eng::Ref<MoveTrigger> nextMoveTrigger;
  bool isStartingTrigger = false;
  std::vector<eng::ClipRef> followSnds;
  float followVol = 0.7f;

  void start() override;
  void update() override;
  void onTriggerStay(eng::Collider& other) override;
};
