// Every operation the game calls by name has a receiver: each scene the game registers is built
// and played a little, and every name a component there declares it sends, and every button's
// bound operation, is asked of the object or class it is meant for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// Each name is declared once: two folders declaring the same constant would not compile here.
#include "ads/operation_names.h"
#include "characters/operation_names.h"
#include "content/operation_names.h"
#include "content/scenes.h"
#include "core/operation_names.h"
#include "deathmatch/operation_names.h"
#include "frontend/operation_names.h"
#include "missions/operation_names.h"
#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "missions/decorations.h"
#include "missions/mission_intro.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "player/operation_names.h"
#include "tests/support/game_state.h"
#include "weapons/operation_names.h"

namespace {

using eng::Component;
using eng::GameObject;
using eng::SentOp;

// Each fault once, however many objects of a kind a scene has.
void report(std::vector<std::string>& faults, std::string fault) {
  if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(std::move(fault));
}

bool objectBinds(const GameObject& o, const std::string& op) {
  for (const auto& c : o.components())
    if (!c->destroyed() && c->hasOp(op)) return true;
  return false;
}

// What one walk over the game's scenes saw.
struct Walk {
  std::vector<std::string> faults;            // "scene: what has no receiver"
  std::set<std::string> bound;                // every operation some component binds
  std::set<std::string> classesSending;       // classes whose declared names were checked
  std::set<std::string> sentToScene;          // names whose receiver is met in play
  int sendsChecked = 0, bindingsChecked = 0;
};

void checkObject(const std::string& scene, const GameObject& o, Walk& w) {
  for (const auto& c : o.components()) {
    const eng::TypeInfo& t = c->typeInfo();
    for (const auto& op : t.ops) w.bound.insert(op.name);
    if (!t.sends.empty()) w.classesSending.insert(t.name);
    for (const SentOp& s : t.sends) {
      ++w.sendsChecked;
      bool ok = true;
      switch (s.to) {
        case SentOp::To::Self: ok = t.findOp(s.name) != nullptr; break;
        case SentOp::To::Object: ok = objectBinds(o, s.name); break;
        case SentOp::To::Class: ok = s.receiver().findOp(s.name) != nullptr; break;
        case SentOp::To::Scene: w.sentToScene.insert(t.name + " sends " + s.name); break;
      }
      if (!ok) report(w.faults, scene + ": " + t.name + " on \"" + o.name() + "\" sends " + s.name);
    }
    if (const auto* b = dynamic_cast<const eng::Button*>(c.get())) {
      for (const eng::UiBinding& bind : b->onClick) {
        ++w.bindingsChecked;
        const GameObject* target = bind.target.get();
        if (!target || !objectBinds(*target, bind.op))
          report(w.faults, scene + ": button \"" + o.name() + "\" calls " + bind.op + " on " +
                                  (target ? "\"" + target->name() + "\"" : "nothing"));
      }
    }
  }
}

class OperationNames : public eng::testing::GameTest {
 protected:
  static constexpr int kPlayedFrames = 90;  // set-up hooks, first decisions, behaviours added

  Walk walkEveryScene() {
    registerAllScenes(engine);
    Walk w;
    for (const std::string& scene : engine.sceneNames()) {
      engine.loadSceneNow(scene);
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) frames(kPlayedFrames);  // a scene may have moved on: check whatever runs
        std::vector<GameObject*> all;
        engine.allObjects(all);
        engine.allTemplates(all);
        for (const GameObject* o : all) checkObject(engine.sceneName(), *o, w);
      }
    }
    return w;
  }
};

TEST_F(OperationNames, EveryNameSentOrBoundInEveryRegisteredSceneHasAReceiver) {
  const Walk w = walkEveryScene();
  for (const std::string& f : w.faults) ADD_FAILURE() << f;
  // Names sent to whatever is met in play: some class of the game binds each.
  for (const std::string& s : w.sentToScene) {
    const std::string name = s.substr(s.rfind(' ') + 1);
    EXPECT_TRUE(w.bound.count(name)) << s << ", which no component of any scene binds";
  }
  // The walk reached the families that call by name, not just the screens.
  for (const char* cls : {"GameController", "TDM_Controller", "WeaponBehavior", "PlayerWeapons", "FPSPlayer",
                          "Brisvane::BaseScript", "Brisvane::TargetScript", "CharacterDamage", "splashscreen"})
    EXPECT_TRUE(w.classesSending.count(cls)) << cls << " was in no scene";
  EXPECT_GT(w.sendsChecked, 100);
  EXPECT_GT(w.bindingsChecked, 100);
}

// Classes that scenes make only in play (a soldier's behaviours, one per decision) or that no
// registered scene places yet: their names for their own table or a named class, checked on
// the class alone.
TEST_F(OperationNames, ClassesMadeInPlayBindWhatTheySendThemselves) {
  const eng::TypeInfo* classes[] = {
      &eng::TypeInfo::of<Brisvane::Cover>(),        &eng::TypeInfo::of<Brisvane::Dodge>(),
      &eng::TypeInfo::of<Brisvane::Stagger>(),      &eng::TypeInfo::of<Brisvane::ThrowGrenade>(),
      &eng::TypeInfo::of<Brisvane::Parkour>(),      &eng::TypeInfo::of<Brisvane::DynamicObject>(),
      &eng::TypeInfo::of<DestroyGameObj>(),         &eng::TypeInfo::of<destroyDeathParticles>(),
      &eng::TypeInfo::of<DeactiveGameObject>(),     &eng::TypeInfo::of<particleScript>(),
      &eng::TypeInfo::of<lightnigObj>(),            &eng::TypeInfo::of<DeathAudioHandler>(),
  };
  for (const eng::TypeInfo* t : classes) {
    EXPECT_FALSE(t->sends.empty()) << t->name;
    for (const SentOp& s : t->sends) {
      ASSERT_NE(s.to, SentOp::To::Object) << t->name << ": needs an object to check";
      const eng::TypeInfo& receiver = s.to == SentOp::To::Class ? s.receiver() : *t;
      EXPECT_NE(receiver.findOp(s.name), nullptr) << t->name << " sends " << s.name << " to " << receiver.name;
    }
  }
}

// A caller whose declared names are bound nowhere but once.
struct Caller : eng::Behaviour<Caller> {
  static void describe(eng::ClassBuilder<Caller>& c) {
    c.sends("Nowhere");
    c.sendsToObject("Absent");
    c.sendsTo<eng::testing::Probe>("Ping");
    c.sendsTo<eng::testing::Probe>("Pong");
  }
};

// A declared name the receiver does not bind is reported, as is a button bound to nothing there.
TEST_F(OperationNames, AMissingReceiverIsFound) {
  GameObject& o = engine.createObject("Caller");
  o.addComponent<Caller>();
  GameObject& target = engine.createObject("Target");
  target.addComponent<eng::testing::Probe>();
  auto& button = o.addComponent<eng::Button>();
  button.onClick.push_back({&target, "Ping", {}});
  button.onClick.push_back({&target, "Pong", {}});
  button.onClick.push_back({});
  Walk w;
  checkObject("test", o, w);
  const std::string caller = "test: " + eng::TypeInfo::of<Caller>().name + " on \"Caller\" sends ";
  EXPECT_EQ(w.faults, (std::vector<std::string>{caller + "Nowhere", caller + "Absent", caller + "Pong",
                                                "test: button \"Caller\" calls Pong on \"Target\"",
                                                "test: button \"Caller\" calls  on nothing"}));
  EXPECT_EQ(w.sendsChecked, 4);
  EXPECT_EQ(w.bindingsChecked, 3);
}

}  // namespace
