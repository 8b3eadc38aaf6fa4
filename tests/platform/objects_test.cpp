// Scene objects, handles, destruction, cloning, finding and transforms.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Holds references inside and outside its own tree, to check where copies point.
class Linker : public Behaviour<Linker> {
 public:
  // In the clone test childObject and childProbe point into the template's own tree, so a copy
  // must hold the copied child and its probe instead, while outside must keep its original target.
  ObjectRef childObject;
  Ref<Probe> childProbe;
  ObjectRef outside;
  // Handles inside a container check that redirection reaches the elements of a vector as well as
  // plain handle fields.
  std::vector<Ref<Probe>> probes;
  // The clone test sets 7 over this default, so a copy that was only default-constructed would
  // show 3.
  int value = 3;
};

class ObjectsTest : public EngineTest {};

// The tolerance is absolute and applies to each axis by itself; it absorbs the rounding that
// rotations leave, such as a tiny value where an exact zero is expected.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ObjectsTest, HandlesReadEmptyAfterDestroyAtEndOfFrame) {
  auto& o = engine.createObject("o");
  auto& child = engine.createObject("child", &o);
  auto& p = child.addComponent<Probe>();
  // Handles to the object, its child and a component on that child are taken before the destroy,
  // so one call at the root has to empty all three.
  ObjectRef ro(o), rc(child);
  Ref<Probe> rp(p);
  engine.destroy(&o);
  EXPECT_TRUE(ro) << "destroy waits for the end of the frame";
  frames(1);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc) << "children go with their parent";
  EXPECT_FALSE(rp);
  EXPECT_EQ(rp.get(), nullptr);
  engine.destroy(ro.get());  // harmless: already gone
  frames(1);
  EXPECT_EQ(engine.find("o"), nullptr);
}

TEST_F(ObjectsTest, DestroyRunsDisableThenDestroyHooks) {
  std::vector<std::string> j;
  auto& o = engine.createObject("o");
  auto& p = o.addComponent<Probe>();
  p.label = "p";
  p.journal = &j;
  frames(1);
  // Drops what creation and the first frame wrote, so the comparison below covers teardown alone.
  j.clear();
  // The hooks run inside this call, which is why the journal is compared without stepping a frame.
  engine.destroyNow(&o);
  EXPECT_EQ(j, (std::vector<std::string>{"p.disable", "p.destroy"}));
  engine.destroyNow(&o);  // a second destroy is a no-op (the object is gone)
}

TEST_F(ObjectsTest, DelayedDestroyWaitsGameTimeAndToleratesEarlierDestroy) {
  auto& a = engine.createObject("a");
  auto& b = engine.createObject("b");
  ObjectRef ra(a), rb(b);
  engine.destroy(&a, 0.5f);
  engine.destroy(&b, 0.5f);
  // This leaves b with an immediate and a delayed request. The delayed one comes due during the
  // second wait below, when b no longer exists, and must pass without effect.
  engine.destroy(&b);  // gone before its delayed destroy comes due
  // At 0.4 s the 0.5 s delay has not run out, so a is still alive; the next wait brings the total
  // to 0.6 s and a is gone.
  seconds(0.4);
  EXPECT_TRUE(ra);
  EXPECT_FALSE(rb);
  seconds(0.2);
  EXPECT_FALSE(ra);
  engine.destroy(ra.get(), -1.0f);  // null and negative: nothing happens
  auto& c = engine.createObject("c");
  // NaN compares false with every number, so a plain "less than zero" test would not catch it. The
  // object must survive the call.
  engine.destroy(&c, std::numeric_limits<float>::quiet_NaN());
  frames(1);
  EXPECT_TRUE(engine.find("c"));
  EXPECT_TRUE(logs.containsWarning("negative or invalid delay"));
}

TEST_F(ObjectsTest, DestroyingOneComponentLeavesTheObject) {
  auto& o = engine.createObject("o");
  auto& p = o.addComponent<Probe>();
  Ref<Probe> rp(p);
  // The component overload is deferred like the object one, so a frame has to pass before the
  // handle reads empty.
  engine.destroy(&p);
  frames(1);
  EXPECT_FALSE(rp);
  EXPECT_EQ(o.getComponent<Probe>(), nullptr);
  EXPECT_EQ(engine.find("o"), &o);
}

TEST_F(ObjectsTest, CloneRedirectsReferencesInsideTheCopiedTreeOnly) {
  auto& outside = engine.createObject("outside");
  auto& tpl = engine.createTemplate("Soldier");
  // Parenting to the template makes this object part of the template's tree, so instantiate copies
  // it along with its probe.
  auto& tchild = engine.createObject("Gun", &tpl);
  auto& tprobe = tchild.addComponent<Probe>();
  tprobe.label = "template probe";
  auto& link = tpl.addComponent<Linker>();
  link.childObject = &tchild;
  link.childProbe = &tprobe;
  link.outside = &outside;
  link.probes = {Ref<Probe>(tprobe)};
  link.value = 7;

  EXPECT_EQ(engine.find("Soldier"), nullptr) << "templates are not part of the scene";
  GameObject* copy = engine.instantiate(tpl, Vec3(1, 2, 3), Quat::identity());
  ASSERT_NE(copy, nullptr);
  auto* cl = copy->getComponent<Linker>();
  ASSERT_NE(cl, nullptr);
  // child(0) is null when nothing was copied, and the guard turns that into a failed assertion
  // instead of a null dereference.
  GameObject* copiedGun = copy->transform().child(0) ? &copy->transform().child(0)->gameObject() : nullptr;
  ASSERT_NE(copiedGun, nullptr);
  EXPECT_EQ(cl->value, 7);
  EXPECT_EQ(cl->childObject.get(), copiedGun);
  EXPECT_EQ(cl->childProbe.get(), copiedGun->getComponent<Probe>());
  EXPECT_EQ(cl->probes.at(0).get(), copiedGun->getComponent<Probe>());
  EXPECT_EQ(cl->outside.get(), &outside);
  EXPECT_EQ(copiedGun->getComponent<Probe>()->label, "template probe");
  expectNear(copy->transform().position(), Vec3(1, 2, 3));
  // The template itself is untouched and never updated.
  EXPECT_EQ(link.childObject.get(), &tchild);
  // Two frames give the copied probe two updates and the template's probe none, though both carry
  // the same component type.
  frames(2);
  EXPECT_EQ(tprobe.updates, 0);
  EXPECT_EQ(copiedGun->getComponent<Probe>()->updates, 2);
}

TEST_F(ObjectsTest, CloningALiveObjectCopiesStateButNotLifecycle) {
  std::vector<std::string> j;
  auto& o = engine.createObject("body");
  auto& p = o.addComponent<Probe>();
  p.journal = &j;
  p.label = "orig";
  frames(3);
  // The copy takes over the journal pointer and the label along with the other fields, so its own
  // hooks write to the same vector under the name "orig". That is why the last entry reads
  // "orig.enable".
  GameObject* copy = engine.instantiate(o);
  auto* cp = copy->getComponent<Probe>();
  EXPECT_EQ(cp->updates, 3) << "fields are copied";
  EXPECT_EQ(j.back(), "orig.enable") << "the copy gets its own creation and enable hooks";
  frames(1);
  // Three updates came over with the copied fields and one is the copy's own; a counter reset by
  // cloning would read 1.
  EXPECT_EQ(cp->updates, 4);
}

TEST_F(ObjectsTest, FindSeesOnlyActiveObjectsByNameAndTag) {
  auto& a = engine.createObject("Thing");
  a.setTag("Enemy1");
  auto& b = engine.createObject("Thing");
  b.setTag("Enemy1");
  // Two active objects share the name, and the one created first is returned.
  EXPECT_EQ(engine.find("Thing"), &a);
  a.setActive(false);
  EXPECT_EQ(engine.find("Thing"), &b);
  EXPECT_EQ(engine.findWithTag("Enemy1"), &b);
  std::vector<GameObject*> all;
  engine.findAllWithTag("Enemy1", all);
  EXPECT_EQ(all, (std::vector<GameObject*>{&b}));
  // Lookup has to follow the rename. The object a is still called "Thing" but is inactive, so the
  // old name now finds nothing.
  b.setName("Other");
  EXPECT_EQ(engine.find("Thing"), nullptr);
  EXPECT_EQ(engine.find("Other"), &b);
  auto& parent = engine.createObject("Parent");
  auto& inner = engine.createObject("Inner", &parent);
  parent.setActive(false);
  EXPECT_EQ(engine.find("Inner"), nullptr) << "inactive in the hierarchy";
  // Searching from a transform goes through its children whether or not they are active, unlike
  // the engine-wide search just above.
  EXPECT_EQ(parent.transform().find("Inner"), &inner.transform());
}

TEST_F(ObjectsTest, FindComponentByTypeAcrossLoadedObjects) {
  auto& a = engine.createObject("a");
  auto& pa = a.addComponent<Probe>();
  auto& b = engine.createObject("b");
  auto& pb = b.addComponent<Probe>();
  EXPECT_EQ(engine.findComponent<Probe>(), &pa);
  a.setActive(false);
  EXPECT_EQ(engine.findComponent<Probe>(), &pb);
  // Passing true includes inactive objects, so a, the earlier one, comes first again.
  EXPECT_EQ(engine.findComponent<Probe>(true), &pa);
  engine.destroyNow(&b);
  // With b destroyed and a inactive, no active probe is left.
  EXPECT_EQ(engine.findComponent<Probe>(), nullptr);
}

// Each engine keeps its own lists: components made in turn in two live engines, active,
// inactive and on templates, are found only through the engine that owns them.
TEST_F(ObjectsTest, FindComponentSeesOnlyItsOwnEngine) {
  auto other = std::make_unique<Engine>();
  EXPECT_EQ(other->findComponent<Probe>(true), nullptr);

  auto& mineHidden = engine.createObject("mine hidden").addComponent<Probe>();
  // Deactivated before the others are made, so the order of the lists below shows that inactive
  // components keep their place by creation.
  mineHidden.gameObject().setActive(false);
  auto& theirs1 = other->createObject("theirs 1").addComponent<Probe>();
  auto& mine = engine.createObject("mine").addComponent<Probe>();
  auto& theirs2 = other->createObject("theirs 2").addComponent<Probe>();
  GameObject& theirTemplate = other->createTemplate("their template");
  theirTemplate.addComponent<Probe>();
  // The copy is an ordinary scene object and is found, while the probe on the template itself is
  // missing from the list below even when inactive ones are asked for.
  Probe* theirCopy = other->instantiate(theirTemplate)->getComponent<Probe>();

  EXPECT_EQ(engine.findComponent<Probe>(), &mine);
  EXPECT_EQ(engine.findComponent<Probe>(true), &mineHidden);
  EXPECT_EQ(other->findComponent<Probe>(), &theirs1);
  std::vector<Probe*> found;
  engine.findComponents(found, true);
  EXPECT_EQ(found, (std::vector<Probe*>{&mineHidden, &mine}));
  found.clear();
  other->findComponents(found, true);
  EXPECT_EQ(found, (std::vector<Probe*>{&theirs1, &theirs2, theirCopy}));

  // A removal in one engine must move its own search on to the next probe and leave the other
  // engine's result as it was.
  other->destroyNow(&theirs1.gameObject());
  EXPECT_EQ(other->findComponent<Probe>(), &theirs2);
  EXPECT_EQ(engine.findComponent<Probe>(), &mine);

  // Tearing the other engine down leaves this one's lists whole.
  other.reset();
  found.clear();
  engine.findComponents(found, true);
  EXPECT_EQ(found, (std::vector<Probe*>{&mineHidden, &mine}));
  // Destroying after the other engine is gone shows that this engine's lists can still be changed,
  // not just read.
  engine.destroyNow(&mine.gameObject());
  EXPECT_EQ(engine.findComponent<Probe>(), nullptr);
  EXPECT_EQ(engine.findComponent<Probe>(true), &mineHidden);
}

TEST_F(ObjectsTest, WorldAndLocalPoseComposeThroughParents) {
  auto& parent = engine.createObject("p");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setRotation(Quat::euler(0, 90, 0));
  parent.transform().setLocalScale({2, 2, 2});
  auto& child = engine.createObject("c", &parent);
  child.transform().setLocalPosition({0, 0, 1});
  // +z of a parent turned 90 degrees about y points along +x; scale 2 doubles the offset.
  expectNear(child.transform().position(), {12, 0, 0});
  // A direction takes the parent's rotation but not its scale, so it stays at length 1.
  expectNear(child.transform().forward(), {1, 0, 0});
  child.transform().setPosition({10, 4, 0});
  // The world offset from the parent is (0, 4, 0). The turn about y leaves it alone and dividing
  // by the scale of 2 gives (0, 2, 0).
  expectNear(child.transform().localPosition(), {0, 2, 0});
  // The way back from the first check: the offset (2, 0, 0) turns back to (0, 0, 2), and halving
  // it gives (0, 0, 1).
  expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(ObjectsTest, SetParentKeepsOrResetsTheWorldPose) {
  auto& platform = engine.createObject("platform");
  platform.transform().setPosition({0, 5, 0});
  platform.transform().setRotation(Quat::euler(0, 45, 0));
  auto& body = engine.createObject("body");
  body.transform().setPosition({1, 1, 1});
  // With true the local pose is worked out anew under the turned platform, so the object does not
  // move in the world.
  body.transform().setParent(&platform.transform(), true);
  expectNear(body.transform().position(), {1, 1, 1});
  platform.transform().setPosition({0, 6, 0});
  expectNear(body.transform().position(), {1, 2, 1});  // rides the platform
  body.transform().setParent(nullptr, true);
  expectNear(body.transform().position(), {1, 2, 1});

  auto& other = engine.createObject("other");
  other.transform().setLocalPosition({1, 0, 0});
  // With false the local values stay and the world pose changes. The platform is at (0, 6, 0)
  // turned 45 degrees, so the object lands near (0.707, 6, -0.707).
  other.transform().setParent(&platform.transform(), false);
  expectNear(other.transform().localPosition(), {1, 0, 0});
  expectNear(other.transform().position(), platform.transform().transformPoint({1, 0, 0}));
}

TEST_F(ObjectsTest, ParentingRefusesCyclesAndKeepsChildOrder) {
  auto& a = engine.createObject("a");
  auto& b = engine.createObject("b", &a);
  auto& c = engine.createObject("c", &a);
  // b is already a child of a, so this would close a loop. The call must leave a as a root and its
  // children in their order.
  a.transform().setParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(logs.containsWarning("own descendant"));
  EXPECT_EQ(a.transform().child(0), &b.transform());
  EXPECT_EQ(a.transform().child(1), &c.transform());
  EXPECT_EQ(a.transform().child(2), nullptr);
  // Moving c to the front pushes b from index 0 to index 1.
  c.transform().setSiblingIndex(0);
  EXPECT_EQ(a.transform().child(0), &c.transform());
  EXPECT_EQ(b.transform().siblingIndex(), 1u);
}

TEST_F(ObjectsTest, ParentingUnderAnInactiveObjectDeactivates) {
  std::vector<std::string> j;
  auto& hidden = engine.createObject("hidden");
  hidden.setActive(false);
  auto& o = engine.createObject("o");
  auto& p = o.addComponent<Probe>();
  p.journal = &j;
  p.label = "p";
  j.clear();
  // o was never deactivated itself; its state follows from the new parent. The disable hook runs
  // within this call, without a frame, and just once.
  o.transform().setParent(&hidden.transform());
  EXPECT_FALSE(o.activeInHierarchy());
  EXPECT_EQ(j, (std::vector<std::string>{"p.disable"}));
}

TEST_F(ObjectsTest, RotateAboutAPointMovesAndTurns) {
  auto& o = engine.createObject("o");
  o.transform().setPosition({1, 0, 0});
  // The same quarter turn applies to place and heading: +x goes to -z for the position and +z goes
  // to +x for the forward direction.
  o.transform().rotateAround({0, 0, 0}, Vec3::up(), 90);
  expectNear(o.transform().position(), {0, 0, -1});
  expectNear(o.transform().forward(), {1, 0, 0});
}

TEST_F(ObjectsTest, TransformVersionCountsWorldChangesFromAbove) {
  auto& p = engine.createObject("p");
  auto& c = engine.createObject("c", &p);
  const auto v0 = c.transform().worldVersion();
  // Reading the version must not change it, or callers that compare it with a stored value would
  // see changes that never happened.
  EXPECT_EQ(c.transform().worldVersion(), v0);
  p.transform().setPosition({0, 1, 0});
  const auto v1 = c.transform().worldVersion();
  EXPECT_NE(v1, v0);
  // Two moves with no read between them must still show up at the next read. Only inequality is
  // checked, so how far the number advances is left open.
  p.transform().setPosition({0, 2, 0});
  p.transform().setPosition({0, 3, 0});
  EXPECT_NE(c.transform().worldVersion(), v1);
}

TEST_F(ObjectsTest, LayersOutsideTheRangeAreRefused) {
  auto& o = engine.createObject("o");
  o.setLayer(12);
  o.setLayer(32);
  o.setLayer(-1);
  // Refused values leave the last valid layer in place; they are neither clamped to 31 or 0 nor
  // wrapped.
  EXPECT_EQ(o.layer(), 12);
  EXPECT_TRUE(logs.containsWarning("outside 0..31"));
}

TEST_F(ObjectsTest, MessagesReachEveryComponentWithTheOperationAndGoUpwards) {
  auto& parent = engine.createObject("parent");
  auto& pp = parent.addComponent<Probe>();
  auto& child = engine.createObject("child", &parent);
  auto& c1 = child.addComponent<Probe>();
  auto& c2 = child.addComponent<Probe>();
  c2.setEnabled(false);
  child.addComponent<Linker>();  // has no "Damage": needs no receiver
  // The result counts the components that handled the message. The disabled probe counts too, and
  // the one without the operation does not.
  EXPECT_EQ(child.sendMessage("Damage", 2.0f), 2);
  EXPECT_EQ(child.sendMessage("NoSuchOperation"), 0);
  // Both probes on the child and the one on the parent answer, which makes three.
  EXPECT_EQ(child.sendMessageUpwards("Damage", 1), 3);  // an integer converts to a number
  // The child's probes have taken 2 and then 1, while the parent's was reached by the upward call
  // alone and holds 1.
  EXPECT_FLOAT_EQ(c1.damageTaken, 3.0f);
  EXPECT_FLOAT_EQ(c2.damageTaken, 3.0f);
  EXPECT_FLOAT_EQ(pp.damageTaken, 1.0f);
  // A broadcast runs downwards from the parent and reaches the same three probes.
  EXPECT_EQ(parent.broadcastMessage("Damage", 1.0f), 3);
  EXPECT_EQ(child.sendMessage("Damage", "ten"), 0) << "a value that does not fit is refused";
  child.setActive(false);
  EXPECT_EQ(child.sendMessage("Damage", 2.0f), 0);
}

TEST_F(ObjectsTest, RandomIsSeededAndKeepsItsRanges) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.nextU32(), b.nextU32());
  Random r(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The integer form excludes its upper bound, so range(0, 4) yields 0 to 3. Over 2000 draws,
    // missing either end by chance is practically impossible.
    const int v = r.range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    sawLow |= v == 0;
    sawHigh |= v == 3;
    const float f = r.range(0.5f, 0.75f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 0.75f);
    const float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    // With the bounds swapped the first is still the one included and the second the one left out,
    // so 100 may appear and -100 may not.
    const int flipped = r.range(100, -100);
    ASSERT_GT(flipped, -100);
    ASSERT_LE(flipped, 100);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range returns its bound, and index(0) returns 0, so a caller must check for an empty
  // container before using that index.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.index(0), 0);
}

}  // namespace
}  // namespace eng::testing
