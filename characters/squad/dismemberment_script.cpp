/*
 * Reacts to the agent's death by reading the watched hit box's damage for the current frame and,
 * above a threshold, swapping the renderer's materials and spawning an effect.
 */
#include "characters/squad/dismemberment_script.h"

#include "characters/squad/hit_box.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"

namespace Brisvane {

void DismembermentScript::OnAIDeath() {
  HitBox* part = myHitBox.get();
  // The test is strict: with the default minimum of 1, exactly 1 damage gives no reaction.
  if (!isEnabled || !part || !(part->damageTakenThisFrame > damageMinimum)) return;
  if (eng::Renderer* r = myRenderer.get(); r && !materialSet.empty()) r->materials = materialSet;
  eng::GameObject* tpl = effect.get();
  eng::GameObject* at = effectSpawn.get();
  if (!tpl) return;
  const eng::Vec3 p = at ? at->transform().position() : transform().position();
  const eng::Quat q = at ? at->transform().rotation() : transform().rotation();
  eng::GameObject* copy = engine().instantiate(*tpl, p, q);
  if (copy && at && shouldParentEffectToSpawn) copy->transform().setParent(&at->transform(), true);
}

}  // namespace Brisvane
