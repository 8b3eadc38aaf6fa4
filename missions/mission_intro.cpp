/*
 * Opens certain story missions with a cutscene in place of gameplay, and plays a randomly chosen
 * voice line each time the repeating timer fires.
 */
#include "missions/mission_intro.h"

#include <algorithm>

#include "core/settings_keys.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

int CutSceneHolderScript::cutSceneFor(int level) {
  switch (level) {
    case 3: return 0;
    case 7: return 1;
    case 11: return 2;
    case 15: return 3;
    case 19: return 4;
    default: return -1;
  }
}

void CutSceneHolderScript::start() {
  // Level picks a cutscene only while TDM is 0; otherwise the scene's objects stay as they are.
  if (engine().settings().getInt(keys::TDM, 0) != 0) return;
  const int i = cutSceneFor(engine().settings().getInt(keys::Level, 0));
  if (i < 0) return;
  if (eng::GameObject* g = GamePlay.get()) g->setActive(false);
  if (eng::GameObject* c = mainCamera.get()) c->setActive(true);
  if (eng::GameObject* s = CutScene[static_cast<std::size_t>(i)].get()) s->setActive(true);
}

void DeathAudioHandler::PlayVoiceOver() {
  // Ten clips give a pick among the first seven, four clips a pick among four, and an empty list
  // returns before index is called.
  const int n = std::min<int>(kVoiceOvers, static_cast<int>(randomVoiceOvers.size()));
  if (n <= 0) return;
  const eng::ClipRef& clip = randomVoiceOvers[static_cast<std::size_t>(engine().random().index(n))];
  eng::GameObject* holder = VoiceOvers.get();
  eng::AudioSource* src = holder ? holder->getComponent<eng::AudioSource>() : nullptr;
  if (src && clip) src->playOneShot(clip);
}
