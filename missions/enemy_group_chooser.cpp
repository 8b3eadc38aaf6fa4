/*
 * The choice is deferred by a named call from awake and the stored level is read only when that
 * call arrives. Both groups are then set explicitly, so it does not matter which one the scene
 * left active.
 */
#include "missions/enemy_group_chooser.h"

#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "missions/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

namespace {
// A list that is too short or a reference to nothing is skipped.
void showAt(const std::vector<eng::ObjectRef>& list, std::size_t i, bool on) {
  if (i < list.size())
    if (eng::GameObject* o = list[i].get()) o->setActive(on);
}
}  // namespace

void dummyscript::describe(eng::ClassBuilder<dummyscript>& c) {
  c.op(ops::ShowEnemyGroup, &dummyscript::ShowEnemyGroup);
  c.op(ops::LoadEnv1, &dummyscript::LoadEnv1);
  c.op(ops::LoadEnv2, &dummyscript::LoadEnv2);
  c.sends(ops::ShowEnemyGroup);
}

void dummyscript::awake() { invoke(ops::ShowEnemyGroup, kDelay); }

void dummyscript::ShowEnemyGroup() {
  // A save without a level reads as 0 and gets the first group.
  const bool later = engine().settings().getInt(keys::Level, 0) != 0;
  showAt(EnemyAi, 1, later);
  showAt(EnemyAi, 0, !later);
  if (eng::GameObject* g = Gameplay.get()) g->setActive(true);
}

void dummyscript::LoadEnv1() { engine().loadScene(scenes::Gameplay); }
void dummyscript::LoadEnv2() { engine().loadScene(scenes::parking); }
