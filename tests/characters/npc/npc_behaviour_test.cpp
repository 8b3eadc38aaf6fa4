// Simple NPC behaviour: the target search, the move order, patrols, sight and hearing, the use
// control's follow and stay, and the gun's bursts.
#include <gtest/gtest.h>

#include "characters/npc/npc_lean_collider_damage.h"
#include "characters/npc/npc_triggers.h"
#include "characters/npc/npc_waypoints.h"
#include "tests/characters/npc/npc_rig.h"

namespace {

using eng::Vec3;
using npc_test::NpcEntry;
using npc_test::NpcTest;

// One row of the target search table. The other NPC and the player stand on different axes, so
// otherDist and playerDist are both straight distances from the searcher. A row with otherFaction
// 0 creates no other NPC and leaves its pointer null, so such a row must never expect "other".
struct SearchCase {
  const char* name;
  int myFaction;
  int otherFaction;  // 0: no other NPC
  float otherDist;
  float playerDist;
  bool crouched, prone, heard, hunt;
  const char* expected;  // "player", "other", "none"
};

class ClosestTarget : public NpcTest, public ::testing::WithParamInterface<SearchCase> {};

// The search is called directly on the registry, with no frame run between setting the senses and
// reading the target, so the NPC's own update cannot change the outcome.
TEST_P(ClosestTarget, PicksTheNearestHostileOrThePlayer) {
  const SearchCase& c = GetParam();
  AI* me = nullptr;
  AI* other = nullptr;
  load([&](eng::Engine& e) {
    me = &makeNpc(e, {.name = "Me", .at = {0, 0, 0}, .faction = c.myFaction});
    if (c.otherFaction) other = &makeNpc(e, {.name = "Other", .at = {c.otherDist, 0, 0}, .faction = c.otherFaction});
  });
  player->transform().setPosition({0, 0, c.playerDist});
  player->sense.crouched = c.crouched;
  player->sense.prone = c.prone;
  me->heardPlayer = c.heard;
  me->huntPlayer = c.hunt;
  // The range is 20, so a row takes a candidate out of the contest by placing it at 25 or 50.
  registry->FindClosestTarget(&me->gameObject(), me, {0, 0, 0}, 20, c.myFaction);
  const std::string want = c.expected;
  eng::GameObject* got = me->target.get();
  // "none" expects a null target, so those rows also prove that the search picks nobody rather
  // than a wrong candidate.
  eng::GameObject* expected = want == "player" ? &player->gameObject() : want == "other" ? &other->gameObject() : nullptr;
  EXPECT_EQ(got, expected);
}

// Pairs of rows close in on a limit: a crouched player is found at 7 and missed at 9, a prone one
// is found at 5.9 and missed at 7, and being heard reveals a crouched one even at 15. The faction
// 4 row keeps the player at 50, out of range, so it speaks of its attitude to the other NPC alone.
// The row names become part of the test names, so they must stay unique and use letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ClosestTarget,
    ::testing::Values(SearchCase{"friend_ignores_player", 1, 0, 0, 5, false, false, false, false, "none"},
                      SearchCase{"friend_hunting", 1, 0, 0, 5, false, false, false, true, "player"},
                      SearchCase{"friend_sees_hostile", 1, 2, 10, 5, false, false, false, false, "other"},
                      SearchCase{"friend_ignores_friend", 1, 1, 10, 50, false, false, false, false, "none"},
                      SearchCase{"hostile_prefers_nearer_player", 2, 1, 10, 5, false, false, false, false, "player"},
                      SearchCase{"hostile_prefers_nearer_npc", 2, 1, 5, 10, false, false, false, false, "other"},
                      SearchCase{"faction3_hates_faction4", 3, 4, 10, 50, false, false, false, false, "other"},
                      SearchCase{"faction4_hates_nobody", 4, 1, 10, 50, false, false, false, false, "none"},
                      SearchCase{"crouched_out_of_sneak_range", 2, 0, 0, 9, true, false, false, false, "none"},
                      SearchCase{"crouched_in_sneak_range", 2, 0, 0, 7, true, false, false, false, "player"},
                      SearchCase{"prone_out_of_range", 2, 0, 0, 7, false, true, false, false, "none"},
                      SearchCase{"prone_in_range", 2, 0, 0, 5.9f, false, true, false, false, "player"},
                      SearchCase{"crouched_but_heard", 2, 0, 0, 15, true, false, true, false, "player"},
                      SearchCase{"nothing_in_range", 2, 1, 25, 25, false, false, false, false, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// First and Second stand 5 to either side of the searcher, so the distances tie exactly. A search
// walking the list forward and replacing its choice on an equal distance would end on Second.
TEST_F(NpcTest, EqualDistancesKeepTheEarlierRegisteredNpc) {
  AI* me = nullptr;
  load([&](eng::Engine& e) {
    me = &makeNpc(e, {.name = "Me", .at = {0, 0, 0}, .faction = 1});
    makeNpc(e, {.name = "First", .at = {5, 0, 0}, .faction = 2});
    makeNpc(e, {.name = "Second", .at = {-5, 0, 0}, .faction = 2});
  });
  // The searcher is registered too, which makes three; a missing entry here would make the tie
  // below meaningless.
  ASSERT_EQ(registry->Npcs.size(), 3u);
  registry->FindClosestTarget(&me->gameObject(), me, {0, 0, 0}, 20, 1);
  EXPECT_EQ(me->target.get(), engine.find("First"));
  const Vec3 first = engine.find("First")->transform().position();
  // The remembered position lies 0.4 above the target's own. It is compared with the height read
  // back from the scene, so the check holds even if loading shifted the NPC vertically.
  EXPECT_NEAR(me->lastVisibleTargetPosition.y, first.y + 0.4f, 1e-5f);
}

// The five NPCs differ in their flags: two must obey the order, and three must each be passed over
// for a different reason.
TEST_F(NpcTest, MoveOrderSendsFollowersOfThePlayersSideAndOnlyOneAnswers) {
  std::vector<AI*> npcs;
  load([&](eng::Engine& e) {
    for (int i = 0; i < 5; ++i) npcs.push_back(&makeNpc(e, {.name = "N" + std::to_string(i), .at = {i * 3.0f, 0, 5}, .faction = 1}));
  });
  auto line = eng::AudioClip::make("Moving", 1);
  // Both clip fields hold the same line, so whichever of them is chosen, the play is counted under
  // one name.
  for (AI* n : npcs) n->moveToFx1 = n->moveToFx2 = line;
  npcs[0]->followPlayer = true;
  npcs[1]->orderedMove = true;
  npcs[2]->followPlayer = true;
  npcs[2]->leadPlayer = true;  // leading: not ordered
  npcs[3]->followPlayer = true;
  npcs[3]->factionNum = 2;
  // npcs[4] neither follows nor moves
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  // The cursor is taken just before the order, so sounds played while loading are not counted.
  std::size_t cursor = audio.playCount();
  registry->MoveFolowingNpcs({10, 0, 20});
  // N0 was following and N1 was already under a move order; both get the new goal as their start
  // position. N0 also stops following, or it would be pulled back to the player.
  for (int i : {0, 1}) {
    EXPECT_EQ(npcs[i]->startPosition, Vec3(10, 0, 20));
    EXPECT_TRUE(npcs[i]->orderedMove);
    EXPECT_FALSE(npcs[i]->followPlayer);
  }
  // N2 leads the player, N3 belongs to faction 2 and N4 does neither, so none of them may take the
  // new position.
  for (int i : {2, 3, 4}) EXPECT_NE(npcs[i]->startPosition, Vec3(10, 0, 20));
  int spoken = 0;
  for (const auto& p : audio.playsSince(cursor)) spoken += p.clip == "Moving";
  // Two NPCs obey but one line is heard, so the order does not make the group speak in chorus.
  EXPECT_EQ(spoken, 1);
}

// The route turns round at its ends instead of wrapping. From P0 the six picks are P1, P2, P1, P0,
// P1, P2, and wrapping would give 120120 instead.
TEST_F(NpcTest, WaypointsGoBackAndForth) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) {
    npc = &makeNpc(e, {.name = "Walker"});
    auto& g = e.createObject("Route");
    for (int i = 0; i < 3; ++i) e.createObject("P" + std::to_string(i), &g);
    npc->waypointGroup = &g.addComponent<WaypointGroup>();
  });
  const WaypointGroup& g = *npc->waypointGroup;
  // The test never fills wayPoints itself, so this shows that the group has gathered its three
  // children.
  ASSERT_EQ(g.wayPoints.size(), 3u);
  eng::GameObject* p = g.wayPoints[0].get();
  std::string seq;
  for (int k = 0; k < 6; ++k) {
    // Each pick is fed back as the current waypoint with its index, so the sequence depends on the
    // direction the NPC remembers between calls: P1 leads to P2 on the way out and to P0 on the
    // way back.
    p = npc->PickNextWaypoint(p, g.indexOf(p));
    seq += p->name().substr(1);
  }
  EXPECT_EQ(seq, "121012");
}

// With a single waypoint there is no next one to pick, so the patrol has to end there instead of
// looking for another leg.
TEST_F(NpcTest, APatrolOfOneWaypointEndsInStandingWatchThere) {
  AI* npc = nullptr;
  load(
      [&](eng::Engine& e) {
        npc = &makeNpc(e, {.name = "Walker", .at = {0, 0, 10}, .faction = 1, .patrolled = true});
        auto& g = e.createObject("Route");
        e.createObject("Only", &g).transform().setPosition({6, 0, 10});
        npc->waypointGroup = &g.addComponent<WaypointGroup>();
        npc->walkSpeed = 3;
      },
      1);
  // The waypoint is 6 away and the walking speed is 3, so about two seconds of walking fit well
  // inside the six.
  seconds(6);
  EXPECT_LT(eng::distance(npc->transform().position(), {6, 0, 10}), 2.6f);
  // The start position has moved from where the NPC was created to the waypoint, which makes that
  // the post it keeps.
  EXPECT_EQ(npc->startPosition, Vec3(6, 0, 10));
  EXPECT_EQ(npc->curWayPoint.get(), engine.find("Only"));
}

// The two waypoints are 10 apart and the speed is 4, so one leg takes about 2.5 s and twelve
// seconds leave ample time to go there and back.
TEST_F(NpcTest, APatrolWalksBetweenItsWaypoints) {
  AI* npc = nullptr;
  load(
      [&](eng::Engine& e) {
        npc = &makeNpc(e, {.name = "Walker", .at = {0, 0, 10}, .faction = 1, .patrolled = true});
        auto& g = e.createObject("Route");
        e.createObject("A", &g).transform().setPosition({0, 0, 10});
        e.createObject("B", &g).transform().setPosition({10, 0, 10});
        npc->waypointGroup = &g.addComponent<WaypointGroup>();
        npc->walkSpeed = 4;
      },
      1);
  float maxX = -100, minXAfter = 100;
  for (int i = 0; i < 60 * 12; ++i) {
    frames(1);
    const float x = npc->transform().position().x;
    maxX = std::max(maxX, x);
    // The lowest x is recorded only once the NPC has passed 7; otherwise its start at x = 0 would
    // already count as the return. If it never gets that far, the value stays 100 and the second
    // check fails as well.
    if (maxX > 7) minXAfter = std::min(minXAfter, x);
  }
  EXPECT_GT(maxX, 7);        // reached B
  EXPECT_LT(minXAfter, 3);   // and turned back to A
}

// --- sight -----------------------------------------------------------------------------------------

class Sight : public NpcTest {
 protected:
  AI* npc = nullptr;
  void SetUp() override {
    load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard", .at = {0, 0, 10}, .faction = 2}); });
    // Both times are set before the start of the clock, so the guard does not begin the test as
    // one that has just been hit or just appeared.
    npc->spawnTime = -10;
    npc->attackedTime = -16;
    // The hearing test changes the silence and shot time of this weapon, so it has to be the one
    // the player is currently holding.
    engine.find(names::FPSWeapons)->getComponent<PlayerWeapons>()->CurrentWeaponBehaviorComponent = weapon;
  }
  // Places the player and hands him to the NPC as its target without a search. The colliders are
  // synced by hand because the tests call CanSeeTarget straight afterwards, with no frame between
  // to bring physics up to date.
  void putPlayer(Vec3 at) {
    player->transform().setPosition(at);
    engine.ensureModule<eng::PhysicsWorld>().syncTransforms();
    npc->target = &player->gameObject();
    npc->targetEyeHeight = 0.5f;
  }
};

TEST_F(Sight, ThePlayerBehindACalmNpcIsUnseenUnlessSomethingGivesHimAway) {
  // The NPC faces +z; the player stands at (0, 1, 0), straight behind it.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool seen;
  };
  const Case cases[] = {
      {"calm", [] {}, false},
      {"sprinting", [this] { player->sense.sprintActive = true; }, true},
      {"hit lately", [this] { npc->attackedTime = now() - 1; }, true},
      {"in contact", [this] { npc->timeout = now() + 3; }, true},
      {"in front", [this] { putPlayer({0, 1, 20}); }, true},
  };
  // The cases share one NPC, so everything a case may change is reset first and its own setup runs
  // last. The order matters: "in front" moves the player again, and an earlier setup would be
  // overwritten by the reset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putPlayer({0, 1, 0});
    player->sense = {};
    // Clearing the senses on the line above also wipes the capsule height, so it is given again
    // here.
    player->sense.capsuleHeight = 2;
    npc->attackedTime = -16;
    npc->timeout = 0;
    npc->heardPlayer = false;
    c.setUp();
    npc->CanSeeTarget();
    EXPECT_EQ(npc->targetVisible, c.seen);
    // The flag is not a matter of position alone: a sprinting player still stands behind the NPC,
    // yet because he is noticed the flag must be clear.
    EXPECT_EQ(npc->playerIsBehind, !c.seen);
  }
}

// The first look has a free line and succeeds, so the later failure can be put down to the wall,
// which stands halfway between the guard at z = 10 and the player at z = 20.
TEST_F(Sight, AWallBlocksSightAndAHitBehindTheTargetDoesNot) {
  putPlayer({0, 1, 20});
  npc->CanSeeTarget();
  EXPECT_TRUE(npc->targetVisible);
  auto& wall = engine.createObject("Wall");
  wall.transform().setPosition({0, 1, 15});
  wall.addComponent<eng::BoxCollider>().size = {4, 4, 0.2f};
  // One frame passes so that the new wall is in the physics world before the second look.
  frames(1);
  npc->CanSeeTarget();
  EXPECT_FALSE(npc->targetVisible);
  EXPECT_TRUE(npc->sightBlocked);
}

// A shot is remembered for a while: one fired 1 s ago is heard, one fired 2.5 s ago is not. A drop
// 2 s ago hides even a loud, recent shot, while one 100 s ago no longer matters.
TEST_F(Sight, LoudShotsAreHeardSilentOnesAndShotsRightAfterADropAreNot) {
  struct Case {
    const char* name;
    bool silent;
    float shotAgo;
    float dropAgo;
    bool heard;
  };
  const Case cases[] = {
      {"loud", false, 1, 100, true},
      {"silent", true, 1, 100, false},
      {"old shot", false, 2.5f, 100, false},
      {"just dropped", false, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hearing and target are cleared for each case, or the result of "loud" would leak into the
    // silent cases after it.
    npc->heardPlayer = false;
    npc->target = nullptr;
    player->transform().setPosition({0, 1, 0});  // behind, 10 away: heard only
    weapon->silentShots = c.silent;
    weapon->shootStartTime = now() - c.shotAgo;
    player->sense.dropTime = now() - c.dropAgo;
    npc->CanSeeTarget();
    EXPECT_EQ(npc->heardPlayer, c.heard);
    // Being heard is enough to make the player the target, though the NPC started with none and
    // has its back to him.
    EXPECT_EQ(npc->target.get() == &player->gameObject(), c.heard);
  }
}

// The same lean is tried on a calm NPC and on one hit just now, so the hit is the only difference
// between aiming at the body and aiming at the lean object.
TEST_F(Sight, ALeaningPlayerIsAimedAtByTheLeanOnceTheNpcIsAlerted) {
  auto& lean = engine.createObject("leanObj");
  lean.transform().setPosition({0.5f, 1.6f, 20});
  putPlayer({0, 1, 20});
  player->sense.leanObj = &lean;
  player->sense.leanAmt = 0.5f;
  npc->CanSeeTarget();
  EXPECT_EQ(npc->target.get(), &player->gameObject());  // calm: not yet
  npc->attackedTime = now();
  npc->CanSeeTarget();
  EXPECT_EQ(npc->target.get(), &lean);
  // The eye height drops to zero along with the change of target, because the lean object already
  // sits at the height to aim at.
  EXPECT_EQ(npc->targetEyeHeight, 0);
  EXPECT_TRUE(npc->pursueTarget);
  // Ending the lean brings the aim back to the player himself even while the NPC is still alerted.
  player->sense.leanAmt = 0;
  npc->CanSeeTarget();
  EXPECT_EQ(npc->target.get(), &player->gameObject());
}

// The widened range is temporary: it holds half a second after the hit and is back to normal by
// seven seconds.
TEST_F(NpcTest, SightRangeIsSixfoldAfterAHit) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard", .faction = 1, .patrolled = true}); });
  npc->standWatch = true;
  npc->attackedTime = now();
  seconds(0.5);
  EXPECT_FLOAT_EQ(npc->attackRangeAmt, 6 * npc->attackRange);
  seconds(6.5);
  EXPECT_FLOAT_EQ(npc->attackRangeAmt, npc->attackRange);
}

// --- orders ----------------------------------------------------------------------------------------

TEST_F(NpcTest, UseControlTogglesFollowAndStayAtMostEveryHalfSecondAndTellsTheJoke) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Friend", .faction = 1}); });
  npc->followOnUse = true;
  seconds(1);
  // Without any voice line or joke nothing is read that is not there.
  npc->CommandNPC();
  EXPECT_TRUE(npc->followPlayer);
  // The second press comes 0.1 s after the accepted one and is ignored. After the further half
  // second the next is 0.6 s away and goes through, turning following into staying.
  frames(6);  // 0.1 s
  npc->CommandNPC();
  EXPECT_TRUE(npc->followPlayer);  // too soon
  seconds(0.5);
  npc->CommandNPC();
  EXPECT_FALSE(npc->followPlayer);
  // Staying takes the spot where he stands as the new start position, so he does not walk back to
  // an older post.
  EXPECT_EQ(npc->startPosition, npc->transform().position());

  npc->jokeFx = eng::AudioClip::make("Joke", 3);
  // The pause separates the joke series from the presses above, so counting starts afresh with the
  // next one.
  seconds(1);
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  std::size_t cursor = audio.playCount();
  int presses = 0, jokeAt = 0;
  // Presses come every 0.1 s, faster than the toggle accepts them, yet they still count towards
  // the joke. The cap of 40 ends the loop if the joke is never told.
  for (; presses < 40 && !jokeAt; ++presses) {
    npc->CommandNPC();
    for (const auto& p : audio.playsSince(cursor))
      if (p.clip == "Joke") jokeAt = presses + 1;
    frames(6);
  }
  EXPECT_EQ(jokeAt, 35);  // the first press of a series and 34 quick ones after it
}

TEST_F(NpcTest, AHostileNpcNoticesAttacksAndHurtsThePlayerInBursts) {
  AI* npc = nullptr;
  load(
      [&](eng::Engine& e) {
        npc = &makeNpc(e, {.name = "Gunman", .at = {0, 0, 8}, .faction = 2, .patrolled = true});
        npc->standWatch = true;
        npc->transform().setRotation(eng::Quat::euler(0, 180, 0));  // facing the player
        auto& gun = *npc->getComponent<NPCAttack>();
        // Three shots a burst and no scatter mean that a single complete burst is enough for the
        // three hits expected below.
        gun.burstShots = 3;
        gun.randomShots = 1;
        gun.inaccuracy = 0;
      },
      1);
  seconds(4);
  EXPECT_EQ(npc->target.get(), &player->gameObject());
  EXPECT_GE(player->hits, 3);
  EXPECT_GT(player->taken, 0);
}

// The hold affects the shooting and not the senses. The same NPC is then released, which rules out
// that it was silent for lack of a target or a clear line.
TEST_F(NpcTest, AHostileNpcHoldsItsFireWhileTheBriefingHoldsTheSoldiers) {
  AI* npc = nullptr;
  load(
      [&](eng::Engine& e) {
        npc = &makeNpc(e, {.name = "Guard", .at = {0, 0, 8}, .faction = 2, .patrolled = true});
        npc->standWatch = true;
        npc->transform().setRotation(eng::Quat::euler(0, 180, 0));  // facing the player
        npc->getComponent<NPCAttack>()->inaccuracy = 0;
      },
      1);
  mission->briefing = true;
  seconds(4);
  EXPECT_EQ(npc->target.get(), &player->gameObject()) << "it sees him all the same";
  EXPECT_EQ(player->hits, 0);
  mission->briefing = false;
  seconds(4);
  EXPECT_GE(player->hits, 1);
}

// One sleeper is woken by a trigger zone, the other by an item, so the two ways are checked apart
// from each other.
TEST_F(NpcTest, DormantNpcsWakeWhenThePlayerEntersTheTriggerOrUsesTheItem) {
  AI* a = nullptr;
  AI* b = nullptr;
  MonsterItemTrap* trap = nullptr;
  load([&](eng::Engine& e) {
    a = &makeNpc(e, {.name = "Sleeper A", .at = {0, 0, 20}});
    b = &makeNpc(e, {.name = "Sleeper B", .at = {3, 0, 20}});
    auto& zone = e.createObject("Zone");
    zone.transform().setPosition({0, 1, 5});
    zone.addComponent<eng::BoxCollider>().isTrigger = true;
    zone.getComponent<eng::BoxCollider>()->size = {2, 2, 2};
    zone.addComponent<MonsterTrigger>().npcsToTrigger = {&a->gameObject()};
    trap = &e.createObject("Crate").addComponent<MonsterItemTrap>();
    trap->npcsToTrigger = {&b->gameObject()};
  });
  // The test never switches the NPCs off. Being listed by a trigger or a trap is what puts them to
  // sleep at load.
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_FALSE(b->gameObject().activeSelf());
  // The zone has a collider but no body, so the player gets a kinematic one for his entry to be
  // reported without physics moving him.
  auto& body = player->gameObject().addComponent<eng::Rigidbody>();
  body.isKinematic = true;
  player->transform().setPosition({0, 1, 5});
  seconds(0.2);
  EXPECT_TRUE(a->gameObject().activeSelf());
  // The zone is used up by the first entry and can no longer be found.
  EXPECT_EQ(engine.find("Zone"), nullptr);
  trap->gameObject().sendMessage("ActivateObject");
  EXPECT_TRUE(b->gameObject().activeSelf());
}

}  // namespace

namespace {

using eng::Vec3;
using npc_test::NpcTest;

// The random part leaves out its upper end: randomShots 1 adds nothing, so 3 stays 3, while 4 adds
// 0 to 3, so a burst of 2 becomes 2 to 5.
TEST_F(NpcTest, ABurstIsItsShotsPlusARandomFewOnePerFireRate) {
  struct Case {
    int burst, random;
    int minShots, maxShots;
  };
  for (const Case& c : {Case{3, 0, 3, 3}, Case{3, 1, 3, 3}, Case{2, 4, 2, 5}}) {
    SCOPED_TRACE(c.random);
    AI* npc = nullptr;
    load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Gunman", .at = {0, 0, 8}}); });
    auto& gun = *npc->getComponent<NPCAttack>();
    gun.burstShots = c.burst;
    gun.randomShots = c.random;
    gun.inaccuracy = 0;
    // The target and aim point are filled in by hand because Fire is called directly, without
    // waiting for the NPC to find the player.
    npc->target = &player->gameObject();
    npc->targetEyeHeight = 0;
    npc->lastVisibleTargetPosition = player->transform().position();
    gun.Fire();
    seconds(1);
    EXPECT_GE(player->hits, c.minShots);
    EXPECT_LE(player->hits, c.maxShots);
    EXPECT_TRUE(gun.doneShooting);
    // The counter must be back at zero, or the next burst would begin partly spent.
    EXPECT_EQ(gun.shotsFired, 0);
  }
}

TEST_F(NpcTest, ShotsReachOtherNpcsUnmultipliedAndTheLeaningPlayerThroughHisLean) {
  AI* gunman = nullptr;
  AI* victim = nullptr;
  eng::GameObject* lean = nullptr;
  load([&](eng::Engine& e) {
    gunman = &makeNpc(e, {.name = "Gunman", .at = {0, 0, 8}, .faction = 1});
    victim = &makeNpc(e, {.name = "Victim", .at = {0, 0, 16}, .faction = 2});
    lean = &e.createObject("Lean");
    lean->setLayer(layers::kPlayer);
    lean->transform().setPosition({4, 1.6f, 8});
    lean->addComponent<eng::SphereCollider>().radius = 0.3f;
    lean->addComponent<LeanColliderDamage>();
  });
  // With no scatter each shot goes where it is aimed, so one call to FireOneShot is enough to
  // judge each target.
  auto& gun = *gunman->getComponent<NPCAttack>();
  gun.inaccuracy = 0;
  gun.damage = 10;
  // The head multiplies the player's damage by 2, not an NPC's.
  gunman->lastVisibleTargetPosition = victim->transform().find("Head")->position();
  gunman->eyeHeight = 1.7f;
  gun.FireOneShot();
  const float left = victim->getComponent<CharacterDamage>()->hitPoints;
  // The victim starts with 100 hit points, so 80 to 90 left means that the shot took between 10
  // and 20.
  EXPECT_GE(left, 80);
  EXPECT_LE(left, 90);
  // The lean collider is 4 to the side at the gunman's own z, well away from the victim. The eye
  // height of 1.6 matches it, which keeps the shot level.
  gunman->lastVisibleTargetPosition = lean->transform().position();
  gunman->eyeHeight = 1.6f;
  engine.ensureModule<eng::PhysicsWorld>().syncTransforms();
  gun.FireOneShot();
  // The shot strikes the lean object and not the player's body, yet it is counted as a hit on him.
  EXPECT_EQ(player->hits, 1);
}

TEST_F(NpcTest, AGuideLeadsFromTriggerToTriggerAndTurnsToThePlayerAtEachStop) {
  AI* guide = nullptr;
  MoveTrigger* first = nullptr;
  MoveTrigger* second = nullptr;
  load([&](eng::Engine& e) {
    guide = &makeNpc(e, {.name = "Guide", .at = {0, 0, 4}, .faction = 1, .patrolled = true});
    guide->standWatch = true;
    guide->followOnUse = true;
    // Builds a trigger box with its own goal object. The guide must already exist when this runs,
    // since the lambda stores its current pointer.
    auto trigger = [&](const char* name, Vec3 at, Vec3 goal) -> MoveTrigger& {
      auto& o = e.createObject(name);
      o.transform().setPosition(at);
      auto& box = o.addComponent<eng::BoxCollider>();
      box.isTrigger = true;
      box.size = {3, 2, 3};
      auto& goalObj = e.createObject(std::string(name) + " goal");
      goalObj.transform().setPosition(goal);
      auto& t = o.addComponent<MoveTrigger>();
      t.npcToMove = guide;
      t.movePosition = &goalObj;
      t.runToGoal = true;
      return t;
    };
    first = &trigger("Step 1", {0, 1, 0}, {0, 0, 14});
    second = &trigger("Step 2", {0, 1, 12}, {0, 0, 24});
    // The first trigger is marked as the start and linked to the second, so one stop opens the
    // next.
    first->isStartingTrigger = true;
    first->nextMoveTrigger = second;
  });
  // Loading alone puts the guide in the lead and takes away his follow-on-use; otherwise the use
  // control could call him off the route. The second trigger sleeps until its turn.
  EXPECT_TRUE(guide->leadPlayer);
  EXPECT_FALSE(guide->followOnUse);
  EXPECT_FALSE(second->gameObject().activeSelf());
  // The player is never moved in this test, so it is his standing in the first box that sets the
  // guide going.
  player->gameObject().addComponent<eng::Rigidbody>().isKinematic = true;
  seconds(0.2);
  EXPECT_TRUE(first->moved);
  EXPECT_TRUE(guide->followed);
  EXPECT_TRUE(second->gameObject().activeSelf());
  seconds(8);
  EXPECT_LT(eng::distance(guide->transform().position(), {0, 0, 14}), 2.6f);
  // On arrival the guide has turned, the finished trigger is switched off and followed is cleared
  // again, leaving him ready for the next step.
  EXPECT_TRUE(first->rotated);
  EXPECT_FALSE(first->gameObject().activeSelf());
  EXPECT_FALSE(guide->followed);
}

}  // namespace
