#pragma once
// Who deals the damage being delivered right now. A shooter opens a scope around its delivery
// (a player's shot, a soldier's bullet) so that a receiver can note who hurt it; outside any
// scope, or for damage that is no one's, it is null. Deliveries are synchronous, so the scope
// never outlives the object it names.
namespace eng {
class GameObject;
}

namespace damage_source {

eng::GameObject* current();

class Scope {
 public:
  explicit Scope(eng::GameObject* who);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  eng::GameObject* previous_;
};

// Told of each character death with the death's last damage source (who killed whom), for
// whoever measures a fight; one observer at a time, none by default.
class DeathObserver {
 public:
  virtual void onDeath(eng::GameObject& victim, eng::GameObject* source) = 0;

 protected:
  ~DeathObserver() = default;
};
void setDeathObserver(DeathObserver* observer);  // null: none
DeathObserver* deathObserver();
// Called by a character as it dies.
void reportDeath(eng::GameObject& victim, eng::GameObject* source);

}  // namespace damage_source
