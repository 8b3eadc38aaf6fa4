#include <gtest/gtest.h>

#include <algorithm>

#include "characters/squad/base_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "characters/waves/npc_spawner.h"
#include "missions/enemy_healthbar.h"
#include "platform/ui/ui.h"
#include "player/hud_text.h"
#include "tests/deathmatch/arena_fixture.h"

namespace {

using arena_test::ArenaTest;
using Outcome = TDM_Controller::Outcome;

TEST_F(ArenaTest, IntroProtectsThenBringsTheArenaAndTheBotsIn) {
  // Counts left over from an earlier match, which opening the arena must clear.
  GameManager::Instance().PlayerKillCount = 4;
  GameManager::Instance().EnemyKillCount = 9;
  open();
  TDM_Controller& c = tdm();
  EXPECT_EQ(GameManager::Instance().PlayerKillCount, 0);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 0);
  EXPECT_EQ(c.FpsPlyer->transform().position(), arena::kPlayerSpawn);
  EXPECT_TRUE(shown(c.InvincibleObj));
  EXPECT_TRUE(shown(c.BlankSscreen));
  EXPECT_FALSE(shown(c.Levels[0]));
  EXPECT_FALSE(c.dontDamage);  // the intro only shows the indicator

  // The blank screen gives way to the arena at about 2 s, and the protection indicator goes at
  // about 4 s.
  seconds(2.05);
  EXPECT_FALSE(shown(c.BlankSscreen));
  EXPECT_TRUE(shown(c.Levels[0]));
  seconds(2.0);
  EXPECT_FALSE(shown(c.InvincibleObj));

  // Every group has brought its bot in, tagged for its team, under the spawned objects.
  eng::GameObject* spawned = engine.find(names::Instaniateobjects);
  ASSERT_NE(spawned, nullptr);
  for (const arena::BotEntry& entry : arena::kBotTable) {
    eng::GameObject* bot = engine.findWithTag(entry.tag);
    ASSERT_NE(bot, nullptr) << entry.tag;
    EXPECT_EQ(bot->transform().parent(), &spawned->transform()) << entry.tag;
    EXPECT_EQ(bot->transform().position(), entry.spawn) << entry.tag;
  }
}

TEST_F(ArenaTest, ClockCountsTwoMinutesAndEndsTheFrameAfterZero) {
  open();
  TDM_Controller& c = tdm();
  // The first frame has already taken a little off the 120 s, and fractions are cut, so 119.98
  // would read 01 : 59.
  EXPECT_EQ(clock(), "01 : 59");
  auto* label = c.time->getComponent<eng::Text>();
  // Leaves a little over 10 s on the clock; the next 0.2 s take it below 10, where the label turns
  // red.
  seconds(109.9);
  EXPECT_NE(label->color, eng::Color::red());
  seconds(0.2);
  EXPECT_EQ(label->color, eng::Color::red());

  // Pause freezes the clock.
  c.PauseGame();
  const float left = c.timer;
  frames(30);
  EXPECT_EQ(c.timer, left);
  c.ResumeGame();

  // Large frames never drive the display below zero.
  while (c.timer > 0) engine.step(0.3f);
  EXPECT_FALSE(c.isFinishedLevel);
  EXPECT_EQ(clock(), "00 : 00");
  engine.step(0.3f);
  EXPECT_TRUE(c.isFinishedLevel);
  EXPECT_EQ(clock(), "00 : 00");
  EXPECT_EQ(label->color, eng::Color::red());
}

TEST_F(ArenaTest, GoingToTheBackgroundPausesTheMatchAndItsClock) {
  open();
  TDM_Controller& c = tdm();
  seconds(5);
  engine.applicationPause(true);
  EXPECT_TRUE(shown(c.PauseScreen));
  const float left = c.timer;
  engine.applicationPause(false);
  frames(30);
  EXPECT_EQ(c.timer, left) << "the clock waits for the player";
  c.ResumeGame();
  frames(30);
  EXPECT_LT(c.timer, left);
}

TEST_F(ArenaTest, ClockKeepsGameTimeExactlyAtSixtyFrames) {
  open();
  TDM_Controller& c = tdm();
  // 120 s at 60 fps: the match ends on frame 7201 after the first (one frame after reaching 0).
  int frames = 1;
  // The cap of 8000 frames, about 133 s of play, ends the loop if the match never finishes.
  while (!c.isFinishedLevel && frames < 8000) {
    engine.step(1.0f / 60.0f);
    ++frames;
  }
  EXPECT_NEAR(frames, 7202, 1);
}

TEST_F(ArenaTest, ADeathScoresOnceAndReturnsThePlayerProtected) {
  open();
  seconds(5);
  TDM_Controller& c = tdm();
  FPSPlayer& p = player();
  p.hitPoints = 20;
  c.FpsPlyer->transform().setPosition({5, 1, 5});
  p.ApplyDamage(6, nullptr, false);  // 14 left: down
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 1);
  EXPECT_TRUE(c.dontDamage);
  EXPECT_TRUE(sceneController(engine)->playerDamageBlocked());
  EXPECT_TRUE(c.playerDown());
  EXPECT_TRUE(shown(c.killcam));
  EXPECT_FALSE(shown(c.Healthbar));
  EXPECT_NEAR(c.killcam->transform().position().y, 1 - 1.8f, 1e-4);

  // Further hits while down, and a second call straight to the controller, score nothing.
  p.ApplyDamage(5, nullptr, false);
  c.respawnPlayer();
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 1);

  seconds(3.55);
  EXPECT_FALSE(c.playerDown());
  EXPECT_FALSE(shown(c.killcam));
  EXPECT_TRUE(shown(c.Healthbar));
  EXPECT_TRUE(shown(c.InvincibleObj));
  EXPECT_EQ(p.hitPoints, 50);
  EXPECT_EQ(p.HealthText->guiTextComponent->text, "50");  // the label follows the respawn's hit points
  EXPECT_EQ(c.FpsPlyer->transform().position(), arena::kPlayerSpawn);
  EXPECT_TRUE(c.dontDamage);
  seconds(3.8);
  EXPECT_TRUE(c.dontDamage);  // 7.35 s after the death
  seconds(0.3);
  EXPECT_FALSE(c.dontDamage);
  EXPECT_FALSE(sceneController(engine)->playerDamageBlocked());
  EXPECT_FALSE(shown(c.InvincibleObj));

  // The next death scores again.
  p.ApplyDamage(40, nullptr, false);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 2);
}

TEST_F(ArenaTest, TheIntrosLateHideLeavesADeathProtected) {
  open();
  TDM_Controller& c = tdm();
  seconds(3.0);
  // The death comes at 3 s, one second before the intro hides its indicator, so the intro's step
  // runs while the player is down.
  player().ApplyDamage(player().hitPoints - 10, nullptr, false);
  ASSERT_TRUE(c.dontDamage);
  seconds(1.2);  // past the intro's Hideinvicible at 4 s
  EXPECT_TRUE(c.dontDamage);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 1);
  // Brings the time since the death to 7.4 s, just inside the 7.5 s of protection; the next wait
  // takes it to 7.6 s.
  seconds(3.5 + 4 - 1.2 - 0.1);
  EXPECT_TRUE(c.dontDamage);
  seconds(0.2);
  EXPECT_FALSE(c.dontDamage);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 1);
}

TEST_F(ArenaTest, ADeathInTheIntroKeepsItsWholeWindow) {
  open();
  TDM_Controller& c = tdm();
  seconds(1.5);
  // The intro's indicator does not block damage, so a hit at 1.5 s can still bring the player
  // down.
  player().ApplyDamage(player().hitPoints, nullptr, false);
  // Adds up to 7.4 s after the death, 8.9 s into the match. The arena must have come in meanwhile,
  // as the death does not cancel the intro.
  seconds(3.5 + 4 - 1.5 + 1.4);  // past the intro's end, its hide and the return
  EXPECT_TRUE(c.dontDamage);
  EXPECT_TRUE(shown(c.Levels[0]));
  seconds(0.3);
  EXPECT_FALSE(c.dontDamage);
}

// One finished match: the kills of both sides, whether it is played as a mission, the mission
// number and the stored progress, followed by the outcome, coins, progress and panel expected.
struct PayCase {
  int player, enemy, tdmMissions, level, levelInfo2;
  Outcome outcome;
  int coins, progress;
  const char* panel;
};

TEST_F(ArenaTest, PayAndProgressFollowTheOutcome) {
  const PayCase cases[] = {
      {0, 0, 1, 3, 3, Outcome::Draw, 600, 3, "Drawpanel"},
      {1, 2, 1, 3, 3, Outcome::Defeat, 1000, 3, "Failpanel"},
      {3, 1, 1, 3, 3, Outcome::Victory, 1300, 4, "SuccessPanel"},
      {3, 1, 1, 2, 3, Outcome::Victory, 1300, 3, "SuccessPanel"},
      {3, 1, 0, 3, 3, Outcome::Victory, 1000, 3, "SuccessPanel"},
      {3, 1, 1, progress::kLastMission, progress::kLastMission, Outcome::Victory, 1300, progress::kMissionsPerFamily,
       "SuccessPanel"},  // one past the last, as in the story
      {3, 1, 1, progress::kLastMission, progress::kMissionsPerFamily, Outcome::Victory, 1300,
       progress::kMissionsPerFamily, "SuccessPanel"},  // and no further
      {3, 1, 1, 25, 3, Outcome::Victory, 1300, 3, "SuccessPanel"},    // no such mission
  };
  for (const PayCase& pc : cases) {
    SCOPED_TRACE(pc.panel + std::to_string(pc.level));
    store().setInt(keys::GameCurrency, 0);
    store().setInt(keys::tdmMissions, pc.tdmMissions);
    store().setInt(keys::Level, pc.level);
    store().setInt(keys::LevelInfo2, pc.levelInfo2);
    engine.setTimeScale(1);
    open();
    TDM_Controller& c = tdm();
    c.timer = 0.05f;
    GameManager::Instance().PlayerKillCount = pc.player;
    GameManager::Instance().EnemyKillCount = pc.enemy;
    playToResult();
    EXPECT_EQ(c.outcome(), pc.outcome);
    EXPECT_EQ(store().getInt(keys::GameCurrency, 0), pc.coins);
    EXPECT_EQ(store().getInt(keys::LevelInfo2, 0), pc.progress);
    EXPECT_TRUE(shown(engine.find(pc.panel) ? eng::ObjectRef(engine.find(pc.panel)) : eng::ObjectRef()));
    EXPECT_FALSE(shown(c.VictoryEffect) || shown(c.DefeatEffect) || shown(c.DrawEffect));
    EXPECT_EQ(engine.timeScale(), 0);
  }
}

TEST_F(ArenaTest, AKillDuringTheBannerDoesNotChangeTheOutcome) {
  store().setInt(keys::tdmMissions, 1);
  open();
  TDM_Controller& c = tdm();
  c.timer = 0.05f;
  // A score of 1 to 0 when time runs out, which fixes the outcome as a victory.
  GameManager::Instance().PlayerKillCount = 1;
  frames(5);
  ASSERT_TRUE(c.isFinishedLevel);
  EXPECT_TRUE(shown(c.VictoryEffect));
  EXPECT_FALSE(shown(c.Levels[0]));
  // A grenade in flight kills two of the player's team-mates, and the player, during the wait.
  GameManager::Instance().EnemyKillCount += 2;
  c.respawnPlayer();
  // The score now stands at 1 to 2, so an outcome worked out again after the banner would be a
  // defeat paying 1000 instead of 1300.
  playToResult();
  EXPECT_EQ(c.outcome(), Outcome::Victory);
  EXPECT_TRUE(shown(c.SuccessPanel));
  EXPECT_FALSE(shown(c.Failpanel));
  EXPECT_EQ(store().getInt(keys::GameCurrency, 0), 1300);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 2);  // the player's death after time-up is not scored

  // Pausing over the panel does nothing; the exits start play again.
  c.PauseGame();
  EXPECT_FALSE(shown(c.PauseScreen));
  c.goToNextMatch();
  EXPECT_EQ(engine.timeScale(), 1);
  engine.step(0.02f);
  EXPECT_EQ(engine.sceneName(), scenes::LevelSelection);
  // Going on to the next match keeps the team match setting, whereas leaving for home clears it.
  EXPECT_EQ(store().getInt(keys::TDM, 0), 1);
}

TEST_F(ArenaTest, HomeClearsTheMatchAndTheStoreOpensOnItsInventory) {
  open();
  tdm().moveToHome();
  EXPECT_EQ(store().getInt(keys::TDM, 1), 0);
  engine.step(0.02f);
  EXPECT_EQ(engine.sceneName(), scenes::MainMenu);

  // The same test opens the arena a second time; open() sets the team match key again after the
  // way home cleared it.
  open();
  tdm().ShowStore();
  EXPECT_EQ(store().getInt(keys::StoreType, 0), 1);
  engine.step(0.02f);
  EXPECT_EQ(engine.sceneName(), scenes::GunSelection);
}

TEST_F(ArenaTest, HealthBarFillIsHeldToTheBar) {
  open();
  auto* bar = tdm().HEALTHbAR.get();
  ASSERT_NE(bar, nullptr);
  // A full bar stands for 50 points, so 100 would give a fill of 2 and is held at 1. In the second
  // half 25.9 is cut to 25, and 25 / 50 gives 0.5.
  player().hitPoints = 100;
  frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  player().hitPoints = 25.9f;
  frames(1);
  EXPECT_EQ(tdm().PlayerHealth, 25);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
}

TEST_F(ArenaTest, AGroupBringsItsBotBackWhenToldOfItsDeath) {
  open();
  seconds(5);
  eng::GameObject* bot = engine.findWithTag("Enemy2");
  ASSERT_NE(bot, nullptr);
  // Destroying the bot directly tells its group nothing, so the test has to ask for the new wave
  // itself.
  engine.destroy(bot);
  frames(1);
  EXPECT_EQ(engine.findWithTag("Enemy2"), nullptr);
  eng::GameObject* group = engine.find(names::Enemy2Spawners);
  ASSERT_NE(group, nullptr);
  auto* waves = group->getComponent<WaveManager>();
  // The first wave's notice is still up at 5 s: the new wave follows it.
  ASSERT_TRUE(waves->running());
  waves->StartNewWave();
  // The request is queued, not started, because the first wave's sequence is still running.
  EXPECT_EQ(waves->pendingWaves(), 1);
  seconds(1.0);
  // One second on, the queued wave must have been taken up, yet the bot is still to come.
  EXPECT_FALSE(waves->running() && waves->pendingWaves() > 0);
  EXPECT_EQ(engine.findWithTag("Enemy2"), nullptr);
  seconds(3.0 + 1.0 + 0.1);  // "WAVE COMPLETE", then the warm-up
  eng::GameObject* back = engine.findWithTag("Enemy2");
  ASSERT_NE(back, nullptr);
  // Row 4 of the bot table is Enemy2, so reordering the table breaks this check.
  EXPECT_EQ(back->transform().position(), arena::kBotTable[4].spawn);
  EXPECT_EQ(engine.findWithTag("Enemy1") != nullptr, true);
}

}  // namespace

namespace {

// The arena as the game plays it: seven soldiers and the player, who stands at his spawn point.
class SoldierArena : public eng::testing::GameTest {
 protected:
  bool shown(const eng::ObjectRef& o) { return o && o->activeSelf(); }
};

// A whole match with fighting bots. Which side wins is left open; what counts is that all seven
// take part and that the match reaches a result.
TEST_F(SoldierArena, SevenSoldiersEngageEachOtherThroughAMatchToItsResult) {
  arena::registerArena(engine);
  for (const char* other : {scenes::LevelSelection, scenes::MainMenu, scenes::GunSelection})
    engine.registerScene(other, [](eng::Engine&) {});
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  // Coarser steps of 1/30 s keep the long run short in frames.
  seconds(5, 1.0f / 30);
  int bots = 0;
  for (const arena::BotEntry& entry : arena::kBotTable) bots += engine.findWithTag(entry.tag) != nullptr;
  EXPECT_EQ(bots, 7);
  seconds(15, 1.0f / 30);
  int engaged = 0;
  for (eng::Component* b : engine.liveComponents(eng::TypeInfo::of<Brisvane::BaseScript>()))
    engaged += static_cast<Brisvane::BaseScript*>(b)->engaging ? 1 : 0;
  EXPECT_EQ(engaged, 7);
  auto* c = engine.findComponent<TDM_Controller>();
  // Runs until the result panel stops time. The cap of 20000 steps is about 667 s, far more than
  // the two minutes of a match.
  for (int i = 0; i < 20000 && engine.timeScale() > 0; ++i) engine.step(1.0f / 30);
  EXPECT_TRUE(c->isFinishedLevel);
  EXPECT_NE(c->outcome(), TDM_Controller::Outcome::None);
  EXPECT_TRUE(shown(c->SuccessPanel) || shown(c->Failpanel) || shown(c->Drawpanel));
}

}  // namespace

namespace {

TEST_F(SoldierArena, EachKillScoresForTheOtherTeamAndItsGroupBringsTheBotBack) {
  // The bots hold their fire, the ones brought back too: the kills counted here are the test's.
  arena::registerArena(engine, [](eng::Engine& e, const arena::BotEntry& entry) -> eng::GameObject& {
    eng::GameObject& bot = arena::soldierBot(e, entry);
    // Only the gun is switched off, so the bot is otherwise a complete soldier with health and
    // scoring.
    if (auto* gun = bot.getComponent<Brisvane::GunScript>()) gun->setEnabled(false);
    return bot;
  });
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  seconds(8, 1.0f / 30);
  const GameManager& gm = GameManager::Instance();
  std::vector<eng::GameObject*> tagged;
  for (const arena::BotEntry& entry : arena::kBotTable) {
    SCOPED_TRACE(entry.tag);
    tagged.clear();
    engine.findAllWithTag(entry.tag, tagged);
    ASSERT_EQ(tagged.size(), 1u);
    // Keeps hold of the bot about to fall, so that its replacement can be told apart from it.
    const eng::ObjectRef killed(tagged[0]);
    auto* health = tagged[0]->getComponent<Brisvane::HealthScript>();
    ASSERT_NE(health, nullptr);
    // Scores add up over the seven rounds, so each round compares with the counts just before its
    // kill.
    const int player = gm.PlayerKillCount, enemy = gm.EnemyKillCount;
    health->Damage(1000);
    health->Damage(1000);  // a second hit on the fallen body counts nothing
    // A fallen team-mate of the player raises the enemy's count, and a fallen enemy the player's;
    // the other count must stay still.
    EXPECT_EQ(gm.PlayerKillCount - player, entry.playerTeam ? 0 : 1);
    EXPECT_EQ(gm.EnemyKillCount - enemy, entry.playerTeam ? 1 : 0);
    seconds(3 + 1 + 0.5, 1.0f / 30);  // "WAVE COMPLETE", then the warm-up
    tagged.clear();
    engine.findAllWithTag(entry.tag, tagged);
    // The fallen body is shut down; the tag is on the bot brought back at its spawner.
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_NE(tagged[0], killed.get());
    // A soldier may have walked off since it came back, so it need only be near its spawn point,
    // unlike the standing bots above.
    EXPECT_LT(eng::distance(tagged[0]->transform().position(), entry.spawn), 2.0f);
  }
}

}  // namespace

namespace {

TEST_F(SoldierArena, EveryBotCarriesAHealthBarThatShrinksWithItsHealth) {
  arena::registerArena(engine);
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  seconds(6, 1.0f / 30);
  for (const arena::BotEntry& entry : arena::kBotTable) {
    SCOPED_TRACE(entry.tag);
    eng::GameObject* bot = engine.findWithTag(entry.tag);
    ASSERT_NE(bot, nullptr);
    eng::Transform* barObject = bot->transform().find("HealthCanvas/HealthBar");
    ASSERT_NE(barObject, nullptr);
    auto* bar = barObject->gameObject().getComponent<EnemyHealthbar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->TDM);
    auto* health = bot->getComponent<Brisvane::HealthScript>();
    ASSERT_NE(health, nullptr);
    health->health = 10;  // half of a bot's twenty
    frames(1);
    EXPECT_NEAR(barObject->localScale().x, 0.5f, 1e-4f);
  }
}

}  // namespace

namespace {

// A bot brought back is one of the copies its spawner made ahead with the first (nothing is
// copied in the fight), as fresh as a new copy, and its gun goes on with the fallen gun's pools.
TEST_F(SoldierArena, ABotComesBackAsACopyMadeAheadWithTheFallenGunsPools) {
  arena::registerArena(engine);
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  // The bots fight until one of the enemy's has fired: its gun's pools fill.
  const arena::BotEntry* firing = nullptr;
  seconds(15, 1.0f / 30);
  for (int s = 0; s < 60 && !firing; s += 5) {
    seconds(5, 1.0f / 30);
    for (const arena::BotEntry& e : arena::kBotTable) {
      if (e.playerTeam) continue;
      eng::GameObject* b = engine.findWithTag(e.tag);
      auto* g = b ? b->getComponent<Brisvane::GunScript>() : nullptr;
      if (g && g->bulletObject && g->PoolFor(*g->bulletObject) && !g->PoolFor(*g->bulletObject)->copies.empty()) {
        firing = &e;
        break;
      }
    }
  }
  ASSERT_NE(firing, nullptr) << "no bot fired in a minute";
  const arena::BotEntry& entry = *firing;
  eng::GameObject* bot = engine.findWithTag(entry.tag);
  eng::GameObject* group = engine.find(entry.spawners);
  ASSERT_TRUE(bot && group);
  auto* spawner = group->getComponentInChildren<NPCSpawner>();
  ASSERT_NE(spawner, nullptr);
  eng::Transform* stock = spawner->transform().find(spawner->gameObject().name() + " Stock");
  ASSERT_TRUE(stock && stock->childCount() > 0);
  EXPECT_FALSE(stock->gameObject().activeSelf());
  const eng::ObjectRef next(&stock->child(stock->childCount() - 1)->gameObject());
  EXPECT_FALSE(next->activeInHierarchy());
  auto* gun = bot->getComponent<Brisvane::GunScript>();
  ASSERT_TRUE(gun && gun->bulletObject);
  const std::vector<eng::ObjectRef> shots = gun->PoolFor(*gun->bulletObject)->copies;
  ASSERT_FALSE(shots.empty());
  const eng::ObjectRef fallen(bot);
  const eng::Ref<Brisvane::HealthScript> fallenHealth(bot->getComponent<Brisvane::HealthScript>());

  bot->getComponent<Brisvane::HealthScript>()->Damage(1000);
  engine.step(1.0f / 30);
  // Handles to the fallen bot no longer resolve; the one brought back is the stocked copy.
  EXPECT_FALSE(fallen);
  EXPECT_FALSE(fallenHealth);
  eng::GameObject* back = nullptr;
  for (int i = 0; i < 300 && !back; ++i) {  // "WAVE COMPLETE", then the warm-up
    engine.step(1.0f / 30);
    // The bot itself, not one of its shots (they carry its tag) still in flight.
    std::vector<eng::GameObject*> tagged;
    engine.findAllWithTag(entry.tag, tagged);
    for (eng::GameObject* o : tagged)
      if (o->getComponent<Brisvane::HealthScript>()) back = o;
  }
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back, next.get());
  EXPECT_LT(eng::distance(back->transform().position(), entry.spawn), 2.0f);
  // As fresh as a copy of the template: full health and shields, a full magazine, its health bar.
  const eng::GameObject* tmpl = spawner->NPCPrefab.get();
  ASSERT_NE(tmpl, nullptr);
  auto* health = back->getComponent<Brisvane::HealthScript>();
  auto* tmplHealth = tmpl->getComponent<Brisvane::HealthScript>();
  ASSERT_TRUE(health && tmplHealth);
  EXPECT_TRUE(health->enabled());
  EXPECT_EQ(health->health, tmplHealth->health);
  EXPECT_EQ(health->shields, tmplHealth->shields);
  auto* backGun = back->getComponent<Brisvane::GunScript>();
  ASSERT_NE(backGun, nullptr);
  EXPECT_TRUE(backGun->enabled());
  EXPECT_EQ(backGun->currentBulletsUntilReload, tmpl->getComponent<Brisvane::GunScript>()->bulletsUntilReload);
  ASSERT_NE(back->transform().find("HealthCanvas/HealthBar"), nullptr);
  // The fallen gun's shots serve the new gun.
  const std::vector<eng::ObjectRef>& kept = backGun->PoolFor(*backGun->bulletObject)->copies;
  for (const eng::ObjectRef& shot : shots)
    if (shot) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), shot), kept.end());
    }
}

}  // namespace
