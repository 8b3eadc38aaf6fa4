// The squad AI's rules on small fixtures: the death accounting's branches, hits and shields, the
// voice pick, the navigation adapter while paused, the behaviour slots and the target choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/target_script.h"
#include "characters/waves/wave_manager.h"
#include "content/agent_templates.h"
#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// A controller that counts what the death accounting tells it.
class CountingController : public eng::Behaviour<CountingController>, public SceneController {
 public:
  // These count calls, not deaths: `kills` rises once per enemy kill banner, so a companion's
  // death leaves it alone. `total` is what `totalLevelEnemies()` reports, and the wave test makes
  // exactly that many kills.
  int kills = 0, coins = 0, companions = 0, heads = 0, weapons = 0, total = 7;
  void ShowEnemykillEffect() override { ++kills; }
  void Show500Coins() override { ++coins; }
  void ShowCompanionisdead() override { ++companions; }
  void PlayheadShotSound() override { ++heads; }
  void Changeweapon() override { ++weapons; }
  int totalLevelEnemies() const override { return total; }
};

// The scene shared by these tests holds a counting game controller and an AI controller.
// `bareHealth` never hands either of them to the health component, so the death code has to reach
// the controller through the scene for the counters to move.
class SquadAi : public eng::testing::GameTest {
 protected:
  SquadAi() {
    GameObject& gc = engine.createObject(names::GameController);
    controller = &gc.addComponent<CountingController>();
    GameObject& ai = engine.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;
  }
  // A health component alone, with one hit box (no agent core: the damage path must not need one).
  Brisvane::HealthScript& bareHealth(const char* tag = "Untagged", bool companion = false, float multiplier = 1) {
    // Each call builds a new object and points `lastBox` at its part, so hits through `lastBox`
    // land on the newest agent only. The part is a child, but its link to the health component is
    // set by hand here.
    GameObject& o = engine.createObject("Bare");
    o.setTag(tag);
    auto& h = o.addComponent<Brisvane::HealthScript>();
    h.isCompanion = companion;
    GameObject& part = engine.createObject("Part", &o);
    auto& box = part.addComponent<Brisvane::HitBox>();
    box.myScript = &h;
    box.damageMultiplyer = multiplier;
    lastBox = &box;
    return h;
  }
  // Counts whole-line matches since the last `capture.clear()`, so a test that expects an exact
  // number has to clear the capture just before the step it measures.
  int logged(const std::string& line) {
    int n = 0;
    for (const auto& l : capture.lines()) n += l.text == line;
    return n;
  }
  CountingController* controller = nullptr;
  Brisvane::HitBox* lastBox = nullptr;
  eng::LogCapture capture;
};

TEST_F(SquadAi, TheFourDeathBranchesCountOnceEachAndRespawnByTag) {
  struct Case {
    const char* what;
    bool companion;
    int tdm;
    const char* tag;
    const char* group;  // the spawner group that must start a wave, or null
    int killed, player, enemy, banners, companionBanners;
  };
  // In a match the kill goes to the side opposite the dead agent: a bot raises `PlayerKillCount`,
  // a team-mate raises `EnemyKillCount`, and no banner shows. In the story only an enemy's death
  // adds to `KilledEnemiesCount`. The group names are not formed alike: "Enemy3" leads to "Enemy3
  // Spawners", but "Player2" to "Squad2Spawners".
  const Case cases[] = {
      {"story enemy", false, 0, "Untagged", nullptr, 1, 0, 0, 1, 0},
      {"story companion", true, 0, "Player1", nullptr, 0, 0, 0, 0, 1},
      {"match enemy bot", false, 1, "Enemy3", "Enemy3 Spawners", 0, 1, 0, 0, 0},
      {"match enemy bot without a bot tag", false, 1, "Untagged", nullptr, 0, 1, 0, 0, 0},
      {"match team-mate", true, 1, "Player2", "Squad2Spawners", 0, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    eng::testing::resetGameState();
    // These counters belong to the fixture and carry over from case to case, so they are zeroed by
    // hand. The match setting is written after the state reset so that the reset cannot undo it.
    controller->kills = controller->coins = controller->companions = 0;
    engine.settings().setInt(keys::TDM, k.tdm);
    GameObject* group = nullptr;
    if (k.group) {
      group = &engine.createObject(k.group);
      // The group needs a wave manager of its own, because the case is judged by the "Spawn Next
      // Wave" line logged when a wave starts.
      group->addComponent<WaveManager>();
    }
    capture.clear();
    Brisvane::HealthScript& h = bareHealth(k.tag, k.companion);
    // Two fatal hits in one frame: one death.
    lastBox->Damage(500);
    // The second hit arrives before a frame has passed, while the part still exists. Without a
    // guard in the death path each expected 1 below would read 2.
    lastBox->Damage(500);
    GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.KilledEnemiesCount, k.killed);
    EXPECT_EQ(gm.PlayerKillCount, k.player);
    EXPECT_EQ(gm.EnemyKillCount, k.enemy);
    EXPECT_EQ(controller->kills, k.banners);
    EXPECT_EQ(controller->coins, k.banners);
    EXPECT_EQ(controller->companions, k.companionBanners);
    EXPECT_EQ(logged("Spawn Next Wave"), k.group ? 1 : 0);
    // Read before the next frame runs: the death has to mark and disable the component at once,
    // not at some later update.
    EXPECT_TRUE(h.isfirst);
    EXPECT_FALSE(h.enabled());
    // Removed at once so that no spawner group from this case is present when the next one looks
    // for its own.
    if (group) engine.destroyNow(group);
    frames(1);
  }
}

TEST_F(SquadAi, TheStoryWaveRuleForSevenKillsInEpisodeOne) {
  engine.settings().setInt(keys::Episode, 1);
  GameObject& w = engine.createObject(names::WaveManager);
  auto& waves = w.addComponent<WaveManager>();
  GameObject& tpl = engine.createTemplate("Soldier");
  waves.waves.resize(3);  // a smaller table than the rule reaches: no harm
  for (auto& row : waves.waves) row.NpcTypes = {&tpl, &tpl};
  // Indexed by the kill number, so entry 0 is unused. Waves start after kills 2, 4 and 6; kill 7,
  // the last of the level's seven, starts none.
  const int startsAt[] = {0, 0, 1, 0, 1, 0, 1, 0};  // after kill k (1..7)
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    capture.clear();
    // The state is not reset inside the loop, so the kill count builds up from 1 to 7. The damage
    // goes straight to the health component, without a hit box.
    bareHealth().Damage(1000);
    EXPECT_EQ(logged("Spawn Next Wave"), startsAt[k]);
    // From the sixth kill on, the second type must be empty in each row of the table, not just in
    // the row of the wave being started.
    for (auto& row : waves.waves) EXPECT_EQ(static_cast<bool>(row.NpcTypes[1]), k < 6);
  }
}

TEST_F(SquadAi, ShieldsAndHeadHits) {
  struct Case {
    bool block;
    float hit, health, shields;
  };
  // An agent starts with 100 health and 25 shields. Without blocking, a hit costs both in full: 30
  // leaves 70 health and empties the shields. With blocking, only the excess gets through: 30 - 25
  // = 5, so health is 95, while a hit of 20 leaves health whole and 5 shields.
  const Case cases[] = {{false, 30, 70, 0}, {true, 30, 95, 0}, {true, 20, 100, 5}, {false, 10, 90, 15}};
  for (const Case& k : cases) {
    Brisvane::HealthScript& h = bareHealth();
    h.shieldsBlockDamage = k.block;
    h.Damage(k.hit);
    EXPECT_FLOAT_EQ(h.health, k.health) << k.block << " " << k.hit;
    EXPECT_FLOAT_EQ(h.shields, k.shields) << k.block << " " << k.hit;
  }
  // A head hit is multiplied and counted, with the banner outside team deathmatch only; area
  // damage on the head is neither.
  bareHealth("Untagged", false, 10);
  // The multiplier of 10 is all that sets this part apart as a head. The hit of 2 becomes 20, so
  // health falls from 100 to 80; the area hit below takes its plain 2, down to 78.
  lastBox->Damage(2);
  EXPECT_FLOAT_EQ(lastBox->myScript->health, 80);
  EXPECT_EQ(GameManager::Instance().HeadShotCount, 1);
  EXPECT_EQ(controller->heads, 1);
  lastBox->SingleHitBoxDamage(2);
  EXPECT_FLOAT_EQ(lastBox->myScript->health, 78);
  EXPECT_EQ(GameManager::Instance().HeadShotCount, 1);
  engine.settings().setInt(keys::TDM, 1);
  // In a match the head shot still counts towards `HeadShotCount`, but the controller is not told,
  // so `heads` stays at 1.
  lastBox->Damage(1);
  EXPECT_EQ(GameManager::Instance().HeadShotCount, 2);
  EXPECT_EQ(controller->heads, 1);
  // The killing hit counts in the part's damage of the frame.
  lastBox->Damage(100);
  // No frame has passed since the first hit, so the sum is 20 + 10 + 1000. The area hit of 2 is
  // not part of it.
  EXPECT_FLOAT_EQ(lastBox->damageTakenThisFrame, 1030);  // every hit of the frame, multiplied
  frames(2);
  EXPECT_FLOAT_EQ(lastBox->damageTakenThisFrame, 0);
}

TEST_F(SquadAi, TheWeightedVoicePickAndEmptyLists) {
  GameObject& o = engine.createObject("Voice");
  o.addComponent<eng::AudioSource>();
  auto& voice = o.addComponent<Brisvane::SoundScript>();
  const auto a = eng::AudioClip::make("A", 1), b = eng::AudioClip::make("B", 1);
  std::vector<Brisvane::SoundClip> two = {{a, 1}, {b, 1}};
  int as = 0;
  for (int i = 0; i < 2000; ++i) as += voice.PickClip(two)->clip == a;
  // Equal weights should give about 1000 of 2000. The standard deviation is about 22, so a margin
  // of 100 allows for chance but still catches a skewed pick.
  EXPECT_NEAR(as, 1000, 100);
  std::vector<Brisvane::SoundClip> none;
  std::vector<Brisvane::SoundClip> zero = {{a, 0}, {b, 0}};
  // With no entries, or with weights that add up to zero, there is nothing to pick, and callers
  // have to expect null.
  EXPECT_EQ(voice.PickClip(none), nullptr);
  EXPECT_EQ(voice.PickClip(zero), nullptr);
  EXPECT_EQ(voice.PlayAClip(zero, 1.0f), nullptr);
  // The second argument is the chance of playing: 0 refuses even a good list. The successful call
  // comes last because a line under way would make a later call return null as well.
  EXPECT_EQ(voice.PlayAClip(two, 0.0f), nullptr);
  EXPECT_NE(voice.PlayAClip(two, 1.0f), nullptr);
}

// A line under way holds back the next one, but not a dying agent's last.
TEST_F(SquadAi, TheDeathLineCutsOffTheLineUnderWay) {
  GameObject& o = engine.createObject("Voice");
  o.addComponent<eng::AudioSource>();
  auto& voice = o.addComponent<Brisvane::SoundScript>();
  const auto talk = eng::AudioClip::make("Covering", 3), death = eng::AudioClip::make("Death", 1);
  std::vector<Brisvane::SoundClip> lines = {{talk, 1}};
  voice.deathAudio = {{death, 1}};
  // A chance of 1 takes luck out of the test, so a null from `PlayDeathAudio` could only mean that
  // the talking line had blocked it.
  voice.oddsToPlayDeathAudio = 1;
  ASSERT_EQ(voice.PlayAClip(lines, 1.0f), talk.get());
  frames(2);
  EXPECT_EQ(voice.PlayAClip(lines, 1.0f), nullptr);  // still talking
  EXPECT_EQ(voice.PlayDeathAudio(), death.get());
}

TEST_F(SquadAi, TheNavigationAdapterReadsZeroWhilePaused) {
  // This object has no navigation agent, so the velocity has to come from how far the object
  // itself moved between frames.
  GameObject& o = engine.createObject("Agent");
  o.addComponent<Brisvane::AnimationScript>();
  auto& nav = o.addComponent<Brisvane::NavmeshInterface>();
  nav.Initialize(&o);
  frames(1);
  o.transform().setPosition({1, 0, 0});
  frames(1);
  EXPECT_GT(nav.GetDesiredVelocity().magnitude(), 1.0f);
  engine.setTimeScale(0);
  // Moving the object while time stands still is the point: a distance of 1 divided by a frame
  // time of 0 would be infinite, and no movement at all would give 0/0, which is not a number.
  o.transform().setPosition({2, 0, 0});
  frames(3);
  const Vec3 v = nav.GetDesiredVelocity();
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_EQ(v, Vec3());
  EXPECT_FLOAT_EQ(nav.GetRemainingDistance(), 0);  // no agent
  EXPECT_FALSE(nav.ReachedDestination());
}

TEST_F(SquadAi, TheTurningRule) {
  struct Case {
    float angle;
    int mode;
  };
  // With a limit of 65, angles up to and including 65 give 1, and those from 180 - 65 = 115
  // upwards give -1. Between them the result is 0; both limits belong to the outer ranges.
  const Case cases[] = {{30, 1}, {64, 1}, {65, 1}, {66, 0}, {90, 0}, {114, 0}, {115, -1}, {116, -1}, {170, -1}};
  for (const Case& k : cases) EXPECT_EQ(Brisvane::AnimationScript::TurnMode(k.angle, 65), k.mode) << k.angle;
}

// Two agents on a floor, enemies of each other, and slot and target rules on them.
class SquadAgents : public SquadAi {
 protected:
  SquadAgents() {
    GameObject& floor = engine.createObject("Floor");
    // The box is 1 thick and centred at -0.5, so its top lies at height 0, where the agents are
    // placed.
    floor.addComponent<eng::BoxCollider>().size = {100, 1, 100};
    floor.transform().setPosition({0, -0.5f, 0});
  }
  GameObject& agent(const char* name, Vec3 at, int team) {
    GameObject& o = engine.createObject(name, nullptr);
    // The object stays inactive while it is put together, so its components start with the
    // position, the team and each other already in place.
    o.setActive(false);
    o.transform().setPosition(at);
    agent_templates::buildAgent(engine, o, agent_templates::AgentKind::StoryEnemy, team);
    o.setActive(true);
    return o;
  }
};

TEST_F(SquadAgents, StoryAgentsEngageAtOnceAndAnEndedOverrideFallsBackWithinAFrame) {
  capture.clear();
  GameObject& a = agent("A", {0, 0, 0}, 2);
  frames(1);
  auto& core = *a.getComponent<Brisvane::BaseScript>();
  EXPECT_TRUE(core.engaging);
  EXPECT_GE(logged("HEY!"), 1);
  ASSERT_NE(core.combatBehaviour.get(), nullptr);
  EXPECT_EQ(core.current(), core.combatBehaviour.get());  // engaged: the combat slot
  // An uninterruptible override locks the slots; an interruptible one is refused meanwhile.
  Brisvane::CustomAIBehaviour* over = core.GetNewBehaviour(Brisvane::AIBehaviour::MoveToTransform);
  // The second argument makes the override uninterruptible. From here on neither another override
  // nor a new idle behaviour may change what `current()` returns.
  core.SetOverrideBehaviour(over, true);
  EXPECT_TRUE(core.hasOverrideBehaviour());
  Brisvane::CustomAIBehaviour* other = core.GetNewBehaviour(Brisvane::AIBehaviour::MoveToTransform);
  core.SetOverrideBehaviour(other, false);
  EXPECT_EQ(core.current(), over);
  core.SetIdleBehaviour(core.idleBehaviour.get());
  EXPECT_EQ(core.current(), over);
  // Killing the override empties `current()` at once, but the combat slot takes over only in the
  // next frame. Code that runs in between has to cope with null.
  over->KillBehaviour();
  EXPECT_EQ(core.current(), nullptr);
  frames(1);
  EXPECT_FALSE(core.hasOverrideBehaviour());
  EXPECT_EQ(core.current(), core.combatBehaviour.get());
  // A refused stagger does not leave the agent staggered.
  core.SetOverrideBehaviour(core.GetNewBehaviour(Brisvane::AIBehaviour::MoveToTransform), true);
  // The stagger is itself an override and is refused by the one just set. If the flag were raised
  // before that was known, nothing would run to lower it again.
  core.StaggerAgent();
  EXPECT_FALSE(core.isStaggered);
}

TEST_F(SquadAgents, WithoutAControllerAgentsStandDown) {
  // The controller has to go before the agent is built, so that the agent never finds one when it
  // starts.
  engine.destroyNow(engine.find("AI Controller"));
  GameObject& a = agent("A", {0, 0, 0}, 2);
  frames(2);
  EXPECT_FALSE(a.getComponent<Brisvane::BaseScript>()->enabled());
}

TEST_F(SquadAgents, TheTargetChoiceScoresDistanceByPriority) {
  GameObject& me = agent("Me", {0, 0, 0}, 2);
  GameObject& near = agent("Near", {0, 0, 10}, 1);
  GameObject& far = agent("Far", {0, 0, 20}, 1);
  far.getComponent<Brisvane::TargetScript>()->targetPriority = 5;
  frames(1);
  auto& t = *me.getComponent<Brisvane::TargetScript>();
  // Noticing comes before choosing: `ChooseTarget` picks among the noticed targets. Its score is
  // the squared distance divided by the priority, and the lowest score wins.
  t.CheckForLOSAwareness(true);
  ASSERT_EQ(t.listOfCurrentlyNoticedTargets.size(), 2u);
  t.ChooseTarget();
  EXPECT_EQ(t.currentEnemyTarget.transform.get(), &far);  // 400/5 = 80 beats 100/1
  // Priority 0 never wins; below 0 the target is out of every choice.
  far.getComponent<Brisvane::TargetScript>()->targetPriority = 0;
  // Awareness is not refreshed between these choices, so a changed priority has to count on the
  // very next `ChooseTarget`.
  t.ChooseTarget();
  EXPECT_EQ(t.currentEnemyTarget.transform.get(), &near);
  near.getComponent<Brisvane::TargetScript>()->targetPriority = -1;
  far.getComponent<Brisvane::TargetScript>()->targetPriority = -1;
  t.ChooseTarget();
  EXPECT_EQ(t.currentEnemyTarget.transform.get(), nullptr);
  // A forgotten enemy (35 units from where it was last seen, out of sight) can be noticed again.
  near.getComponent<Brisvane::TargetScript>()->targetPriority = 1;
  t.layerMask = 1;  // the floor and the wall; never the characters themselves
  GameObject& wall = engine.createObject("Wall");
  wall.addComponent<eng::BoxCollider>().size = {20, 5, 1};
  // The wall stands at 5, between the agent at 0 and both enemies, and it is wide and high enough
  // to cut the line of sight.
  wall.transform().setPosition({0, 1, 5});
  frames(2);
  // The navigation agent drives the object's position, so it is switched off before the object is
  // moved by hand.
  near.getComponent<eng::NavMeshAgent>()->setEnabled(false);
  near.transform().setPosition({0, 0, 50});
  t.CheckIfWeStillHaveAwareness();
  // The identifier has to leave `targetIDs` too. An entry left behind would mark the enemy as
  // already known and keep it from being noticed again once the wall is gone.
  EXPECT_TRUE(std::find(t.targetIDs.begin(), t.targetIDs.end(),
                        near.getComponent<Brisvane::TargetScript>()->myUniqueID) == t.targetIDs.end());
  engine.destroyNow(&wall);
  frames(2);
  t.CheckForLOSAwareness(true);
  bool again = false;
  for (const auto& n : t.listOfCurrentlyNoticedTargets) again |= n.transform.get() == &near;
  EXPECT_TRUE(again);
}

}  // namespace
