/*
 * Holds the current damage source and the death observer as globals.
 */
#include "weapons/damage_source.h"

namespace damage_source {

namespace {
eng::GameObject* g_current = nullptr;
DeathObserver* g_observer = nullptr;
}  // namespace

void setDeathObserver(DeathObserver* observer) { g_observer = observer; }
DeathObserver* deathObserver() { return g_observer; }
void reportDeath(eng::GameObject& victim, eng::GameObject* source) {
  if (g_observer) g_observer->onDeath(victim, source);
}

eng::GameObject* current() { return g_current; }

Scope::Scope(eng::GameObject* who) : previous_(g_current) { g_current = who; }
// Scopes nest: the inner one's end brings back the outer one's source, so they must close in
// reverse order.
Scope::~Scope() { g_current = previous_; }

}  // namespace damage_source
