/*
 * Assembles squad soldiers from engine components and wires them to each other. The kind selects
 * the numbers (health, speeds, view, gun), while the team selects the side: colours, voice names
 * and who counts as an enemy. makeAgentTemplate first builds the weapon templates, then hands them
 * to buildAgent, which makes the body under the root, adds the behaviours and links them by
 * reference. The agents share one animator controller, built on first use. makePlayerTarget gives
 * the player the same team data that an agent's target component carries.
 */
#include "content/agent_templates.h"

#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/target_script.h"
#include "core/layers.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace agent_templates {

namespace {

using eng::GameObject;

// With optional false, the extra parameters, states and transitions are left out together, so no
// transition names something undeclared. Keep each optional trigger, its state and its row in the
// extra table in step.
std::shared_ptr<const eng::AnimatorController> buildAnimator(bool optional) {
  eng::AnimatorControllerBuilder b(optional ? "Agent" : "Agent (core parameters)");
  b.boolParameter("Crouching").boolParameter("Engaging").boolParameter("Cover");
  b.boolParameter("CoverCenter").boolParameter("CoverLeft").boolParameter("CoverRight");
  b.floatParameter("Forwards").floatParameter("Horizontal");
  b.trigger("Reloading").trigger("Melee").trigger("Fire");
  if (optional) {
    b.boolParameter("Sprinting");
    b.trigger("DodgeRight").trigger("DodgeLeft").trigger("Leap").trigger("Vault");
    b.trigger("Stagger").trigger("Grenade").trigger("DynamicObject");
  }
  b.layer("Base").defaultState("Locomotion");
  b.state("Locomotion", 1).loop();
  b.state("Crouch", 1).loop();
  b.state("Reload", 2);
  b.state("Fire", 0.1f);
  b.state("Melee", 1.2f);
  if (optional) {
    b.state("Dodge Right", 0.5f).state("Dodge Left", 0.5f).state("Stagger", 1.5f).state("Grenade", 0.5f);
    // The closing loop() applies to Sprint, the last state in the chain; the others are one-shots
    // that leave through the table below.
    b.state("Vault", 1.5f).state("Leap", 1.5f).state("Use Object", 1).state("Sprint", 0.8f).loop();
  }
  b.transition("Locomotion", "Crouch").whenTrue("Crouching").duration(0.2f);
  b.transition("Crouch", "Locomotion").whenFalse("Crouching").duration(0.2f);
  b.fromAnyState("Reload").onTrigger("Reloading");
  b.fromAnyState("Fire").onTrigger("Fire");
  b.fromAnyState("Melee").onTrigger("Melee");
  const char* oneShots[] = {"Reload", "Fire", "Melee"};
  // A one-shot returns to Locomotion even if the soldier is crouching. Crouching is still true
  // then, so the Locomotion to Crouch transition takes him on from there.
  for (const char* s : oneShots) b.transition(s, "Locomotion").exitTime(1).duration(0.1f);
  if (optional) {
    const struct {
      const char* trigger;
      const char* state;
    } extra[] = {{"DodgeRight", "Dodge Right"}, {"DodgeLeft", "Dodge Left"}, {"Stagger", "Stagger"},
                 {"Grenade", "Grenade"},        {"Vault", "Vault"},          {"Leap", "Leap"},
                 {"DynamicObject", "Use Object"}};
    for (const auto& e : extra) {
      b.fromAnyState(e.state).onTrigger(e.trigger);
      b.transition(e.state, "Locomotion").exitTime(1).duration(0.1f);
    }
    // Apart from the triggered one-shots, Sprint links only to Locomotion, so going from sprint to
    // crouch needs Sprinting cleared first.
    b.transition("Locomotion", "Sprint").whenTrue("Sprinting").duration(0.15f);
    b.transition("Sprint", "Locomotion").whenFalse("Sprinting").duration(0.15f);
  }
  return b.build();
}

// One kind of soldier's body: what it takes, how fast it moves, how widely it sees.
struct Tuning {
  float health;
  float shields;
  float runSpeed;
  float sprintSpeed;
  float idleSpeed;
  bool isCompanion;       // its death is counted on the player's side
  const char* hitBoxTag;  // what the player's shots look for on its body parts
  Brisvane::IdleBehaviour idle;
  float fieldOfView;      // degrees
};

constexpr Tuning kStoryEnemy{.health = 100, .shields = 25, .runSpeed = 4.5f, .sprintSpeed = 6, .idleSpeed = 2.5f,
                             .isCompanion = false, .hitBoxTag = "HitBox", .idle = Brisvane::IdleBehaviour::Wander,
                             .fieldOfView = 130};
constexpr Tuning kCompanion{.health = 300, .shields = 50, .runSpeed = 5, .sprintSpeed = 6, .idleSpeed = 3,
                            .isCompanion = true, .hitBoxTag = "CompanionHitBox",
                            .idle = Brisvane::IdleBehaviour::Wander, .fieldOfView = 160};
constexpr Tuning kTdmBot{.health = 20, .shields = 0, .runSpeed = 5, .sprintSpeed = 6, .idleSpeed = 3,
                         .isCompanion = false, .hitBoxTag = "HitBox", .idle = Brisvane::IdleBehaviour::Wander,
                         .fieldOfView = 130};

const Tuning& tuningFor(AgentKind kind) {
  switch (kind) {
    case AgentKind::StoryEnemy:
      return kStoryEnemy;
    case AgentKind::Companion:
      return kCompanion;
    case AgentKind::TdmBot:
      return kTdmBot;
  }
  // Reached only by a value outside the enum, which then gets the story enemy's numbers.
  return kStoryEnemy;
}

// The offset is in the parent's space, so a child of the spine moves with the spine.
GameObject& child(eng::Engine& e, GameObject& parent, const char* name, eng::Vec3 local) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(local);
  o.setLayer(layers::kCharacters);
  return o;
}

}  // namespace

eng::FigureColors figureColors(bool playerSide) {
  static constexpr eng::FigureColors kEnemy{.uniform = {0.11f, 0.11f, 0.1f, 1},
                                            .trousers = {0.08f, 0.08f, 0.07f, 1},
                                            .gear = {0.8f, 0.08f, 0.1f, 1}};
  static constexpr eng::FigureColors kPlayerSide{.uniform = {0.15f, 0.35f, 0.85f, 1},
                                                 .trousers = {0.1f, 0.16f, 0.38f, 1},
                                                 .gear = {0.2f, 0.85f, 0.95f, 1}};
  return playerSide ? kPlayerSide : kEnemy;
}

std::shared_ptr<const eng::AnimatorController> agentAnimator() {
  // Initialised once, on the first call; later calls return the same const controller, so agents
  // must not expect one of their own.
  static const auto controller = buildAnimator(true);
  return controller;
}

std::shared_ptr<const eng::AnimatorController> agentAnimatorWithoutOptional() {
  static const auto controller = buildAnimator(false);
  return controller;
}

// A story enemy leaves the switch through break and shares the last return with any value outside
// the enum. The mission matters only on that path.
agent_weapons::GunTuning gunTuningFor(AgentKind kind, int mission) {
  switch (kind) {
    case AgentKind::Companion:
      return agent_weapons::companionTuning();
    case AgentKind::TdmBot:
      return agent_weapons::botTuning();
    case AgentKind::StoryEnemy:
      break;
  }
  return agent_weapons::storyEnemyTuning(mission);
}

// Works in steps: body objects and hit boxes, then the components on the root, then the links
// between them, and last the weapon and the voice lines. The components refer to each other in
// circles (core to gun, gun back to core), so they must all exist before the linking starts. Call
// it once per root, since each call adds a full set.
void buildAgent(eng::Engine& e, GameObject& root, AgentKind kind, int team, const agent_weapons::Armoury* armoury) {
  using namespace Brisvane;
  const Tuning& t = tuningFor(kind);
  // The side follows the team, not the kind: a TdmBot on kEnemyTeam gets enemy colours and voices
  // but keeps the bot's numbers. Any team other than kPlayerTeam is treated as the enemy side.
  const bool player = team == kPlayerTeam;
  root.setLayer(layers::kCharacters);

  // The body, detached from the base when the agent starts.
  GameObject& body = child(e, root, "Body", {0, 0, 0});
  auto& animator = body.addComponent<eng::Animator>();
  animator.controller = agentAnimator();
  auto& bodyBody = body.addComponent<eng::Rigidbody>();
  bodyBody.isKinematic = true;
  bodyBody.useGravity = false;
  // The body's mesh (its materials swapped by dismemberment) stays, undrawn: the figure shows it.
  auto& look = body.addComponent<eng::Renderer>();
  look.size = {0.6f, 1.8f, 0.4f};
  look.setSharedMaterial(eng::Material::create(player ? "Companion Uniform" : "Enemy Uniform",
                                               player ? eng::Color(0.2f, 0.4f, 0.8f) : eng::Color(0.6f, 0.2f, 0.15f)));
  look.setEnabled(false);
  GameObject& spine = child(e, body, "Spine", {0, 1.2f, 0});
  auto& figure = body.addComponent<eng::Figure>();
  figure.colors = figureColors(player);
  figure.animator = &animator;
  figure.aim = &spine;
  figure.runSpeed = t.runSpeed;
  // The visible gun comes from the same tuning that arms the soldier. Without an armoury the
  // kind's tuning supplies it, which for a story enemy means mission 0.
  weapon_models::holdIn(figure, (armoury ? armoury->tuning : gunTuningFor(kind)).model);
  GameObject& eye = child(e, body, "Eye", {0, 1.65f, 0.1f});
  // A child of the spine, so it turns when the spine does. At rest it sits 1.2 + 0.15 = 1.35 above
  // the base and 0.6 ahead. The eye hangs from the body instead and does not follow the spine.
  GameObject& muzzle = child(e, spine, "Muzzle", {0.25f, 0.15f, 0.6f});
  GameObject& hand = child(e, spine, "Hand", {-0.3f, 0.35f, 0.35f});
  auto& aim = body.addComponent<RotateToAimGunScript>();
  aim.spineBone = &spine;
  aim.bulletSpawnTransform = &muzzle;

  // Added ahead of the other behaviours on the root because each hit box below points to it.
  auto& health = root.addComponent<HealthScript>();
  struct Part {
    const char* name;
    eng::Vec3 centre;
    eng::Vec3 size;  // a sphere when y is 0: x is its radius
    float multiplier;
  };
  // The volumes stack from the feet up with no vertical gap: legs 0 to 0.8, torso 0.8 to 1.5, head
  // 1.49 to 1.81. A new box needs a non-zero y, or it becomes a sphere.
  const Part parts[] = {
      {"Head", {0, 1.65f, 0}, {0.16f, 0, 0}, 10},
      {"Torso", {0, 1.15f, 0}, {0.5f, 0.7f, 0.3f}, 1},
      {"Legs", {0, 0.4f, 0}, {0.4f, 0.8f, 0.3f}, 0.75f},
  };
  for (const Part& p : parts) {
    GameObject& part = child(e, body, p.name, p.centre);
    part.setTag(t.hitBoxTag);
    if (p.size.y == 0) part.addComponent<eng::SphereCollider>().radius = p.size.x;
    else part.addComponent<eng::BoxCollider>().size = p.size;
    auto& box = part.addComponent<HitBox>();
    box.damageMultiplyer = p.multiplier;
    box.myScript = &health;
  }

  auto& agent = root.addComponent<eng::NavMeshAgent>();
  agent.speed = t.idleSpeed;
  agent.radius = 0.4f;
  agent.height = 1.8f;
  agent.acceleration = 12;
  agent.angularSpeed = 360;
  auto& voice = root.addComponent<eng::AudioSource>();
  voice.spatialBlend = 1;
  auto& animation = root.addComponent<AnimationScript>();
  auto& nav = root.addComponent<NavmeshInterface>();
  auto& target = root.addComponent<TargetScript>();
  auto& sound = root.addComponent<SoundScript>();
  auto& gun = root.addComponent<GunScript>();
  auto& finder = root.addComponent<CoverFinderScript>();
  auto& core = root.addComponent<BaseScript>();

  core.gunScript = &gun;
  core.audioScript = &sound;
  core.headLookScript = &aim;
  core.animationScript = &animation;
  core.coverFinderScript = &finder;
  core.navmeshInterfaceClass = &nav;
  core.myTargetScript = &target;
  core.runSpeed = t.runSpeed;
  core.sprintSpeed = t.sprintSpeed;
  core.idleSpeed = t.idleSpeed;
  // Halfway between idle and run: (4.5 + 2.5) / 2 = 3.5 for a story enemy, (5 + 3) / 2 = 4 for the
  // other two kinds.
  core.alertSpeed = (t.runSpeed + t.idleSpeed) / 2;
  core.myIdleBehaviour = t.idle;
  core.wanderDiameter = 16;
  core.canParkour = true;  // every soldier vaults and leaps the links of its level

  health.health = t.health;
  health.shields = t.shields;
  health.isCompanion = t.isCompanion;
  health.myTargetScript = &target;
  health.myAIBaseScript = &core;
  health.soundScript = &sound;
  health.rotateToAimGunScript = &aim;
  health.animator = &animator;
  health.gunScript = &gun;

  target.myAIBaseScript = &core;
  target.eyeTransform = &eye;
  // Finds by name the part created from the table above and uses the result at once, so renaming
  // the "Torso" row means changing this string too.
  target.myLOSTarget = &body.transform().find("Torso")->gameObject();
  target.myTeamID = team;
  target.alliedTeamsIDs = {team};
  target.enemyTeamsIDs = {player ? kEnemyTeam : kPlayerTeam};
  target.myFieldOfView = t.fieldOfView;
  target.maxDistToNoticeTarget = 60;

  animation.myBaseScript = &core;
  animation.myAIBodyTransform = &body;
  animation.gunScript = &gun;
  animation.animator = &animator;
  animation.myTransform = &root;
  animation.rotateGunScript = &aim;

  gun.myAIBaseScript = &core;
  gun.animationScript = &animation;
  gun.soundScript = &sound;
  // Must be set before armGun, which copies it as the place of the muzzle flash.
  gun.bulletSpawn = &muzzle;
  // The gun's sounds come from the muzzle, the gun's source when none is set.
  auto& gunSource = muzzle.addComponent<eng::AudioSource>();
  gunSource.spatialBlend = 1;
  gunSource.playOnAwake = false;
  // armGun copies references and numbers out of the armoury, so the gun does not depend on the
  // caller's Armoury object afterwards.
  if (armoury) agent_weapons::armGun(gun, *armoury, hand);

  // Weighted voice lines: the common line twice as often as the rare one.
  const char* prefix = player ? "Companion" : "Enemy";
  // Builds the clip name from the side: "Contact" becomes "CompanionContact" or "EnemyContact".
  auto clip = [&](const char* what, float len) {
    return eng::AudioClip::make(std::string(prefix) + what, len);
  };
  sound.spottedTargetAudio = {{clip("Contact", 0.9f), 2}, {clip("ThereHeIs", 1.1f), 1}};
  sound.damagedAudio = {{clip("Hit", 0.5f), 2}, {clip("ImHit", 0.8f), 1}};
  sound.deathAudio = {{clip("Death", 1.0f), 1}, {clip("DeathGasp", 1.2f), 1}};
  // A story soldier always cries out as he falls: the player hears each kill land.
  if (kind == AgentKind::StoryEnemy) sound.oddsToPlayDeathAudio = 1;
  sound.suppressedAudio = {{clip("Suppressed", 1.0f), 1}};
  sound.coverAudio = {{clip("TakingCover", 1.0f), 2}, {clip("Covering", 0.8f), 1}};
  sound.reloadAudio = {{clip("Reloading", 0.9f), 1}};
}

GameObject& makeAgentTemplate(eng::Engine& engine, const std::string& name, AgentKind kind, int team) {
  GameObject& root = engine.createTemplate(name);
  // No mission is passed, so a story enemy built here carries the mission 0 gun. The weapon
  // templates take the agent's name as prefix: an agent called "Guard" gets "Guard Bullet".
  const agent_weapons::Armoury arms = agent_weapons::makeArmoury(engine, name, gunTuningFor(kind));
  buildAgent(engine, root, kind, team, &arms);
  return root;
}

// Fills in only the teams; the eye, line-of-sight target and base script that buildAgent links
// stay at their defaults.
void makePlayerTarget(GameObject& object) {
  auto& t = object.addComponent<Brisvane::TargetScript>();
  t.myTeamID = kPlayerTeam;
  t.alliedTeamsIDs = {kPlayerTeam};
  t.enemyTeamsIDs = {kEnemyTeam};
}

}  // namespace agent_templates
