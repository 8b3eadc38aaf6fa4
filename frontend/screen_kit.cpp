/*
 * Small helpers shared by the front-end screens, each of which checks that its target exists, so
 * callers need not.
 */
#include "frontend/screen_kit.h"

#include <string>

#include "ads/ad_manager.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

namespace screen {

SoundManager* sound() { return SoundManager::instance.get(); }

void requestAd() {
  if (AdManager* ads = AdManager::Instance.get()) ads->ShowSequence(0);
}

void show(const eng::ObjectRef& object, bool on) {
  if (eng::GameObject* o = object.get()) o->setActive(on);
}

void CoinCounter::refresh(eng::Engine& engine, const eng::Ref<eng::Text>& label) {
  eng::Text* text = label.get();
  if (!text) return;
  const int coins = engine.settings().getInt(keys::GameCurrency, 0);
  // Cheap enough to call every frame: the string is built only when the balance or the label
  // differs. The starting value INT_MIN makes the first real balance count as a change.
  if (coins == shown_ && text == label_.get()) return;
  shown_ = coins;
  label_ = text;
  text->text = std::to_string(coins);
}

}  // namespace screen
