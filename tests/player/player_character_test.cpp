/*
 * Runs the player's body model and its first-person copy on the rig, and checks what is drawn and
 * which animator parameters are set as the player moves, aims, changes weapon, lies down, fires
 * and dies. loadArmed prepares the scene: it builds the rig, gives it a rifle, lets a test alter
 * the model before it starts, then draws the weapon unless told not to. Most tests then script
 * input, step time and read the animators. The slot number ties the parts together, since it
 * indexes both the inventory and the list of weapon models.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/player_body.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "player/player_character.h"
#include "player/third_person_weapons.h"
#include "tests/player/vitals_rig.h"
#include "weapons/weapon_anims.h"

namespace vitals_test {
namespace {

constexpr int kRifleSlot = 18;

class BodyTest : public RigTest {
 protected:
  // The rig with the rifle drawn. `change` alters the body model
  // between the rig's build and its start (the skeleton removed, the list of models lengthened).
  void loadArmed(const std::function<void(eng::GameObject& model)>& change = {}, bool drawRifle = true) {
    engine.settings().setInt(keys::SelectedGunIndex, kRifleSlot);
    // Copies change into the stored loader, because the parameter is a reference that may end with
    // this call.
    engine.registerScene("Body Test", [this, change](eng::Engine& e) {
      box(e, "Floor", {0, -0.5f, 0}, {200, 1, 200});
      root = spawnPlayerRig(e, kStand, eng::Quat::identity());
      // A failed assertion here returns from the lambda alone; loadSceneNow and the lines after it
      // still run.
      ASSERT_NE(root, nullptr);
      player_rig::weaponSlot(*root, kRifleSlot)->getComponent<WeaponBehavior>()->haveWeapon = true;
      if (change) change(root->transform().find(player_body::kModelName)->gameObject());
    });
    engine.loadSceneNow("Body Test");
    seconds(kPastFirstDraw);
    if (!drawRifle) return;
    weapons().UpdateTotalWeapons();
    weapons().select(kRifleSlot);
    seconds(0.25f);
    ASSERT_EQ(weapons().currentWeapon, kRifleSlot);
    seconds(weapon().readyTimeAmt + 0.05f);
  }
  PlayerCharacter& body() { return *engine.findComponent<PlayerCharacter>(); }
  ThirdPersonWeapons& models() { return *body().weaponModels.get(); }
  eng::Animator& bodyAnim() { return *body().anim.get(); }
  MultiDimensionalWeapons& slotModels(int slot) { return models().thirdPersonWeaponModels[std::size_t(slot)]; }
  eng::Renderer& modelMesh() {
    return *obj(player_body::kModelName).transform().find("Body Mesh")->gameObject().getComponent<eng::Renderer>();
  }
  void tap() {
    script.press("Toggle Camera");
    frames(2);
    seconds(0.6f);
  }
  // Every weapon model that is drawn, as a list of names.
  std::string shownWeaponModels() {
    // Goes through the main, second and back object of each entry and joins the names in slot
    // order. activeInHierarchy also takes a hidden parent into account, so an empty string means
    // that no model is shown.
    std::string shown;
    for (const MultiDimensionalWeapons& m : models().thirdPersonWeaponModels)
      for (const eng::ObjectRef* o : {&m.weaponObject, &m.weaponObject2, &m.weaponObjectBack})
        if (o->get() && o->get()->activeInHierarchy()) shown += o->get()->name() + ";";
    return shown;
  }
  bool anyMuzzleFlashVisible() {
    for (const MultiDimensionalWeapons& m : models().thirdPersonWeaponModels)
      if (const eng::Renderer* r = m.muzzleFlashRenderer.get())
        if (r->isVisible()) return true;
    return false;
  }
};

TEST_F(BodyTest, TheBodyRegistersAndBuildsAHeadlessArmlessCopy) {
  loadArmed();
  PlayerCharacter& pc = body();
  EXPECT_EQ(camera().PlayerCharacterComponent.get(), &pc);
  EXPECT_EQ(walker().PlayerCharacterComponent.get(), &pc);
  ASSERT_NE(pc.headBone.get(), nullptr);
  ASSERT_NE(pc.chestBone.get(), nullptr);
  ASSERT_NE(pc.spineBone.get(), nullptr);
  eng::GameObject* copy = pc.fpBodyObj.get();
  ASSERT_NE(copy, nullptr);
  // One body model only: the copy neither copies itself again nor carries weapon models.
  EXPECT_EQ(copy->getComponentInChildren<PlayerCharacter>(true), nullptr);
  EXPECT_EQ(copy->getComponentInChildren<ThirdPersonWeapons>(true), nullptr);
  std::vector<PlayerCharacter*> bodies;
  engine.findComponents(bodies, true);
  EXPECT_EQ(bodies.size(), 1u);
  eng::Animator* copyAnim = pc.fpBodyAnim.get();
  ASSERT_NE(copyAnim, nullptr);
  EXPECT_EQ(copyAnim->controller, player_body::fpBodyController());
  // The bones are still there but scaled to almost nothing, which collapses the parts of the mesh
  // that follow them.
  for (const char* b : {PlayerCharacter::kHeadBone, PlayerCharacter::kLeftUpperArmBone, PlayerCharacter::kRightUpperArmBone})
    EXPECT_LT(copyAnim->boneTransform(b)->localScale().x, 0.001f) << b;
  std::vector<eng::Renderer*> rs;
  copy->getComponentsInChildren(rs, true);
  ASSERT_FALSE(rs.empty());
  // The model casts the player's shadow, so the copy must not add a second one.
  for (eng::Renderer* r : rs) EXPECT_EQ(r->shadowCasting, eng::ShadowCasting::Off);
  // The weapon models hang in the right hand; the starting weapon is the one shown.
  EXPECT_EQ(models().transform().parent(), copyAnim == nullptr ? nullptr : bodyAnim().boneTransform(PlayerCharacter::kRightHandBone));
  EXPECT_EQ(pc.lastWeapon, kRifleSlot);
  EXPECT_EQ(shownWeaponModels(), "TP Weapon 18;");
  EXPECT_EQ(weapon().TPmuzzleRenderer.get(), slotModels(kRifleSlot).muzzleFlashRenderer.get());
  EXPECT_EQ(weapon().PlayerModelAnim.get(), &bodyAnim());
  EXPECT_EQ(bodyAnim().getInteger("WeaponType"), weapon().tpWeaponAnimType);
}

// What is drawn in each view: the model, the copy, the weapon models and the muzzle flashes.
TEST_F(BodyTest, EachViewDrawsItsOwnBodyAndNeverTheMuzzleFlash) {
  loadArmed();
  struct Row {
    const char* what;
    bool visibleBody;
    // Counted from the start of the test and not from the row before; an odd total ends in third
    // person.
    int taps;  // view changes from first person
    bool third;
    // Drawn and enabled differ in first person: the mesh stays enabled for its shadow while the
    // view does not draw it. Without a visible body, first person expects the mesh disabled and
    // the copy hidden as well.
    bool modelDrawn, modelEnabled, copyDrawn;
  };
  const Row rows[] = {
      {"first person", true, 0, false, false, true, true},
      {"third person", true, 1, true, true, true, false},
      {"back to first person", true, 2, false, false, true, true},
      {"first person without a visible body", false, 4, false, false, false, false},
      {"third person without a visible body", false, 5, true, true, true, false},
  };
  int tapsSoFar = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    body().displayVisibleBody = r.visibleBody;
    // Makes up the difference to the row's total: the fourth row goes from 2 to 4, out to third
    // person and back, with the body already switched off.
    for (; tapsSoFar < r.taps; ++tapsSoFar) tap();
    seconds(0.1f);
    ASSERT_EQ(camera().thirdPersonActive, r.third);
    EXPECT_EQ(modelMesh().isVisible(), r.modelDrawn);
    EXPECT_EQ(modelMesh().enabled(), r.modelEnabled);
    // The model casts the player's shadow in every view.
    EXPECT_NE(modelMesh().shadowCasting, eng::ShadowCasting::Off);
    EXPECT_EQ(body().fpBodyObj->activeInHierarchy(), r.copyDrawn);
    EXPECT_EQ(shownWeaponModels(), "TP Weapon 18;");
    EXPECT_FALSE(anyMuzzleFlashVisible());
  }
}

// The body is drawn as a figure in place of its mesh, holding the weapon whose model is shown;
// the first-person copy's figure has no head or arms, like its bones.
TEST_F(BodyTest, TheBodyIsAFigureHoldingTheWeaponOutAndTheCopyHasNoHeadOrArms) {
  loadArmed();
  auto* figure = obj(player_body::kModelName).getComponent<eng::Figure>();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->skin.get(), &modelMesh());
  EXPECT_EQ(figure->animator.get(), &bodyAnim());
  EXPECT_TRUE(figure->headAndArms);
  auto shownGuns = [&] {
    int n = 0;
    // A gun counts as out when its linked weapon model is active; an entry with no such object
    // adds nothing.
    for (const eng::FigureHeldGun& h : figure->heldGuns) n += h.shownWith.get() && h.shownWith->activeSelf();
    return n;
  };
  EXPECT_EQ(shownGuns(), 1) << "the rifle out, and only it";
  auto* copyFigure = body().fpBodyObj->getComponent<eng::Figure>();
  ASSERT_NE(copyFigure, nullptr);
  EXPECT_FALSE(copyFigure->headAndArms);
  EXPECT_NE(copyFigure->skin.get(), figure->skin.get()) << "the copy follows its own mesh";
}

TEST_F(BodyTest, AModelWithoutBonesLogsOnceAndIsAnimatedWithoutTheOverrides) {
  // Must exist before the load, or the errors written when the body starts would be missed.
  eng::LogCapture log;
  // Removing the hips takes the bones below them along, and destroyNow does so before the body
  // starts looking for them.
  loadArmed([this](eng::GameObject& model) { engine.destroyNow(&model.transform().find("Hips")->gameObject()); });
  // The model's error and the copy's: one line each, at start only.
  EXPECT_EQ(log.count(eng::LogLevel::Error), 2u);
  EXPECT_TRUE(log.contains("Player model avatar error:"));
  PlayerCharacter& pc = body();
  EXPECT_EQ(pc.headBone.get(), nullptr);
  EXPECT_EQ(pc.spineBone.get(), nullptr);
  EXPECT_EQ(pc.chestBone.get(), nullptr);
  // No hand to hold them: the models stay on the model, and the drawn one still shows.
  EXPECT_EQ(models().transform().parent(), &obj(player_body::kModelName).transform());
  EXPECT_EQ(shownWeaponModels(), "TP Weapon 18;");
  // Moving, aiming and both views run their frames (late overrides included) without the bones.
  script.hold("Forward");
  script.axis("Mouse Y", 1);
  seconds(0.5f);
  tap();
  seconds(0.5f);
  tap();
  seconds(0.5f);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 2u);
  EXPECT_EQ(bodyAnim().getInteger("MoveDir"), 1);
}

TEST_F(BodyTest, ModelsBeyondTheInventorysSlotsAreHiddenAndLeftUnwired) {
  const std::size_t extra = 5;
  loadArmed([this, extra](eng::GameObject& model) {
    auto* tw = model.getComponentInChildren<ThirdPersonWeapons>(true);
    ASSERT_NE(tw, nullptr);
    for (std::size_t i = 0; i < extra; ++i) {
      eng::GameObject& o = engine.createObject("Extra Model " + std::to_string(i), &tw->gameObject());
      MultiDimensionalWeapons m;
      m.weaponObject = &o;
      m.weaponObject2 = &engine.createObject("Extra Left " + std::to_string(i), &tw->gameObject());
      // These entries have indexes past the end of the inventory, so wiring that takes the index
      // of a model as a weapon slot must stop in time.
      tw->thirdPersonWeaponModels.push_back(m);
    }
  });
  ASSERT_EQ(models().thirdPersonWeaponModels.size(), weapons().weaponOrder.size() + extra);
  EXPECT_EQ(shownWeaponModels(), "TP Weapon 18;");
  EXPECT_EQ(weapon().TPmuzzleRenderer.get(), slotModels(kRifleSlot).muzzleFlashRenderer.get());
  for (std::size_t i = 0; i < extra; ++i) EXPECT_FALSE(engine.find("Extra Model " + std::to_string(i)));
}

// Slot 0 is the lowest index there is, so the body has to treat the start itself as a weapon
// change instead of waiting for the slot to differ from 0.
TEST_F(BodyTest, TheStartingWeaponsModelIsShownEvenInTheFirstSlot) {
  // Empty hands (slot 0, the first drawn) given a model of their own.
  loadArmed(
      [this](eng::GameObject& model) {
        auto* tw = model.getComponentInChildren<ThirdPersonWeapons>(true);
        tw->thirdPersonWeaponModels[0].weaponObject = &engine.createObject("Hands Model", &tw->gameObject());
      },
      false);
  ASSERT_EQ(weapons().currentWeapon, 0);
  EXPECT_EQ(body().lastWeapon, 0);
  EXPECT_EQ(shownWeaponModels(), "Hands Model;");
}

// The locomotion parameters follow the walker: direction, state and the damped move values.
TEST_F(BodyTest, LocomotionParametersFollowTheMovement) {
  loadArmed();
  struct Row {
    const char* hold;
    bool sprint;
    int moveDir, moveState;
    float moveX, moveY;  // signs of the damped values (0: near zero)
  };
  const Row rows[] = {
      {"Forward", false, 1, 0, 0, 1},
      {"Back", false, 4, 0, 0, -1},
      {"Right", false, 3, 0, 1, 0},
      {"Left", false, 2, 0, -1, 0},
      {"Forward", true, 1, 1, 0, 1},
  };
  eng::Animator& a = bodyAnim();
  eng::Animator& copy = *body().fpBodyAnim.get();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.hold) + (r.sprint ? " running" : ""));
    script.hold(r.hold);
    if (r.sprint) script.hold("Sprint");
    seconds(1.0f);
    for (eng::Animator* anim : {&a, &copy}) {
      EXPECT_EQ(anim->getInteger("MoveDir"), r.moveDir);
      EXPECT_EQ(anim->getInteger("MoveState"), r.moveState);
      const float x = anim->getFloat("MoveX"), y = anim->getFloat("MoveY");
      // Multiplying by the expected sign checks direction and size at once: for Left, -0.8 * -1 =
      // 0.8 passes, while +0.8 gives -0.8 and fails. The unbraced else pairs with the outer if
      // because GoogleTest's macros are written to block the ambiguity.
      if (r.moveX == 0) EXPECT_NEAR(x, 0, 0.2f); else EXPECT_GT(x * r.moveX, 0.5f);
      if (r.moveY == 0) EXPECT_NEAR(y, 0, 0.2f); else EXPECT_GT(y * r.moveY, 0.5f);
    }
    // Expected for Back, Left and Right as well, so despite its name the value does not turn
    // negative when moving backward.
    EXPECT_GT(a.getFloat("ForwardSpeed"), 0.5f);
    script.release(r.hold);
    if (r.sprint) script.release("Sprint");
    // Brings the values back to rest, so that the next row does not start from the last one's
    // motion.
    seconds(1.0f);
    EXPECT_EQ(a.getInteger("MoveDir"), 0);
    EXPECT_EQ(a.getInteger("MoveState"), 0);
    EXPECT_NEAR(a.getFloat("MoveY"), 0, 0.1f);
  }
}

TEST_F(BodyTest, AimingBendsTheSpineWithTheViewPitchAndHoldsIt) {
  loadArmed();
  eng::Transform& spine = *bodyAnim().boneTransform(PlayerCharacter::kSpineBone);
  const eng::Quat rest = spine.localRotation();
  for (int i = 0; i < 10; ++i) {
    script.axis("Mouse Y", 2);
    frames(1);
  }
  script.axis("Mouse Y", 0);
  script.hold("Zoom");
  seconds(1.5f);
  // A pitch near zero would make the comparison below pass with an unbent spine.
  ASSERT_GT(look().inputY, 5);
  // The spine takes a share of the pitch set by mLookAng; with a pitch of 20 and a factor of 0.5,
  // say, it would bend by 10 degrees.
  const float want = look().inputY * body().mLookAng;
  const float bent = eng::angle(rest, spine.localRotation());
  EXPECT_NEAR(bent, want, 0.5f);
  // Held, not added up frame after frame.
  seconds(0.5f);
  EXPECT_NEAR(eng::angle(rest, spine.localRotation()), bent, 0.1f);
  // Lowered sights straighten it again.
  script.release("Zoom");
  seconds(3);
  EXPECT_LT(eng::angle(rest, spine.localRotation()), 0.5f);
}

TEST_F(BodyTest, LyingDownIsATransitionDuringWhichTheWeaponCannotFire) {
  loadArmed();
  script.press("Prone");
  frames(3);
  ASSERT_TRUE(walker().prone);
  // The value is 1 while the body is going down and 0 once it lies; firing is locked at the first
  // reading and free at the second.
  EXPECT_EQ(bodyAnim().getInteger("ProneTransition"), 1);
  EXPECT_TRUE(weapon().disableFiring);
  seconds(0.8f);
  EXPECT_EQ(bodyAnim().getInteger("ProneTransition"), 0);
  EXPECT_FALSE(weapon().disableFiring);
  EXPECT_EQ(bodyAnim().getInteger("MoveState"), 6);
}

// A trigger without a receiver would do nothing, silently.
TEST(BodyControllers, AnswerEveryTriggerTheWeaponsFireOnTheBody) {
  for (const auto& c : {player_body::modelController(), player_body::fpBodyController()})
    for (int hash : weapon_anims::kBodyTriggers) {
      const int i = c->parameterIndex(hash);
      // Stops before the index is used: a negative one, for a missing parameter, would turn into a
      // huge one in the cast.
      ASSERT_GE(i, 0) << c->name << " " << hash;
      EXPECT_EQ(c->parameters[std::size_t(i)].type, eng::AnimatorParameterType::Trigger) << c->parameters[std::size_t(i)].name;
      // Looks for a transition from any state that tests this parameter. A trigger used just in a
      // transition between two given states would count as unused, since those are not searched.
      bool used = false;
      for (const eng::AnimatorLayer& l : c->layers)
        for (const eng::AnimatorTransition& t : l.anyStateTransitions)
          for (const eng::AnimatorCondition& k : t.conditions) used = used || k.parameter == i;
      EXPECT_TRUE(used) << c->parameters[std::size_t(i)].name;
    }
}

// The weapons' body triggers reach the model, each playing its state. A shotgun fires
// (with its pump) and loads shell by shell; a knife swings from each side.
TEST_F(BodyTest, FiringReloadingAndSwingingPlayOnTheBody) {
  loadArmed();
  std::set<std::string> played;
  auto run = [&](double s) {
    for (double end = engine.time().time + s; engine.time().time < end;) {
      frames(1);
      // Reads the current and the next state on each layer, so a state that is still blending in
      // is recorded as well, and a short one is caught while it passes.
      for (int l = 0; l < bodyAnim().layerCount(); ++l)
        for (const eng::AnimatorStateInfo& i : {bodyAnim().currentState(l), bodyAnim().nextState(l)})
          if (i.valid()) played.insert(std::string(i.name));
    }
  };
  script.press("Fire");
  run(0.5);
  EXPECT_TRUE(played.count("Recoil")) << "rifle shot";
  EXPECT_FALSE(played.count("Pump"));

  constexpr int kShotgunSlot = 2;
  constexpr int kKnifeSlot = 13;
  for (int slot : {kShotgunSlot, kKnifeSlot}) weapons().weaponAt(slot)->haveWeapon = true;
  weapons().UpdateTotalWeapons();
  weapons().select(kShotgunSlot);
  // The argument is worked out before run steps a frame, so the ready time is that of the weapon
  // current at that moment; the assertion after it confirms that the switch is over.
  run(0.3 + weapon().readyTimeAmt);
  ASSERT_EQ(weapons().currentWeapon, kShotgunSlot);
  played.clear();
  script.press("Fire");
  run(1.2);
  EXPECT_TRUE(played.count("Recoil")) << "shotgun shot";
  EXPECT_TRUE(played.count("Pump"));
  played.clear();
  // Three shells short, so the reload has shells to load one at a time as well as a last one with
  // its own state.
  weapon().bulletsLeft = weapon().bulletsPerClip - 3;
  script.press("Reload");
  run(5);
  EXPECT_EQ(weapon().bulletsLeft, weapon().bulletsPerClip);
  EXPECT_TRUE(played.count("ReloadSingle"));
  EXPECT_TRUE(played.count("ReloadLast"));
  EXPECT_TRUE(played.count("Pump"));

  weapons().select(kKnifeSlot);
  run(0.3 + weapon().readyTimeAmt);
  ASSERT_EQ(weapons().currentWeapon, kKnifeSlot);
  played.clear();
  // Two swings, because one swing goes to one side and the next to the other.
  for (int swing = 0; swing < 2; ++swing) {
    script.press("Fire");
    run(1);
  }
  EXPECT_TRUE(played.count("SwingLeft"));
  EXPECT_TRUE(played.count("SwingRight"));
}

TEST_F(BodyTest, DeathHidesEveryWeaponModel) {
  loadArmed();
  // Sets the hit points directly, without ApplyDamage, so the body must show the death from their
  // value within two frames.
  player().hitPoints = 0;
  frames(2);
  EXPECT_EQ(bodyAnim().getInteger("MoveState"), 7);
  EXPECT_TRUE(body().deadState);
  EXPECT_EQ(shownWeaponModels(), "");
}

}  // namespace
}  // namespace vitals_test
