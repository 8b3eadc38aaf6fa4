/*
 * Both delayed calls are set once in start() and neither is cancelled here, so the exit guards
 * itself with leaving_, whichever of the tap and the timer reaches it first.
 */
#include "deathmatch/tdm_cutscene.h"

#include "ads/ad_manager.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "deathmatch/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

void TDMCutScene::describe(eng::ClassBuilder<TDMCutScene>& c) {
  c.op(ops::ShowtaptoStart, &TDMCutScene::ShowtaptoStart);
  c.op(ops::Gotogameplay, &TDMCutScene::Gotogameplay);
  c.sends(ops::ShowtaptoStart);
  c.sends(ops::Gotogameplay);
}

void TDMCutScene::start() {
  invoke(ops::ShowtaptoStart, kPromptSeconds);
  invoke(ops::Gotogameplay, kLoadSeconds);
}

void TDMCutScene::ShowtaptoStart() {
  if (eng::GameObject* t = tapToStart.get()) t->setActive(true);
}

// A tap and the timed call in the same frame load the arena once, with one ad.
void TDMCutScene::Gotogameplay() {
  if (leaving_) return;
  // Never cleared: after a tap at 6 s the 16 s call may still fire, and must find this set.
  leaving_ = true;
  if (eng::GameObject* l = Loaading.get()) l->setActive(true);
  if (auto* ads = AdManager::Instance.get()) ads->ShowSequence(0);
  engine().loadScene(scenes::TDM_Building_v2);
}
