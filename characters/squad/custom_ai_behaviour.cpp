/*
 * Ties a behaviour to its agent: ApplyBehaviour collects the agent's parts through Initiate, then
 * hands the behaviour to the BaseScript as its combat or idle one. KillBehaviour ends it, and the
 * position helpers read through the references gathered by Initiate.
 */
#include "characters/squad/custom_ai_behaviour.h"

#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/navmesh_interface.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

void CustomAIBehaviour::Initiate() {
  BaseScript* b = getComponent<BaseScript>();
  // Without a BaseScript nothing is gathered, and ApplyBehaviour then stops at its own check of
  // baseScript.
  if (!b) return;
  baseScript = b;
  gunScript = b->gunScript;
  soundScript = b->audioScript;
  rotateToAimGunScript = b->headLookScript;
  animationScript = b->animationScript;
  coverFinderScript = b->coverFinderScript;
  myTransform = &b->gameObject();
  navI = b->navI();
  if (ControllerScript* c = ControllerScript::Current()) layerMask = c->GetLayerMask();
  else layerMask = b->GetLayerMask();
  targetVector = b->transform().position();
  initiated_ = true;
}

void CustomAIBehaviour::KillBehaviour() {
  if (killed_) return;
  // Set before OnEndBehaviour, so that a call to KillBehaviour from inside it returns at once
  // instead of ending the behaviour twice.
  killed_ = true;
  OnEndBehaviour();
  engine().destroy(this);
}

void CustomAIBehaviour::ApplyBehaviour() {
  if (behaveLevel == BehaviourLevel::None) return;
  Initiate();
  BaseScript* b = baseScript.get();
  if (!b) return;
  if (behaveLevel == BehaviourLevel::Combat) b->SetCombatBehaviour(this);
  else if (behaveLevel == BehaviourLevel::Idle) b->SetIdleBehaviour(this);
}

bool CustomAIBehaviour::enemyPosition(eng::Vec3& out) const {
  BaseScript* b = baseScript.get();
  eng::GameObject* e = b ? b->targetTransform.get() : nullptr;
  if (!e) return false;
  out = e->transform().position();
  return true;
}

eng::Vec3 CustomAIBehaviour::myPos() const {
  eng::GameObject* m = myTransform.get();
  return m ? m->transform().position() : transform().position();
}

}  // namespace Brisvane
