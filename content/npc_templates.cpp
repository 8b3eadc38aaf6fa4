/*
 * Assembles simple NPCs from boxes and components and sets them out for particular missions.
 * placeMissionNpcs picks a layout by mission number; the layouts with characters call
 * makeSimpleNpc and then set AI fields, such as a route or standing watch, on the finished object
 * and wire triggers to it. The living body and its dead copy are built from one table of parts, so
 * their shapes agree. Faction 1 is the player's side and decides colours and voice lines.
 * Positions are measured from the floor under the spawn point.
 */
#include "content/npc_templates.h"

#include "content/agent_templates.h"

#include <memory>
#include <vector>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/location_damage.h"
#include "characters/npc/npc_attack.h"
#include "characters/npc/npc_registry.h"
#include "characters/npc/npc_remove_body.h"
#include "characters/npc/npc_triggers.h"
#include "characters/npc/npc_waypoints.h"
#include "core/layers.h"
#include "core/scene_names.h"
#include "missions/level_props.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render.h"

namespace npc_content {

namespace {

using eng::GameObject;
using eng::Vec3;

// One box of the body, used for the living NPC and the dead copy alike; the multiplier goes to the
// living one's LocationDamage. The boxes stack from the legs' underside at 0.38 - 0.35 = 0.03 m to
// the top of the head at 1.72 + 0.14 = 1.86 m, close to the figure's height of 1.85, so a resized
// figure needs this table changed as well.
struct Part {
  const char* name;
  Vec3 at;    // centre above the feet
  Vec3 size;
  float multiplier;
};
// "Chest" is the body the dead copy's throw pushes.
constexpr Part kParts[] = {
    {"Chest", {0, 1.25f, 0}, {0.5f, 0.6f, 0.3f}, 1},
    {"Pelvis", {0, 0.85f, 0}, {0.45f, 0.25f, 0.3f}, 1},
    {"Head", {0, 1.72f, 0}, {0.25f, 0.28f, 0.25f}, 3},
    {"Legs", {0, 0.38f, 0}, {0.4f, 0.7f, 0.25f}, 0.6f},
};

// Built on the first call and shared by the NPCs made here; the animator of each holds a pointer
// to the same controller.
std::shared_ptr<const eng::AnimatorController> npcAnimations() {
  static const auto controller = eng::AnimatorControllerBuilder("Simple NPC")
                                     .intParameter("AnimState")
                                     .trigger("Attack")
                                     .state("Idle", 1)
                                     .loop()
                                     .build();
  return controller;
}

// Faction 1 gets the friendly colour and any other number the hostile one. Both materials are
// shared, so a change to one shows on all the NPCs and dead copies using it.
std::shared_ptr<eng::Material> npcMaterial(int faction) {
  static const auto hostile = eng::Material::create("Hostile NPC", eng::Color(0.55f, 0.2f, 0.15f, 1));
  static const auto friendly = eng::Material::create("Friendly NPC", eng::Color(0.2f, 0.4f, 0.6f, 1));
  return faction == 1 ? friendly : hostile;
}

// The dead-body copy: children named as the living NPC's parts, each a loose body.
GameObject& deadBodyTemplate(eng::Engine& e, const NpcKind& kind) {
  // The name is the key by which an earlier template is found again. Two kinds of the same name
  // therefore share the first one built, with its faction's colour, while "Ambusher 1" and
  // "Ambusher 2" get a template each.
  const std::string name = kind.name + " Dead";
  std::vector<GameObject*> existing;
  e.allObjects(existing);
  for (GameObject* o : existing)
    if (o->isTemplate() && o->name() == name) return *o;
  GameObject& t = e.createTemplate(name);
  t.setLayer(layers::kCharacters);
  for (const Part& p : kParts) {
    GameObject& c = e.createObject(p.name, &t);
    c.transform().setLocalPosition(p.at);
    c.setLayer(layers::kCharacters);
    c.addComponent<eng::BoxCollider>().size = p.size;
    // Each part has its own body and no joint ties it to the others, so the four fall separately.
    c.addComponent<eng::Rigidbody>().mass = 10;
    auto& r = c.addComponent<eng::Renderer>();
    r.size = p.size;
    r.setSharedMaterial(npcMaterial(kind.faction));
  }
  auto& remover = t.addComponent<RemoveBody>();
  remover.bodyStayTime = 15;
  return t;
}

}  // namespace

// Builds the root first, since the parts, the muzzle and the attack keep pointers to its
// components. The root stands at the feet and the parts are placed relative to it. Callers set up
// mission behaviour on the returned object afterwards.
GameObject& makeSimpleNpc(eng::Engine& e, const NpcKind& kind, Vec3 base, float yaw, GameObject* parent) {
  GameObject& root = e.createObject(kind.name, parent);
  root.transform().setPositionAndRotation(base, eng::Quat::euler(0, yaw, 0));
  root.setLayer(layers::kCharacters);
  auto& nav = root.addComponent<eng::NavMeshAgent>();
  nav.radius = 0.35f;
  nav.height = 1.9f;
  auto& animator = root.addComponent<eng::Animator>();
  animator.controller = npcAnimations();
  auto& figure = root.addComponent<eng::Figure>();
  figure.colors = agent_templates::figureColors(kind.faction == 1);
  figure.animator = &animator;
  figure.height = 1.85f;
  // The kind's weapon changes just what the figure holds: the NPCAttack below is added with the
  // same burst and damage even for Shape::None.
  weapon_models::holdIn(figure, kind.weapon);
  auto& ai = root.addComponent<AI>();
  ai.factionNum = kind.faction;
  ai.followOnUse = kind.followOnUse;
  ai.eyeHeight = 1.6f;
  ai.runSpeed = 4;
  ai.walkSpeed = 1.5f;
  ai.footSteps = {eng::AudioClip::make("NpcStep1", 0.3f), eng::AudioClip::make("NpcStep2", 0.3f)};
  ai.walkStepTime = 0.55f;
  ai.runStepTime = 0.33f;
  ai.alertSnds = {eng::AudioClip::make("NpcAlert", 1.1f)};
  ai.tauntSnds = {eng::AudioClip::make("NpcTaunt1", 1.3f), eng::AudioClip::make("NpcTaunt2", 1.2f)};
  // Voice lines for following, staying and moving, given to the player's side alone.
  if (kind.faction == 1) {
    ai.followFx1 = eng::AudioClip::make("NpcFollow1", 0.9f);
    ai.followFx2 = eng::AudioClip::make("NpcFollow2", 0.9f);
    ai.stayFx1 = eng::AudioClip::make("NpcStay1", 0.8f);
    ai.stayFx2 = eng::AudioClip::make("NpcStay2", 0.8f);
    ai.moveToFx1 = eng::AudioClip::make("NpcMoveTo1", 0.8f);
    ai.jokeFx = eng::AudioClip::make("NpcJoke", 6);
  }

  auto& cd = root.addComponent<CharacterDamage>();
  cd.hitPoints = kind.hitPoints;
  cd.dieSound = eng::AudioClip::make("NpcDie", 1.2f);
  cd.removeBody = true;
  cd.bodyStayTime = 30;

  auto& gunSound = root.addComponent<eng::AudioSource>();
  // Without this the source would play as soon as the NPC appears; the full spatial blend then
  // makes the shots come from where he stands.
  gunSound.playOnAwake = false;
  gunSound.spatialBlend = 1;
  auto& attack = root.addComponent<NPCAttack>();
  attack.burstShots = 3;
  attack.randomShots = 3;
  attack.damage = 6;
  attack.inaccuracy = kind.aimSpread;
  attack.firesnd = eng::AudioClip::make("NpcRifle", 0.4f);
  attack.aSource = &gunSound;

  for (const Part& p : kParts) {
    GameObject& part = e.createObject(p.name, &root);
    part.transform().setLocalPosition(p.at);
    part.setLayer(layers::kCharacters);
    part.setTag("Flesh");
    part.addComponent<eng::BoxCollider>().size = p.size;
    auto& r = part.addComponent<eng::Renderer>();
    r.size = p.size;
    r.setSharedMaterial(npcMaterial(kind.faction));
    r.setEnabled(false);  // the figure shows the living NPC
    auto& ld = part.addComponent<LocationDamage>();
    // The boxes are children with colliders of their own, so each needs a way back to the AI on
    // the root.
    ld.AIComponent = &ai;
    ld.damageMultiplier = p.multiplier;
    // Compared as a string because comparing two const char* would compare addresses, not letters.
    if (std::string(p.name) == "Head") ld.headShot = eng::AudioClip::make("NpcHeadShot", 0.7f);
    // Kinematic while he lives, so gravity and knocks don't pull the parts off the moving root.
    if (kind.ragdoll) part.addComponent<eng::Rigidbody>().isKinematic = true;
  }
  GameObject& muzzle = e.createObject("Muzzle", &root);
  muzzle.transform().setLocalPosition({0.2f, 1.35f, 0.6f});
  auto& flash = muzzle.addComponent<eng::Renderer>();
  flash.size = {0.1f, 0.1f, 0.2f};
  flash.setSharedMaterial(eng::Material::create("Muzzle Flash", eng::Color(1, 0.85f, 0.4f), eng::SurfaceLook::Glow));
  // Starts hidden; the attack gets the renderer and its transform so that it can show the flash at
  // the muzzle.
  flash.setEnabled(false);
  attack.muzzleFlash = &flash;
  attack.muzzleFlashTransform = &muzzle;

  // A ragdoll kind leaves its own object as the body, so the remover goes on the root and no
  // replacement is set. Other kinds are given the dead copy, whose template carries a remover
  // already.
  if (kind.ragdoll)
    root.addComponent<RemoveBody>();
  else
    cd.deadReplacement = &deadBodyTemplate(e, kind);
  return root;
}

void buildNpcManager(eng::Engine& e) {
  e.createObject(names::NPCManager).addComponent<NPCRegistry>();
  // A scene that already has bake settings keeps them, whatever their layer mask; a second set is
  // not added.
  if (!e.findComponent<eng::NavMeshBakeSettings>(true)) {
    auto& bake = e.createObject("NavMesh").addComponent<eng::NavMeshBakeSettings>();
    // Characters and the player move; they carve nothing out of the mesh.
    bake.settings.layerMask = ~((1u << layers::kCharacters) | (1u << layers::kPlayer));
  }
}

namespace {

// Takes a point on the floor. The middle is raised by half the trigger's 1.2 m, so the trigger
// reaches down to the floor while the visible 0.4 m cube hovers between 0.4 and 0.8 m. The caller
// adds the script that makes it a particular pickup.
GameObject& pickupBox(eng::Engine& e, GameObject& level, const char* name, Vec3 base) {
  GameObject& o = e.createObject(name, &level);
  o.transform().setPosition(base + Vec3(0, 0.6f, 0));
  auto& box = o.addComponent<eng::BoxCollider>();
  box.isTrigger = true;
  box.size = {1, 1.2f, 1};
  auto& r = o.addComponent<eng::Renderer>();
  r.size = {0.4f, 0.4f, 0.4f};
  return o;
}

// The story's hostile NPCs shoot from across the floor, where a tight spread would find a player
// behind his cover at every burst; they miss as often as the soldiers do.
constexpr float kStoryNpcSpread = 1.5f;

void placePatrol(eng::Engine& e, GameObject& level, Vec3 floor) {
  GameObject& route = e.createObject("Storey patrol", &level);
  // Behind the soldiers' walls, far enough off to be seen coming.
  const Vec3 points[] = {floor + Vec3(-10, 0, 28), floor + Vec3(10, 0, 28)};
  for (int i = 0; i < 2; ++i) e.createObject("Waypoint " + std::to_string(i + 1), &route).transform().setPosition(points[i]);
  auto& group = route.addComponent<WaypointGroup>();
  // He starts on the first waypoint, turned 90° to face along +x towards the second, 20 m away.
  GameObject& npc = makeSimpleNpc(e, {.name = "Patrol Guard", .aimSpread = kStoryNpcSpread}, points[0], 90, &level);
  npc.getComponent<AI>()->waypointGroup = &group;
}

void placeDormantGroup(eng::Engine& e, GameObject& level, Vec3 floor) {
  std::vector<eng::ObjectRef> sleepers;
  for (int i = 0; i < 2; ++i) {
    // They stand at x = -4 and 4, turned 180° to look back towards the spawn point.
    GameObject& npc = makeSimpleNpc(e, {.name = "Ambusher " + std::to_string(i + 1), .aimSpread = kStoryNpcSpread}, floor + Vec3(-4.0f + 8 * i, 0, 24),
                                    180, &level);
    npc.getComponent<AI>()->standWatch = true;
    sleepers.emplace_back(&npc);
  }
  GameObject& zone = e.createObject("Ambush trigger", &level);
  // The box covers z 13 to 15 and x -6 to 6, from the floor to 2 m up, so a player crossing it is
  // still 9 m short of the ambushers at z = 24.
  zone.transform().setPosition(floor + Vec3(0, 1, 14));
  auto& box = zone.addComponent<eng::BoxCollider>();
  box.isTrigger = true;
  box.size = {12, 2, 2};
  zone.addComponent<MonsterTrigger>().npcsToTrigger = sleepers;
  // The hostage the player must keep alive: a ragdoll death fails the mission.
  GameObject& hostage = makeSimpleNpc(e, {.name = "Hostage", .faction = 1, .ragdoll = true, .weapon = weapon_models::Shape::None}, floor + Vec3(6, 0, 4), 0,
                                      &level);
  hostage.getComponent<AI>()->standWatch = true;
}

// A guide on the player's side who leads him from volume to volume across the floor.
void placeGuideChain(eng::Engine& e, GameObject& level, Vec3 floor) {
  GameObject& guide = makeSimpleNpc(e, {.name = "Guide", .faction = 1, .ragdoll = true}, floor + Vec3(3, 0, 3), 0, &level);
  AI& ai = *guide.getComponent<AI>();
  ai.standWatch = true;
  // Each volume after the first has the previous goal on its far edge: goal 1 at z = 14, volume 2
  // from z 10 to 14. Following the guide thus brings the player into the next volume. The first
  // one surrounds the spawn point. Move a goal and its next volume together.
  const Vec3 volumes[] = {floor + Vec3(0, 1, 0), floor + Vec3(3, 1, 12), floor + Vec3(3, 1, 22)};
  const Vec3 goals[] = {floor + Vec3(3, 0, 14), floor + Vec3(3, 0, 24), floor + Vec3(-6, 0, 26)};
  MoveTrigger* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject& v = e.createObject("Guide step " + std::to_string(i + 1), &level);
    v.transform().setPosition(volumes[i]);
    auto& box = v.addComponent<eng::BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 2, 4};
    GameObject& goal = e.createObject("Guide goal " + std::to_string(i + 1), &level);
    goal.transform().setPosition(goals[i]);
    auto& t = v.addComponent<MoveTrigger>();
    t.npcToMove = &ai;
    t.movePosition = &goal;
    t.runToGoal = i == 0;
    t.isStartingTrigger = i == 0;
    t.followSnds = {eng::AudioClip::make("GuideThisWay", 0.9f)};
    // A step can be linked only once its successor exists, so the link is made one pass later. The
    // last step keeps its default and ends the chain.
    if (previous) previous->nextMoveTrigger = &t;
    previous = &t;
  }
}

void placeProps(eng::Engine& e, GameObject& level, Vec3 floor) {
  GameObject& grenades = pickupBox(e, level, "Grenade pickup", floor + Vec3(4, 0, -3));
  grenades.addComponent<GiveGernade>().Particles = &e.createObject("Glow", &grenades);
  GameObject& health = pickupBox(e, level, "Health pickup", floor + Vec3(-4, 0, -3));
  health.addComponent<IncreseHealth>().Particles = &e.createObject("Sparkle", &health);
  GameObject& gun = pickupBox(e, level, "Gun pickup", floor + Vec3(0, 0, -5));
  auto& pg = gun.addComponent<pickupgun>();
  pg.weapon = &e.createObject("Gun model", &gun);
  pg.Particles = &e.createObject("Glow", &gun);

  // A launcher on the far wall firing across the floor into "Instaniateobjects".
  GameObject& rocket = e.createTemplate("Rocket");
  auto& body = rocket.addComponent<eng::Rigidbody>();
  // Without gravity the rocket keeps its height of 2.5 m across the floor, and as a trigger it
  // reports what it meets instead of bouncing off.
  body.useGravity = false;
  auto& col = rocket.addComponent<eng::BoxCollider>();
  col.isTrigger = true;
  col.size = {0.2f, 0.2f, 0.8f};
  rocket.addComponent<rocketscript>();
  // Inactive in the template, so a fresh rocket doesn't start out with its explosion showing.
  e.createObject("Explosion", &rocket).setActive(false);
  GameObject& launcher = e.createObject("Rocket launcher", &level);
  launcher.transform().setPositionAndRotation(floor + Vec3(-14, 2.5f, 20), eng::Quat::euler(0, 90, 0));
  launcher.addComponent<eng::AudioSource>().playOnAwake = false;
  auto& fire = launcher.addComponent<FireProjectile>();
  // Points at the template's body, so the rocket has to be built before the launcher is set up.
  fire.projectile = &body;
  fire.SpawnMissile = eng::AudioClip::make("MissileLaunch", 1.1f);
}

}  // namespace

void placeMissionNpcs(eng::Engine& e, GameObject& level, Vec3 spawn, int mission) {
  // The spawn point is taken to lie 1 m above the floor; the layouts below count their heights
  // from the floor itself.
  const Vec3 floor = spawn - Vec3(0, 1, 0);
  switch (mission) {
    case kPatrolMission: placePatrol(e, level, floor); break;
    case kDormantMission: placeDormantGroup(e, level, floor); break;
    // The braces give the local reference a scope of its own; without them the later case labels
    // would jump past its initialisation, which C++ forbids.
    case kFollowerMission: {
      GameObject& mate = makeSimpleNpc(e, {.name = "Volunteer", .faction = 1, .ragdoll = true, .followOnUse = true},
                                       floor + Vec3(-3, 0, 2), 0, &level);
      mate.getComponent<AI>()->standWatch = true;
      placeGuideChain(e, level, floor);
      break;
    }
    case kPropsMission: placeProps(e, level, floor); break;
    default: break;
  }
}

}  // namespace npc_content
