/*
 * Each update turns the health left into the bar's horizontal scale, and an empty bar leads to the
 * death effect and the bar's own removal. The companion component works once, in awake: it marks
 * the companion's health and, in a match, fills the name tag from the stored names.
 */
#include "missions/enemy_healthbar.h"

#include <algorithm>

#include "characters/squad/health_script.h"
#include "core/settings_keys.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

void EnemyHealthbar::update() {
  const eng::GameObject* holder = healthScript.get();
  const Brisvane::HealthScript* h = holder ? holder->getComponent<Brisvane::HealthScript>() : nullptr;
  if (h) {
    // IsStronger wins over TDM when both are set. A health of 50 gives a tenth of a bar against
    // kStrongFull, half against kFull and a full one against kMatchFull.
    const float divisor = IsStronger ? kStrongFull : TDM ? kMatchFull : kFull;
    // Over-full health (shields, a tougher kind) still shows a full bar, never a longer one.
    Enemyhealth = std::clamp(h->health / divisor, 0.0f, 1.0f);
    transform().setLocalScale({Enemyhealth, 1, 1});
    if (Enemyhealth > 0) return;
    die("Destroying1");
  } else {
    // A missing holder or health component counts as a death.
    die("Destroying2");
  }
}

void EnemyHealthbar::die(const char* why) {
  if (eng::GameObject* d = deathParticles.get()) {
    // Detached first, because as a child of the character it would be hidden along with it below.
    d->transform().setParent(nullptr, true);
    d->setActive(true);
    if (const eng::GameObject* c = Character.get()) d->transform().setPosition(c->transform().position());
  }
  if (eng::GameObject* c = Character.get()) c->setActive(false);
  if (eng::GameObject* p = newDeathPart.get()) {
    p->setActive(true);
    if (eng::ParticleSystem* ps = p->getComponent<eng::ParticleSystem>()) ps->play();
  }
  if (eng::GameObject* bg = healthBg.get()) bg->setActive(false);
  eng::log::info(why);
  engine().destroy(&gameObject());
  // Keeps update from reaching die again should the destroy take effect later.
  setEnabled(false);
}

void CompanionScript::awake() {
  eng::GameObject* c = Companion.get();
  if (!c) return;
  if (Brisvane::HealthScript* h = c->getComponentInChildren<Brisvane::HealthScript>(true)) h->isCompanion = true;
  if (engine().settings().getInt(keys::TDM, 0) != 1) return;
  // Names are shifted by one: the tag Player1 reads Playername2. Another tag leaves the text
  // alone.
  const char* key = c->compareTag("Player1")   ? keys::Playername2
                    : c->compareTag("Player2") ? keys::Playername3
                    : c->compareTag("Player3") ? keys::Playername4
                                               : nullptr;
  if (!key) return;
  if (eng::GameObject* tag = PlayerName.get())
    if (eng::TextMesh* t = tag->getComponent<eng::TextMesh>()) t->text = engine().settings().getString(key, "");
}
