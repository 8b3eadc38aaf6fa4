// Tweens: easing curves, spaces, axis masks, Euler turns, completion calls, stopping, time.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Counts completion calls and can chain or stop tweens from inside them.
class Listener : public Behaviour<Listener> {
 public:
  // Raised by Done, DoneWith and StopEverything alike. NextLeg counts in legs instead, so chained
  // tweens do not disturb this total.
  int calls = 0;
  float lastArg = 0;
  int legs = 0;
  static void describe(ClassBuilder<Listener>& c) {
    c.op("Done", &Listener::Done);
    c.op("DoneWith", &Listener::DoneWith);
    c.op("NextLeg", &Listener::NextLeg);
    c.op("StopEverything", &Listener::StopEverything);
  }
  void Done() { ++calls; }
  void DoneWith(float v) {
    ++calls;
    lastArg = v;
  }
  // Shuttles between x = 0 and x = 10, each leg starting the next.
  void NextLeg() {
    // Counted before the target is picked: the first completion makes legs 1, which is odd, and
    // sends the object back to 0. The second makes it 2 and sends it to 10.
    ++legs;
    TweenOptions o;
    // The target stays empty, which means the tweened object itself, so the end of the new leg
    // comes back to this method and the chain continues.
    o.onComplete.op = "NextLeg";
    engine().ensureModule<TweenSystem>().moveTo(gameObject(), {legs % 2 ? 0.0f : 10.0f, 0, 0}, 1, o);
  }
  void StopEverything() {
    ++calls;
    // Runs from inside the tween system's own completion dispatch, so the system must tolerate its
    // tweens vanishing while it is still working through them.
    engine().ensureModule<TweenSystem>().stopAll();
  }
};

// The tolerance is for values caught midway, where frame times add up with rounding. Tests of a
// finished tween mostly compare exactly instead.
void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// q and -q are the same rotation.
bool sameRotation(Quat a, Quat b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // For unit quaternions the dot product is the cosine of half the angle between them, so this
  // bound accepts a difference of about half a degree. The absolute value makes q and -q count as
  // equal.
  return std::fabs(dot) > 1 - 1e-5f;
}

TweenOptions withCall(std::string op, ObjectRef target = {}, Value arg = {}) {
  TweenOptions o;
  // The order is target, operation, argument. With the default empty target the call goes to the
  // tweened object.
  o.onComplete = {std::move(target), std::move(op), std::move(arg)};
  return o;
}

class TweenTest : public EngineTest {
 protected:
  // The base class is constructed before this member, so the engine is ready here. Listener
  // obtains the same system through ensureModule, which is how its calls affect the tweens counted
  // in the tests.
  TweenSystem& tweens = engine.ensureModule<TweenSystem>();
};

// --- easing curves --------------------------------------------------------------------------

TEST(TweenEase, EveryCurveRunsFromZeroToOneWithoutJumpsAtTheEnds) {
  for (int i = 0; i < kEaseCount; ++i) {
    // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(TweenSystem::easeName(e)));
    // Exact comparison, because a tween that ends on its target needs the curve to give precisely
    // 1 there.
    EXPECT_EQ(TweenSystem::evaluate(e, 0), 0);
    EXPECT_EQ(TweenSystem::evaluate(e, 1), 1);
    // Looks just inside the ends, where a curve that merely special-cases 0 and 1 would show a
    // jump. The tolerance leaves room for the exponential curves, which start near 2^-10, about
    // 0.001.
    EXPECT_NEAR(TweenSystem::evaluate(e, 1e-4f), 0, 0.01);
    EXPECT_NEAR(TweenSystem::evaluate(e, 1 - 1e-4f), 1, 0.01);
    // Every curve has a name that leads back to it.
    EXPECT_EQ(TweenSystem::easeFromName(TweenSystem::easeName(e)), e);
  }
}

TEST(TweenEase, MidpointsMatchTheCurves) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Worked values: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and InExpo at 0.5 is 2^-5 = 0.03125.
  // An Out curve mirrors its In curve as 1 - in(1 - t), so OutBounce 0.765625 pairs with InBounce
  // 0.234375. Back and Elastic leave the 0 to 1 range on purpose, so the result must not be
  // clamped, unlike the time.
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},       {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.5f, 0.5f},  {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f}, {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::InOutExpo, 0.5f, 0.5f},   {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::Linear, -1.0f, 0.0f},      {Ease::OutQuad, 2.0f, 1.0f},  // clamped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(TweenSystem::easeName(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(TweenSystem::evaluate(c.ease, c.t), c.expected, 1e-5);
  }
}

TEST(TweenEase, NamesMatchIgnoringCase) {
  EXPECT_EQ(TweenSystem::easeFromName("linear"), Ease::Linear);
  EXPECT_EQ(TweenSystem::easeFromName("easeInOutCubic"), Ease::InOutCubic);
  EXPECT_EQ(TweenSystem::easeFromName("EASEOUTBOUNCE"), Ease::OutBounce);
  EXPECT_EQ(TweenSystem::easeFromName("spring"), Ease::Spring);
  EXPECT_EQ(TweenSystem::easeFromName(""), std::nullopt);
  // The whole name has to match; a known name with something after it is not accepted.
  EXPECT_EQ(TweenSystem::easeFromName("easeInQuadX"), std::nullopt);
}

// --- values ---------------------------------------------------------------------------------

TEST_F(TweenTest, EachKindPassesHalfwayAndEndsExactlyOnTarget) {
  auto& mover = engine.createObject("mover");
  mover.transform().setLocalPosition({0.3f, 2, 3});
  auto& scaler = engine.createObject("scaler");
  auto& turner = engine.createObject("turner");
  auto& nudged = engine.createObject("nudged");
  nudged.transform().setLocalPosition({1, 1, 1});

  tweens.moveTo(mover, {1.85f, -2, 3.3f}, 1);
  tweens.scaleTo(scaler, {2, 3, 0.5f}, 1);
  tweens.rotateTo(turner, {40, 0, 0}, 1);
  tweens.moveBy(nudged, {0, 4, 0}, 1);
  EXPECT_EQ(tweens.count(), 4u);

  // Thirty frames are half a second, so each value is the mean of start and end: mover x is (0.3 +
  // 1.85) / 2 = 1.075. The relative move aims at 1 + 4 = 5 and passes 3.
  frames(30);
  expectVec(mover.transform().localPosition(), {1.075f, 0, 3.15f});
  expectVec(scaler.transform().localScale(), {1.5f, 2, 0.75f});
  EXPECT_TRUE(sameRotation(turner.transform().localRotation(), Quat::euler(20, 0, 0)));
  expectVec(nudged.transform().localPosition(), {1, 3, 1});

  frames(30);
  // Compared exactly: start + (end - start) can miss the end by a rounding step with values such
  // as 0.3 and 1.85, so the last update has to land on the target itself.
  EXPECT_EQ(mover.transform().localPosition(), Vec3(1.85f, -2, 3.3f));
  EXPECT_EQ(scaler.transform().localScale(), Vec3(2, 3, 0.5f));
  EXPECT_TRUE(sameRotation(turner.transform().localRotation(), Quat::euler(40, 0, 0)));
  EXPECT_EQ(nudged.transform().localPosition(), Vec3(1, 5, 1));
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, TheNewestTweenOfAValueWins) {
  auto& obj = engine.createObject("obj");
  auto& other = engine.createObject("other");
  const TweenId first = tweens.moveTo(other, {1, 0, 0}, 1);
  tweens.moveTo(obj, {0, 0, 5}, 1);
  // Frees a slot in front of the tween towards z = 5. If updates simply went in slot order, that
  // older tween would write last and leave the object at 5.
  tweens.stop(first);
  tweens.moveTo(obj, {0, 0, -5}, 1);  // takes the freed slot, ahead of the older tween
  frames(60);
  EXPECT_EQ(obj.transform().localPosition(), Vec3(0, 0, -5));
}

TEST_F(TweenTest, EaseByNameIsUsedAndAnUnknownNameWarnsAndRunsLinear) {
  auto& quad = engine.createObject("quad");
  auto& odd = engine.createObject("odd");
  TweenOptions q;
  q.easeName = "easeInQuad";
  TweenOptions u;
  // Set to something other than Linear to show that an unknown name does not fall back on this
  // field. OutBounce would give 8 * 0.765625 = 6.125 halfway, not the 4 checked below.
  u.ease = Ease::OutBounce;
  u.easeName = "easeInWobble";
  tweens.moveTo(quad, {8, 0, 0}, 1, q);
  tweens.moveTo(odd, {8, 0, 0}, 1, u);
  EXPECT_TRUE(logs.containsWarning("easeInWobble"));

  frames(30);
  // InQuad at half time is 0.25, and 0.25 * 8 = 2.
  EXPECT_NEAR(quad.transform().localPosition().x, 2, 1e-3);
  EXPECT_NEAR(odd.transform().localPosition().x, 4, 1e-3);
}

TEST_F(TweenTest, LocalAndWorldTargetsUnderAMovingParent) {
  auto& parent = engine.createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  auto& local = engine.createObject("local", &parent);
  auto& world = engine.createObject("world", &parent);

  tweens.moveTo(local, {0, 0, 5}, 1);  // Self is the default
  TweenOptions w;
  w.space = Space::World;
  tweens.moveTo(world, {0, 0, 5}, 1, w);

  frames(30);
  expectVec(local.transform().localPosition(), {0, 0, 2.5f});
  // The world tween starts from the inherited position (10, 0, 0), so halfway to (0, 0, 5) is (5,
  // 0, 2.5).
  expectVec(world.transform().position(), {5, 0, 2.5f});

  // Moving the parent midway separates the two spaces. The local tween ends at local (0, 0, 5) and
  // rides along, while the world tween has to make up for the shift and ends at local (-10, -3,
  // 5).
  parent.transform().setPosition({10, 3, 0});
  frames(30);
  expectVec(local.transform().localPosition(), {0, 0, 5});
  expectVec(local.transform().position(), {10, 3, 5});
  expectVec(world.transform().position(), {0, 0, 5});
  expectVec(world.transform().localPosition(), {-10, -3, 5});
}

TEST_F(TweenTest, OnlyTheChosenAxesMoveAndTheOthersKeepHandMadeChanges) {
  auto& obj = engine.createObject("obj");
  obj.transform().setLocalPosition({1, 0, 2});
  TweenOptions o;
  o.axes = Axis::Y;
  // The 100s on x and z must have no effect, since the mask leaves just y to the tween.
  tweens.moveTo(obj, {100, 10, 100}, 1, o);

  frames(30);
  expectVec(obj.transform().localPosition(), {1, 5, 2});
  // Changes x from outside while keeping y at the value reached. A tween that wrote back a stored
  // start position would undo the 7.
  obj.transform().setLocalPosition({7, 5, 2});
  frames(30);
  EXPECT_EQ(obj.transform().localPosition(), Vec3(7, 10, 2));

  // Rotation: only y turns; the tilt survives, also when it is changed by hand midway.
  auto& heli = engine.createObject("heli");
  heli.transform().setLocalEulerAngles({20, 0, 10});
  // Reuses the mask for y, so the zeros given for x and z are ignored and the tilt of 20 and 10
  // stays.
  tweens.rotateTo(heli, {0, 90, 0}, 1, o);
  frames(30);
  EXPECT_TRUE(sameRotation(heli.transform().localRotation(), Quat::euler(20, 45, 10)));
  heli.transform().setLocalEulerAngles({30, 45, 10});
  frames(30);
  EXPECT_TRUE(sameRotation(heli.transform().localRotation(), Quat::euler(30, 90, 10)));

  // A tumble on x alone past 90 degrees, where the angles read back from the rotation come out
  // as another triple (180 - x, 180, 180): y and z must not flip.
  auto& tumbler = engine.createObject("tumbler");
  TweenOptions onX;
  onX.axes = Axis::X;
  tweens.rotateTo(tumbler, {180, 0, 0}, 1, onX);
  // 36 of 60 frames give 0.6 * 180 = 108 degrees. Read back from the rotation this may appear as
  // (72, 180, 180), so putting a new x into that triple would give a wrong orientation.
  frames(36);
  EXPECT_TRUE(sameRotation(tumbler.transform().localRotation(), Quat::euler(108, 0, 0)));
}

TEST_F(TweenTest, RotationBlendsEulerAnglesSoZeroToThreeSixtySpinsAFullTurn) {
  auto& obj = engine.createObject("spinner");
  // Start and end are the same orientation, so a blend between quaternions would not move at all.
  // Blending the angles passes 90, 180 and 270, one every 15 frames.
  tweens.rotateTo(obj, {0, 360, 0}, 1);
  for (float angle : {90.0f, 180.0f, 270.0f}) {
    frames(15);
    SCOPED_TRACE(angle);
    EXPECT_TRUE(sameRotation(obj.transform().localRotation(), Quat::euler(0, angle, 0)));
  }
  frames(15);
  EXPECT_FALSE(tweens.isTweening(obj));
  EXPECT_TRUE(sameRotation(obj.transform().localRotation(), Quat::identity()));

  // Relative, in world space, under a turned parent: another full turn on top of 90.
  auto& parent = engine.createObject("parent");
  parent.transform().setLocalEulerAngles({0, 30, 0});
  auto& child = engine.createObject("child", &parent);
  child.transform().setEulerAngles({0, 90, 0});
  TweenOptions w;
  w.space = Space::World;
  // The turn is added to the world angle of 90: halfway gives 90 + 180 = 270, and the end at 450
  // is the same orientation as 90.
  tweens.rotateBy(child, {0, 360, 0}, 1, w);
  frames(30);
  EXPECT_TRUE(sameRotation(child.transform().rotation(), Quat::euler(0, 270, 0)));
  frames(30);
  EXPECT_TRUE(sameRotation(child.transform().rotation(), Quat::euler(0, 90, 0)));
}

TEST_F(TweenTest, StartValuesAreTakenAfterTheDelayAndZeroSecondsJumpAtOnce) {
  auto& late = engine.createObject("late");
  TweenOptions d;
  d.delay = 0.5f;
  tweens.moveTo(late, {10, 0, 0}, 1, d);
  // Half of the 30-frame delay. The object is then moved by hand, and the start value must be the
  // 4 found when the delay ends: halfway to 10 is 7, where a start recorded at the call would give
  // 5.
  frames(15);
  late.transform().setLocalPosition({4, 0, 0});  // moved by hand while waiting
  frames(15);
  EXPECT_EQ(late.transform().localPosition(), Vec3(4, 0, 0));
  frames(30);
  expectVec(late.transform().localPosition(), {7, 0, 0});

  auto& snap = engine.createObject("snap");
  auto& listener = snap.addComponent<Listener>();
  tweens.moveTo(snap, {1, 2, 3}, 0, withCall("Done"));
  EXPECT_EQ(snap.transform().localPosition(), Vec3(0, 0, 0));  // nothing before the first update
  frames(1);
  EXPECT_EQ(snap.transform().localPosition(), Vec3(1, 2, 3));
  // The jump and its completion call happen in the same update.
  EXPECT_EQ(listener.calls, 1);
}

// --- completion -----------------------------------------------------------------------------

TEST_F(TweenTest, CompletionCallsTheOperationOnEveryComponentOfTheTargetOnce) {
  auto& door = engine.createObject("door");
  auto& target = engine.createObject("target");
  auto& a = target.addComponent<Listener>();
  auto& b = target.addComponent<Listener>();
  auto& onDoor = door.addComponent<Listener>();

  tweens.moveTo(door, {0, 1, 0}, 0.5f, withCall("DoneWith", target.ref(), 2.5f));
  // Stops short of the 0.5 second end to show that the call does not come early. The 60 frames
  // after it run well past the end, which would reveal a repeated call.
  seconds(0.45);
  EXPECT_EQ(a.calls, 0);
  frames(60);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(a.lastArg, 2.5f);
  // The door has a Listener too, but an explicit target replaces the tweened object and is not
  // added to it.
  EXPECT_EQ(onDoor.calls, 0);

  // No explicit target: the tweened object itself.
  tweens.rotateTo(door, {0, 10, 0}, 0.2f, withCall("Done"));
  frames(30);
  EXPECT_EQ(onDoor.calls, 1);

  // An inactive target receives nothing, like any by-name message.
  target.setActive(false);
  tweens.moveTo(door, {0, 2, 0}, 0.2f, withCall("Done", target.ref()));
  frames(30);
  EXPECT_EQ(a.calls, 1);
  EXPECT_FALSE(tweens.isTweening(door));
}

TEST_F(TweenTest, StoppingKeepsTheValueReachedAndSkipsTheCompletion) {
  auto& a = engine.createObject("a");
  auto& b = engine.createObject("b");
  auto& la = a.addComponent<Listener>();
  auto& lb = b.addComponent<Listener>();
  const TweenId moveA = tweens.moveTo(a, {10, 0, 0}, 1, withCall("Done"));
  tweens.scaleTo(a, {2, 2, 2}, 1, withCall("Done"));
  tweens.moveTo(b, {10, 0, 0}, 1, withCall("Done"));
  EXPECT_TRUE(tweens.isRunning(moveA));
  EXPECT_EQ(tweens.count(), 3u);

  frames(30);
  tweens.stop(moveA);
  EXPECT_FALSE(tweens.isRunning(moveA));
  EXPECT_TRUE(tweens.isTweening(a));  // the scale tween goes on
  // Stopping by object ends the tweens still running on it, here the scale tween. The tween on b
  // is untouched, which leaves a count of 1.
  tweens.stop(a);
  EXPECT_FALSE(tweens.isTweening(a));
  EXPECT_TRUE(tweens.isTweening(b));
  EXPECT_EQ(tweens.count(), 1u);
  const Vec3 held = a.transform().localPosition();
  frames(60);
  EXPECT_EQ(a.transform().localPosition(), held);
  EXPECT_EQ(la.calls, 0);
  EXPECT_EQ(lb.calls, 1);

  // A spent id never stops the tween that reuses its slot.
  const TweenId next = tweens.moveTo(b, {0, 0, 0}, 1);
  // moveA was stopped long ago, so its id must be ignored even if its storage now belongs to a
  // newer tween.
  tweens.stop(moveA);
  EXPECT_TRUE(tweens.isRunning(next));
  EXPECT_NE(next, moveA);

  tweens.moveTo(a, {0, 5, 0}, 1, withCall("Done"));
  frames(10);
  // Drops the tween on a after 10 of its 60 frames. The completion count checked at the end stays
  // 0 because stopping is not finishing.
  tweens.stopAll();
  EXPECT_EQ(tweens.count(), 0u);
  frames(60);
  EXPECT_EQ(la.calls, 0);
}

TEST_F(TweenTest, CompletionCallsMayStartAndStopTweens) {
  auto& shuttle = engine.createObject("shuttle");
  auto& l = shuttle.addComponent<Listener>();
  // Runs for 100 seconds, so the system still holds another tween while completion calls add new
  // ones. It also accounts for one of the two tweens counted at the end.
  tweens.moveTo(engine.createObject("bystander"), {1, 0, 0}, 100);
  tweens.moveTo(shuttle, {10, 0, 0}, 1, withCall("NextLeg"));
  frames(60);
  EXPECT_EQ(l.legs, 1);
  // The new leg waits for the next frame: it starts where the first one ended.
  EXPECT_EQ(shuttle.transform().localPosition(), Vec3(10, 0, 0));
  frames(30);
  expectVec(shuttle.transform().localPosition(), {5, 0, 0});
  // The total is now 60 + 30 + 150 = 240 frames, four legs of 60, so the completion has run four
  // times and a fifth leg is waiting.
  frames(30 + 60 * 2);
  EXPECT_EQ(l.legs, 4);
  EXPECT_EQ(tweens.count(), 2u);
}

TEST_F(TweenTest, ACompletionCallMayStopTweensDueInTheSameFrame) {
  auto& x = engine.createObject("x");
  auto& y = engine.createObject("y");
  auto& lx = x.addComponent<Listener>();
  auto& ly = y.addComponent<Listener>();
  tweens.moveTo(x, {1, 0, 0}, 0.5f, withCall("StopEverything"));
  // Ends in the same frame as the tween on x, whose completion comes first. Its own call must then
  // be dropped, even though its time is already up.
  tweens.moveTo(y, {1, 0, 0}, 0.5f, withCall("Done"));
  tweens.moveTo(y, {0, 1, 0}, 2, withCall("Done"));
  frames(40);
  EXPECT_EQ(lx.calls, 1);
  EXPECT_EQ(ly.calls, 0);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, LoopsReplayAndPingPongComesBack) {
  auto& obj = engine.createObject("obj");
  auto& l = obj.addComponent<Listener>();
  TweenOptions o = withCall("Done");
  // Loops count single passes, so with pingPong two of them are one trip out and one back, two
  // seconds in all. The object ends where it began, and Done is called once, not per pass.
  o.loops = 2;
  o.pingPong = true;
  tweens.moveTo(obj, {4, 0, 0}, 1, o);
  frames(90);
  expectVec(obj.transform().localPosition(), {2, 0, 0});  // halfway back
  frames(30);
  EXPECT_EQ(obj.transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(l.calls, 1);

  auto& forever = engine.createObject("forever");
  auto& lf = forever.addComponent<Listener>();
  TweenOptions f = withCall("Done");
  // Zero means no end, so the completion call never comes.
  f.loops = 0;
  tweens.moveTo(forever, {4, 0, 0}, 0.5f, f);
  // 315 frames are 5.25 seconds, or ten passes of 0.5 seconds and half of another. Without
  // pingPong each pass starts again at 0, so x is 2.
  frames(60 * 5 + 15);
  expectVec(forever.transform().localPosition(), {2, 0, 0});
  EXPECT_TRUE(tweens.isTweening(forever));
  EXPECT_EQ(lf.calls, 0);
}

// --- time and lifetime ----------------------------------------------------------------------

TEST_F(TweenTest, TimeScaleZeroHoldsTweensThatDoNotIgnoreIt) {
  auto& held = engine.createObject("held");
  auto& waiting = engine.createObject("waiting");
  auto& real = engine.createObject("real");
  tweens.moveTo(held, {10, 0, 0}, 1);
  TweenOptions d;
  d.delay = 0.5f;
  tweens.moveTo(waiting, {10, 0, 0}, 1, d);
  TweenOptions r;
  r.ignoreTimeScale = true;
  tweens.moveTo(real, {10, 0, 0}, 1, r);

  // A quarter second of game time: held reaches 2.5, and waiting still has 0.25 seconds of its
  // delay left.
  frames(15);
  engine.setTimeScale(0);
  frames(60);
  expectVec(held.transform().localPosition(), {2.5f, 0, 0});
  EXPECT_EQ(waiting.transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_EQ(real.transform().localPosition(), Vec3(10, 0, 0));

  engine.setTimeScale(2);
  // At double speed 15 frames are 0.5 game seconds. held goes from a quarter to three quarters,
  // 7.5. waiting spends 0.25 seconds on the rest of its delay and the other 0.25 moving, which
  // gives 2.5.
  frames(15);
  expectVec(held.transform().localPosition(), {7.5f, 0, 0});
  expectVec(waiting.transform().localPosition(), {2.5f, 0, 0});
}

TEST_F(TweenTest, TweensOfDestroyedObjectsAreDroppedSilently) {
  auto& doomed = engine.createObject("doomed");
  auto& parent = engine.createObject("parent");
  auto& child = engine.createObject("child", &parent);
  auto& watcher = engine.createObject("watcher");
  auto& l = watcher.addComponent<Listener>();
  tweens.moveTo(doomed, {1, 0, 0}, 0.5f, withCall("Done", watcher.ref()));
  tweens.moveTo(child, {1, 0, 0}, 0.5f, withCall("Done", watcher.ref()));
  // A completion target that goes away only loses its call.
  auto& gone = engine.createObject("gone");
  gone.addComponent<Listener>();
  const TweenId orphan = tweens.moveTo(watcher, {1, 0, 0}, 0.5f, withCall("Done", gone.ref()));

  frames(10);
  engine.destroy(&doomed);
  // Takes the child with it, so the child's tween is gone at once. The two left are those on
  // doomed and watcher.
  engine.destroyNow(&parent);
  engine.destroyNow(&gone);
  EXPECT_EQ(tweens.count(), 2u);  // `doomed` goes at the end of the frame
  frames(60);
  EXPECT_EQ(tweens.count(), 0u);
  EXPECT_FALSE(tweens.isRunning(orphan));
  // Losing the completion target does not stop the tween itself, which still reaches its end.
  EXPECT_EQ(watcher.transform().localPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

TEST_F(TweenTest, SceneLoadsKeepOnlyTweensOnObjectsKeptAcrossLoads) {
  engine.registerScene("a", [](Engine&) {});
  engine.registerScene("b", [](Engine&) {});
  engine.loadSceneNow("a");
  auto& kept = engine.createObject("kept");
  // The child is not marked itself; it is kept because its parent is.
  engine.keepAcrossLoads(&kept);
  auto& keptChild = engine.createObject("keptChild", &kept);
  auto& local = engine.createObject("local");
  tweens.moveTo(kept, {0, 4, 0}, 1);
  tweens.moveTo(keptChild, {4, 0, 0}, 1);
  tweens.moveTo(local, {4, 0, 0}, 1);
  frames(30);
  engine.loadSceneNow("b");
  EXPECT_EQ(tweens.count(), 2u);
  // 30 frames before the load and 30 after make up the full second, so the surviving tweens
  // carried on without restarting.
  frames(30);
  EXPECT_EQ(kept.transform().localPosition(), Vec3(0, 4, 0));
  EXPECT_EQ(keptChild.transform().localPosition(), Vec3(4, 0, 0));
}

TEST_F(TweenTest, RefusesTweensThatCannotRun) {
  auto& obj = engine.createObject("obj");
  auto& prefab = engine.createTemplate("prefab");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A negative delay is refused like a negative duration, even though the other arguments are
  // valid.
  TweenOptions badDelay;
  badDelay.delay = -1;

  EXPECT_FALSE(tweens.moveTo(obj, {1, 0, 0}, -1));
  EXPECT_FALSE(tweens.moveTo(obj, {1, 0, 0}, nan));
  EXPECT_FALSE(tweens.rotateTo(obj, {nan, 0, 0}, 1));
  EXPECT_FALSE(tweens.scaleTo(obj, {1, 1, 1}, 1, badDelay));
  EXPECT_FALSE(tweens.moveTo(prefab, {1, 0, 0}, 1));
  // One warning for each of the five refusals. The returned ids test false, so a caller can detect
  // a refusal without reading the log.
  EXPECT_EQ(logs.count(LogLevel::Warning), 5u);
  EXPECT_EQ(tweens.count(), 0u);
  frames(2);
  EXPECT_EQ(obj.transform().localPosition(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace eng::testing
