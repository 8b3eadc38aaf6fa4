#pragma once
// A small level for the simple NPC tests: a floor with a navigation mesh, a stand-in player
// (capsule on the player's layer, the senses the NPCs read, a damage receiver and bullet time),
// "NPC Manager", a mission controller that counts failures, and NPCs built to order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/location_damage.h"
#include "characters/npc/npc_attack.h"
#include "characters/npc/npc_player_view.h"
#include "characters/npc/npc_registry.h"
#include "characters/npc/npc_remove_body.h"
#include "characters/operation_names.h"
#include "core/layers.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "tests/support/fixture.h"
#include "weapons/damage_receivers.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace npc_test {

class StandInPlayer : public eng::Behaviour<StandInPlayer>, public NpcPlayerView, public PlayerDamageReceiver {
 public:
  NpcPlayerSense sense;
  float taken = 0;
  int hits = 0;
  int bulletTimes = 0;
  float bulletTimeLength = 0;

  static void describe(eng::ClassBuilder<StandInPlayer>& c) {
    c.op(ops::ActivateBulletTime, &StandInPlayer::ActivateBulletTime);
  }
  void senseForNpcs(NpcPlayerSense& out) const override {
    out = sense;
    out.capsule = getComponent<eng::CapsuleCollider>();
  }
  void ApplyDamage(float damage, eng::Transform*, bool) override {
    taken += damage;
    ++hits;
  }
  eng::Routine ActivateBulletTime(float duration) {
    ++bulletTimes;
    bulletTimeLength = duration;
    co_return;
  }
};

class CountingMission : public eng::Behaviour<CountingMission>, public SceneController {
 public:
  int fails = 0;
  bool briefing = false;  // the mission's briefing holds the soldiers' fire
  void levelFail() override { ++fails; }
  bool soldiersHoldFire() const override { return briefing; }
};

struct NpcEntry {
  std::string name = "NPC";
  eng::Vec3 at{0, 0, 10};
  int faction = 2;
  bool ragdoll = false;  // several bodies
  bool withDeadCopy = true;
  bool patrolled = false;
};

class NpcTest : public eng::testing::EngineTest {
 protected:
  // Builds the level, runs `extras` inside the scene and lets the first frame run.
  void load(const std::function<void(eng::Engine&)>& extras = {}, int settleFrames = 2) {
    engine.registerScene("Npc Test", [this, extras](eng::Engine& e) {
      auto& floor = e.createObject("Floor");
      floor.transform().setPosition({0, -0.25f, 0});
      floor.addComponent<eng::BoxCollider>().size = {120, 0.5f, 120};
      e.createObject("NavMesh").addComponent<eng::NavMeshBakeSettings>();
      auto& p = e.createObject("Player");
      p.setTag("Player");
      p.setLayer(layers::kPlayer);
      p.transform().setPosition({0, 1, 0});
      auto& cap = p.addComponent<eng::CapsuleCollider>();
      cap.height = 2;
      player = &p.addComponent<StandInPlayer>();
      player->sense.capsuleHeight = 2;
      auto& weapons = e.createObject(names::FPSWeapons);
      weapons.addComponent<PlayerWeapons>().playerObj = &p;
      weaponHolder = &e.createObject("Knife holder");
      weaponHolder->setActive(false);
      weapon = &weaponHolder->addComponent<WeaponBehavior>();
      registry = &e.createObject(names::NPCManager).addComponent<NPCRegistry>();
      mission = &e.createObject(names::GameController).addComponent<CountingMission>();
      if (extras) extras(e);
    });
    engine.loadSceneNow("Npc Test");
    frames(settleFrames);
  }

  // An NPC: root with its agent, hit points, gun and nav agent; a body, a head and (for a
  // ragdoll) arms with rigid bodies, all on the characters' layer.
  static AI& makeNpc(eng::Engine& e, const NpcEntry& s) {
    auto& root = e.createObject(s.name);
    root.transform().setPosition(s.at);
    root.setLayer(layers::kCharacters);
    root.addComponent<eng::NavMeshAgent>();
    auto& ai = root.addComponent<AI>();
    ai.factionNum = s.faction;
    ai.spawned = !s.patrolled;  // a placed test NPC starts its routines only when asked
    auto& cd = root.addComponent<CharacterDamage>();
    root.addComponent<NPCAttack>();
    auto part = [&](const char* name, eng::Vec3 local, eng::Vec3 size, float mult) -> eng::GameObject& {
      auto& o = e.createObject(name, &root);
      o.transform().setLocalPosition(local);
      o.setLayer(layers::kCharacters);
      o.addComponent<eng::BoxCollider>().size = size;
      auto& ld = o.addComponent<LocationDamage>();
      ld.AIComponent = &ai;
      ld.damageMultiplier = mult;
      return o;
    };
    part("Chest", {0, 1, 0}, {0.6f, 1, 0.4f}, 1);
    part("Head", {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}, 2);
    if (s.ragdoll) {
      for (const char* n : {"Chest", "Head"}) {
        auto& rb = root.transform().find(n)->gameObject().addComponent<eng::Rigidbody>();
        rb.isKinematic = true;
      }
    }
    if (s.withDeadCopy) {
      auto& t = e.createTemplate(s.name + " Dead");
      for (const char* n : {"Chest", "Head"}) {
        auto& c = e.createObject(n, &t);
        c.addComponent<eng::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
        c.addComponent<eng::Rigidbody>().useGravity = false;
        c.setLayer(layers::kCharacters);
      }
      t.addComponent<RemoveBody>();
      cd.deadReplacement = &t;
    }
    return ai;
  }

  float now() const { return static_cast<float>(engine.time().time); }

  StandInPlayer* player = nullptr;
  eng::GameObject* weaponHolder = nullptr;
  WeaponBehavior* weapon = nullptr;
  NPCRegistry* registry = nullptr;
  CountingMission* mission = nullptr;
};

}  // namespace npc_test
