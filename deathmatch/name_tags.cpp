/*
 * Carries fighter names from the lobby to the arena through the settings store. A lobby label
 * draws a name in start() and, for the player's team, writes it under its slot's key; an arena tag
 * later turns its fighter's tag into such a key and reads the name back. The lobby has to run
 * first for a new draw to show.
 */
#include "deathmatch/name_tags.h"

#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

void Showrandomnames::start() {
  // The draw covers the pool as it is: a short pool is drawn from, an empty one leaves the label.
  if (RandomNames.empty()) {
    eng::log::warning("Showrandomnames: \"" + gameObject().name() + "\" has no names to draw");
    return;
  }
  const std::string& name =
      RandomNames[static_cast<std::size_t>(engine().random().index(static_cast<int>(RandomNames.size())))];
  if (auto* label = getComponent<eng::Text>()) label->text = name;
  eng::SettingsStore& store = engine().settings();
  if (IsPlayer) {
    // The first flag set wins; a team slot with no flag shows its name but stores nothing.
    const char* key = isplayer1   ? keys::Playername1
                      : isplayer2 ? keys::Playername2
                      : isplayer3 ? keys::Playername3
                      : isplayer4 ? keys::Playername4
                                  : nullptr;
    if (key) store.setString(key, name);
  }
  for (const char* key : {keys::Playername1, keys::Playername2, keys::Playername3, keys::Playername4})
    eng::log::info(store.getString(key, ""));
}

// The human takes the first key, so the bots are one apart: "Player1" reads Playername2.
const char* AssignPlayerNames::keyForTag(const std::string& tag) {
  if (tag == "Player1") return keys::Playername2;
  if (tag == "Player2") return keys::Playername3;
  if (tag == "Player3") return keys::Playername4;
  if (tag == "Player") return keys::Playername1;
  return nullptr;
}

void AssignPlayerNames::start() {
  engine().setTimeScale(1);
  if (SoundManager* sound = SoundManager::instance.get()) sound->StopBgMusic();
  const eng::SettingsStore& store = engine().settings();
  // Time scale and music are set before this test, so they change in any mode.
  if (store.getInt(keys::TDM, 0) != 1) return;
  const char* key = keyForTag(gameObject().tag());
  if (!key) return;
  if (eng::GameObject* o = PlayerName.get())
    if (auto* label = o->getComponent<eng::TextMesh>()) label->text = store.getString(key, "");
}
