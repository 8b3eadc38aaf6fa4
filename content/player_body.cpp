#include "content/player_body.h"

#include <initializer_list>
#include <string>

#include "content/agent_templates.h"
#include "content/player_rig.h"
#include "content/weapon_models.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "player/player_character.h"
#include "player/third_person_weapons.h"
#include "weapons/weapon_catalogue.h"

namespace {

using eng::GameObject;
using eng::Vec3;

struct TriggeredState {
  const char* name;  // the state and the trigger that starts it
  float seconds;
};

// States that play once on the trigger of their name and return to the layer's "None".
void playsOnTrigger(eng::AnimatorControllerBuilder& b, std::initializer_list<TriggeredState> states) {
  for (const TriggeredState& s : states) {
    b.state(s.name, s.seconds);
    b.fromAnyState(s.name).onTrigger(s.name).canTransitionToSelf();
    b.transition(s.name, "None").exitTime(1);
  }
}

// Locomotion on the base layer, the torso poses on layer 1, melee, draws and throws on layer 2, a
// firearm's shot, pump and reload steps on layer 3.
eng::AnimatorControllerBuilder bodyParameters(const char* name) {
  eng::AnimatorControllerBuilder b(name);
  b.floatParameter("StrafeAmt").floatParameter("MoveX").floatParameter("MoveY").floatParameter("ForwardSpeed");
  b.floatParameter("SwimBlend");
  b.intParameter("MoveDir").intParameter("ProneTransition").intParameter("MoveState").intParameter("ArmsState");
  b.intParameter("WeaponType");
  b.boolParameter("ShotgunAnim").boolParameter("OffhandMeleeBash");
  // The weapons' triggers (weapon_anims::kBodyTriggers) and the body's own off-hand "Pull".
  b.trigger("Fire").trigger("Pump").trigger("ReloadSingle").trigger("ReloadLast");
  b.trigger("SwingLeft").trigger("SwingRight").trigger("OffhandMelee").trigger("Throw").trigger("BowPull");
  b.trigger("Release").trigger("Pull");
  b.layer("Base");
  const char* const moves[] = {"Idle", "Run", "Walk", "Air", "Crouch", "Swim", "SwimAim", "Prone", "Dead"};
  for (const char* m : moves) b.state(m, 1).loop();
  for (int i = 1; i < 9; ++i)
    b.fromAnyState(moves[i]).when("MoveState", eng::AnimatorCondition::Equals, float(i == 1 ? 1 : i)).duration(0.2f);
  b.fromAnyState("Idle").when("MoveState", eng::AnimatorCondition::Equals, 0).duration(0.2f);
  b.layer("Torso", 0);
  const char* const arms[] = {"Relaxed", "Aim", "Fire", "Reload", "Switch", "Block"};
  for (const char* s : arms) b.state(s, 0.5f).loop();
  for (int i = 0; i < 6; ++i) b.fromAnyState(arms[i]).when("ArmsState", eng::AnimatorCondition::Equals, float(i)).duration(0.1f);
  b.layer("Arms Extra", 0);
  b.state("None", 1).loop();
  playsOnTrigger(b, {{"Pull", 0.3f}, {"BowPull", 0.5f}, {"Release", 0.3f}, {"Throw", 0.4f}, {"SwingLeft", 0.4f},
                     {"SwingRight", 0.4f}, {"OffhandMelee", 0.3f}});
  // A firearm's actions play over the arms whatever their pose.
  b.layer("Gun Actions");
  b.state("None", 1).loop();
  b.state("Recoil", 0.15f).fromAnyState("Recoil").onTrigger("Fire").canTransitionToSelf();
  b.transition("Recoil", "None").exitTime(1);
  playsOnTrigger(b, {{"Pump", 0.5f}, {"ReloadSingle", 0.45f}, {"ReloadLast", 0.6f}});
  return b;
}

GameObject& part(eng::Engine& e, GameObject& parent, const char* name, Vec3 localPos, Vec3 size, eng::MeshKind mesh,
                 bool skinned = false) {
  // Makes a visible child. The flag only picks the renderer class; mesh and size are set through
  // the common base either way.
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(localPos);
  eng::Renderer& r = skinned ? o.addComponent<eng::SkinnedMeshRenderer>() : o.addComponent<eng::Renderer>();
  r.mesh = mesh;
  r.size = size;
  return o;
}

// A bare transform with nothing to draw, used as a joint or as a marker for effects.
GameObject& bone(eng::Engine& e, GameObject& parent, const char* name, Vec3 localPos) {
  GameObject& o = e.createObject(name, &parent);
  o.transform().setLocalPosition(localPos);
  return o;
}

}  // namespace

std::shared_ptr<const eng::AnimatorController> player_body::modelController() {
  static const auto c = bodyParameters("Player Body").build();
  return c;
}

std::shared_ptr<const eng::AnimatorController> player_body::fpBodyController() {
  static const auto c = bodyParameters("Player First Person Body").build();
  return c;
}

GameObject& addPlayerBody(eng::Engine& e, GameObject& player, int weaponSlots) {
  using eng::MeshKind;
  GameObject& model = e.createObject(player_body::kModelName, &player);
  model.addComponent<eng::Animator>().controller = player_body::modelController();
  auto& pc = model.addComponent<PlayerCharacter>();
  pc.fpBodyController = player_body::fpBodyController();
  // The rig's root is the body's centre, so the model's feet stand that far below it.
  pc.modelUp = player_rig::kBodyCentreHeight;
  pc.modelUpFP = player_rig::kBodyCentreHeight;
  pc.modelUpCrouch = player_rig::kBodyCentreHeight * 0.6f;
  pc.modelUpCrouchUnarmed = player_rig::kBodyCentreHeight * 0.6f;
  pc.modelUpRun = player_rig::kBodyCentreHeight;
  pc.aimOffset = 20;
  pc.swimFireAng = 30;
  pc.mLookAng = 0.5f;
  pc.mLookAng2 = 0.5f;
  pc.mLookAngProne = 0.3f;
  pc.mLookAngProne2 = 0.3f;
  pc.mLookAngBow = 0.6f;
  pc.mLookAngBow2 = 0.4f;

  // A humanoid skeleton with one body mesh, drawn as a figure in the player side's colours (the
  // mesh says when: the figure shows while the mesh is visible, in third person).
  GameObject& bodyMesh = part(e, model, "Body Mesh", Vec3(0, 1.1f, 0), Vec3(0.4f, 0.6f, 0.25f), MeshKind::Box, true);
  GameObject& hips = bone(e, model, "Hips", Vec3(0, 0.95f, 0));
  bone(e, hips, "LeftLeg", Vec3(-0.12f, -0.47f, 0));
  bone(e, hips, "RightLeg", Vec3(0.12f, -0.47f, 0));
  GameObject& spine = bone(e, hips, PlayerCharacter::kSpineBone, Vec3(0, 0.15f, 0));
  GameObject& chest = bone(e, spine, PlayerCharacter::kChestBone, Vec3(0, 0.3f, 0));
  bone(e, chest, PlayerCharacter::kHeadBone, Vec3(0, 0.35f, 0));
  GameObject& lArm = bone(e, chest, PlayerCharacter::kLeftUpperArmBone, Vec3(-0.25f, 0.1f, 0));
  GameObject& rArm = bone(e, chest, PlayerCharacter::kRightUpperArmBone, Vec3(0.25f, 0.1f, 0));
  bone(e, lArm, PlayerCharacter::kLeftHandBone, Vec3(0, -0.45f, 0.1f));
  bone(e, rArm, PlayerCharacter::kRightHandBone, Vec3(0, -0.45f, 0.1f));
  auto& figure = model.addComponent<eng::Figure>();
  figure.colors = agent_templates::figureColors(true);
  figure.animator = model.getComponent<eng::Animator>();
  figure.aim = &chest;
  figure.skin = bodyMesh.getComponent<eng::Renderer>();

  // The third-person weapons, one entry per inventory slot (slot 0, empty hands, has none).
  GameObject& holder = e.createObject(PlayerCharacter::kWeaponModelsName, &model);
  auto& tw = holder.addComponent<ThirdPersonWeapons>();
  tw.thirdPersonWeaponModels.resize(std::size_t(weaponSlots > 0 ? weaponSlots : 0));
  for (int slot = 1; slot < weaponSlots; ++slot) {
    MultiDimensionalWeapons& m = tw.thirdPersonWeaponModels[std::size_t(slot)];
    const std::string n = std::to_string(slot);
    // The figure draws the weapon out in its hands: the model's object only says which it is.
    GameObject& gun = bone(e, holder, ("TP Weapon " + n).c_str(), Vec3(0, 0, 0.25f));
    m.weaponObject = &gun;
    if (const auto* w = weapon_catalogue::find(slot))
      if (const weapon_models::Shape shape = weapon_models::shapeOf(*w); shape != weapon_models::Shape::None)
        figure.heldGuns.push_back({.shownWith = &gun, .gun = weapon_models::figureGun(shape)});
    GameObject& flash = part(e, gun, player_body::kMuzzleFlashName, Vec3(0, 0, 0.3f), Vec3(0.15f, 0.15f, 0.15f), MeshKind::Quad);
    m.muzzleFlashRenderer = flash.getComponent<eng::Renderer>();
    m.muzzleSmokePos = &bone(e, gun, "TP Muzzle Smoke", Vec3(0, 0, 0.3f));
    m.shellEjectPos = &bone(e, gun, "TP Shell Eject", Vec3(0.04f, 0.03f, 0.05f));
    // The bows' grip goes in the left hand (the right holds the nocked arrow).
    if (const auto* w = weapon_catalogue::find(slot); w && w->kind == weapon_catalogue::Kind::Bow) {
      GameObject& left = bone(e, holder, ("TP Weapon " + n + " Left").c_str(), Vec3());
      m.weaponObject2 = &left;
      figure.heldGuns.push_back({.shownWith = &left, .gun = weapon_models::figureGun(weapon_models::Shape::Bow)});
    }
  }
  return model;
}
