// The math kit: Euler order and axis directions, rotations, smoothing and scalar helpers.
#include "platform/base/math.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace eng {
namespace {

::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  // The tolerance applies to each component on its own. A NaN component fails, because comparisons
  // with NaN are false.
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Same rotation (q and -q are the same) and unit length. Measured in double, apart from angle().
::testing::AssertionResult sameRotation(Quat a, Quat b, double maxDeg = 1e-2) {
  const float n = std::sqrt(dot(a, a));
  // Written as a negated "less than" so that a NaN norm is reported as a failure too.
  if (!(std::fabs(n - 1.0f) < 1e-4f)) return ::testing::AssertionFailure() << "norm " << n;
  // Vector and scalar parts of conj(a) * b.
  const double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
  const double rx = aw * bx - ax * bw - (ay * bz - az * by);
  const double ry = aw * by - ay * bw - (az * bx - ax * bz);
  const double rz = aw * bz - az * bw - (ax * by - ay * bx);
  const double rw = aw * bw + ax * bx + ay * by + az * bz;
  // s and rw are the sine and cosine of half the angle. atan2 stays accurate for tiny angles,
  // where acos near 1 would not, and fabs makes q and -q agree. For a quarter turn both are
  // 0.7071, so atan2 gives 45 degrees and d is 90.
  const double s = std::sqrt(rx * rx + ry * ry + rz * rz);
  const double d = 2 * std::atan2(s, std::fabs(rw)) * 180 / kPi;
  if (d <= maxDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << d << " degrees";
}

bool inCircle(Vec3 e) {
  // The range is half open: an angle of exactly 360 must have been wrapped to 0. NaN fails as
  // well.
  return e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360;
}

TEST(MathEuler, AxisDirectionsAndApplicationOrder) {
  struct Case {
    Vec3 euler, v, expected;
  };
  const Case cases[] = {
      {{0, 90, 0}, Vec3::forward(), Vec3::right()},  // +y turns +z toward +x
      {{0, 90, 0}, Vec3::right(), Vec3::back()},
      {{0, -90, 0}, Vec3::forward(), Vec3::left()},
      {{90, 0, 0}, Vec3::forward(), Vec3::down()},   // +x turns +z toward -y
      {{90, 0, 0}, Vec3::up(), Vec3::forward()},
      {{0, 0, 90}, Vec3::right(), Vec3::up()},       // +z turns +x toward +y
      // Order z, then x, then y: each of these lands elsewhere under any other order.
      {{90, 90, 0}, Vec3::forward(), Vec3::down()},
      {{0, 90, 90}, Vec3::right(), Vec3::up()},
      {{90, 0, 90}, Vec3::right(), Vec3::forward()},
      {{90, 90, 90}, Vec3::right(), Vec3::right()},
  };
  for (const Case& c : cases) {
    const Vec3 e = c.euler;
    EXPECT_TRUE(near(Quat::euler(e) * c.v, c.expected)) << e.x << "," << e.y << "," << e.z;
    // The rightmost factor acts first, so this is z, then x, then y. For (90, 90, 0), x turns
    // forward to down and y leaves down alone. With y first, forward would go to right and x would
    // leave it there.
    const Quat composed = Quat::euler(0, e.y, 0) * Quat::euler(e.x, 0, 0) * Quat::euler(0, 0, e.z);
    EXPECT_TRUE(sameRotation(Quat::euler(e), composed));
  }
  EXPECT_TRUE(sameRotation(Quat::euler(0, 90, 0), angleAxis(90, Vec3::up())));
  EXPECT_TRUE(sameRotation(Quat::euler(0, 0, 0), Quat::identity()));
}

TEST(MathEuler, ReadsBackInZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  // Some inputs have to come back as other numbers: a pitch of 100 goes past straight down, so it
  // reads as 80 with yaw and roll both turned by 180.
  const Case cases[] = {
      {{-90, 0, 0}, {270, 0, 0}},     {{30, -45, 10}, {30, 315, 10}},
      {{10, 20, 30}, {10, 20, 30}},   {{0, 0, 0}, {0, 0, 0}},
      {{360, 720, -360}, {0, 0, 0}},  {{-10, -20, -30}, {350, 340, 330}},
      {{90, 30, 0}, {90, 30, 0}},     {{-90, 45, 0}, {270, 45, 0}},
      {{100, 0, 0}, {80, 180, 180}},  {{0, 180, 0}, {0, 180, 0}},
      {{0, 0, 180}, {0, 0, 180}},
  };
  for (const Case& c : cases) {
    const Vec3 e = Quat::euler(c.in).eulerAngles();
    SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z << " -> " << e.x
                                      << "," << e.y << "," << e.z);
    EXPECT_TRUE(inCircle(e));
    // Comparing around the circle lets 359.999 pass for an expected 0, which a plain difference
    // would reject.
    EXPECT_NEAR(deltaAngle(e.x, c.out.x), 0, 1e-2f);
    EXPECT_NEAR(deltaAngle(e.y, c.out.y), 0, 1e-2f);
    EXPECT_NEAR(deltaAngle(e.z, c.out.z), 0, 1e-2f);
  }
}

TEST(MathEuler, RoundTripsEverywhereIncludingThePoles) {
  // Near the poles y and z trade off, so compare the rotations rather than the numbers.
  const float xs[] = {-180, -135, -90.0f, -89.999f, -89.9f, -60, 0, 45, 89.9f, 89.999f, 90, 135};
  for (float x : xs)
    for (float y = -180; y <= 180; y += 45)
      for (float z = -180; z <= 180; z += 60) {
        // At x = 90 just y - z counts: (90, 90, 60) is the same rotation as (90, 30, 0), so the
        // angles read back need not match those put in.
        const Quat q = Quat::euler(x, y, z);
        const Vec3 e = q.eulerAngles();
        ASSERT_TRUE(inCircle(e)) << x << "," << y << "," << z;
        // ASSERT stops at the first bad combination instead of reporting up to 756 of them.
        ASSERT_TRUE(sameRotation(Quat::euler(e), q, 2e-2f)) << x << "," << y << "," << z;
      }
}

TEST(MathQuat, LookRotation) {
  struct Case {
    Vec3 forward, up;
  };
  // Several cases give an unusable up: zero, parallel to forward, or opposite to it as in the last
  // one, where up is -2 times forward. The result must still be a unit rotation facing forward.
  const Case cases[] = {
      {{1, 0, 0}, Vec3::up()},  {{0, 0, -1}, Vec3::up()}, {{3, -2, 5}, Vec3::up()},
      {{0, 1, 0}, Vec3::up()},  {{0, -4, 0}, Vec3::up()}, {{1, 2, 3}, {1, 2, 3}},
      {{0, 0, 1}, Vec3::zero()}, {{1, 1, 0}, Vec3::right()}, {{-1, 0, -1}, {-1, 0, -1}},
      {{0.3f, -0.9f, -0.3f}, {-0.6f, 1.8f, 0.6f}},
  };
  for (const Case& c : cases) {
    const Quat q = lookRotation(c.forward, c.up);
    SCOPED_TRACE(::testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
    // Comparing q with its own normalised form is really a check on its length, which sameRotation
    // tests on its first argument.
    EXPECT_TRUE(sameRotation(q, q.normalized()));
    EXPECT_TRUE(near(q * Vec3::forward(), c.forward.normalized()));
    // The rolled up axis stays on up's side whenever up is usable.
    const Vec3 side = cross(c.up, c.forward);
    // The cross product vanishes when up is zero or lies along forward. Roll is then not fixed by
    // up, so only the facing direction is checked.
    if (side.sqrMagnitude() > 1e-6f) {
      EXPECT_GT(dot(q * Vec3::up(), c.up), 0);
      // A right axis perpendicular to up means the view has no roll relative to up.
      EXPECT_NEAR(dot(q * Vec3::right(), c.up), 0, 1e-4f);
    }
  }
  EXPECT_EQ(lookRotation(Vec3::zero()), Quat::identity());
  // A forward vector this short counts as having no direction and gives the identity, as zero
  // does.
  EXPECT_EQ(lookRotation({1e-7f, 0, 0}), Quat::identity());
  EXPECT_TRUE(sameRotation(lookRotation(Vec3::right()), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(sameRotation(lookRotation(Vec3::back()), Quat::euler(0, 180, 0)));
  // Straight up or down with the default up: a pure pitch, no yaw or roll thrown in.
  EXPECT_TRUE(sameRotation(lookRotation(Vec3::up()), Quat::euler(-90, 0, 0)));
  // The signs follow the Euler convention: +x turns +z toward -y, so looking down is +90 and
  // looking up is -90.
  EXPECT_TRUE(sameRotation(lookRotation(Vec3::down()), Quat::euler(90, 0, 0)));
}

TEST(MathQuat, FromToRotationHandlesOppositeAndZero) {
  struct Case {
    Vec3 from, to;
  };
  // The third pair is parallel with different lengths. The last four are opposite, where the cross
  // product is zero and gives no axis, so one has to be picked some other way.
  const Case cases[] = {
      {Vec3::forward(), Vec3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}}, {{0, 0, 2}, {0, 0, 5}},
      {Vec3::forward(), Vec3::back()},  {Vec3::up(), Vec3::down()}, {Vec3::right(), {-7, 0, 0}},
      {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const Case& c : cases) {
    const Quat q = fromToRotation(c.from, c.to);
    SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z);
    EXPECT_TRUE(sameRotation(q, q.normalized()));
    // Both sides are normalised because a rotation can match directions but not lengths.
    EXPECT_TRUE(near(q * c.from.normalized(), c.to.normalized()));
  }
  // A half turn from forward to back is a turn about up, not a somersault.
  EXPECT_TRUE(near(fromToRotation(Vec3::forward(), Vec3::back()) * Vec3::up(), Vec3::up()));
  EXPECT_EQ(fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
  EXPECT_EQ(fromToRotation(Vec3::up(), Vec3::zero()), Quat::identity());
}

TEST(MathQuat, SlerpLerpAndRotateTowards) {
  const Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 100, 0);
  // a and b are 90 degrees apart in yaw. The clamped blends stop at the ends, halfway is 10 + 45 =
  // 55, and the unclamped one at 2 runs on to 10 + 180 = 190.
  EXPECT_TRUE(sameRotation(slerp(a, b, -1), a));
  EXPECT_TRUE(sameRotation(slerp(a, b, 2), b));
  EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), Quat::euler(0, 55, 0)));
  EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 2), Quat::euler(0, 190, 0)));
  EXPECT_TRUE(sameRotation(lerp(a, b, 7), b));
  // q and -q are one rotation: blending must take the short way.
  const Quat negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(sameRotation(slerp(a, negB, 0.5f), Quat::euler(0, 55, 0)));
  EXPECT_TRUE(sameRotation(lerp(a, negB, 0.5f), Quat::euler(0, 55, 0)));
  EXPECT_NEAR(angle(a, negB), 90, 1e-3f);

  EXPECT_NEAR(angle(Quat::identity(), rotateTowards(Quat::identity(), b, 30)), 30, 1e-2f);
  // Exact equality: when the allowed turn covers the whole gap, the target itself must come back,
  // not a blend close to it. The next line does the same with no gap at all, where there is no
  // angle to divide by.
  EXPECT_EQ(rotateTowards(a, b, 500), b);
  EXPECT_EQ(rotateTowards(b, b, 5), b);

  EXPECT_TRUE(sameRotation(b * b.inverse(), Quat::identity()));
  EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
  // The offset from the pivot is (1, 0, 0). A yaw of 90 turns it to (0, 0, -1), and adding the
  // pivot back gives (1, 0, 0).
  EXPECT_TRUE(near(rotatePointAround({2, 0, 1}, {1, 0, 1}, Quat::euler(0, 90, 0)), {1, 0, 0}));
}

TEST(MathVector, NormaliseAnglesAndProjections) {
  // A length of 1e-6 is below the cutoff, so the result is zero rather than a unit vector made out
  // of rounding noise.
  EXPECT_EQ(Vec3(1e-6f, 0, 0).normalized(), Vec3::zero());
  EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
  EXPECT_TRUE(near(Vec3(3, 4, 0).normalized(), {0.6f, 0.8f, 0}));
  EXPECT_TRUE(near(cross(Vec3::up(), Vec3::forward()), Vec3::right()));

  EXPECT_EQ(angle(Vec3::zero(), Vec3::up()), 0);
  EXPECT_NEAR(angle(Vec3::up(), {0, -3, 0}), 180, 1e-3f);
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-3f);
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90, 1e-3f);
  // For opposite vectors the cross product is zero and gives no sign, and the tie must come out as
  // +180.
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::back(), Vec3::up()), 180, 1e-3f);

  // Projecting on a zero vector would divide by its squared length, so zero is expected instead.
  EXPECT_EQ(project({1, 2, 3}, Vec3::zero()), Vec3::zero());
  EXPECT_TRUE(near(project({1, 2, 3}, {0, 5, 0}), {0, 2, 0}));
  EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3}));
  EXPECT_TRUE(near(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
  EXPECT_TRUE(near(clampMagnitude({3, 4, 0}, 1), {0.6f, 0.8f, 0}));
  EXPECT_EQ(clampMagnitude({3, 4, 0}, 9), Vec3(3, 4, 0));
  // Length is blended apart from direction: halfway between lengths 1 and 3 is 2, along the
  // diagonal.
  EXPECT_TRUE(near(slerp(Vec3::forward(), Vec3::right() * 3, 0.5f),
                   Vec3(1, 0, 1).normalized() * 2));
  // Opposite vectors leave the plane of the turn open. The expected path is a turn about up, which
  // passes through right.
  EXPECT_TRUE(near(slerp(Vec3::forward(), Vec3::back(), 0.5f).normalized(), Vec3::right()));
  EXPECT_EQ(lerp(Color::black(), Color::white(), 3), Color::white());
  EXPECT_EQ(lerp(Vec3::zero(), Vec3::one(), -1), Vec3::zero());
}

TEST(MathVector, MoveTowardsNeverOvershoots) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  const Case cases[] = {
      {0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-1, -2, 0.25f, -1.25f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.maxDelta), c.expected) << c.current;
    const Vec3 v = moveTowards(Vec3(c.current, 0, 0), Vec3(c.target, 0, 0), c.maxDelta);
    EXPECT_TRUE(near(v, {c.expected, 0, 0}));
  }
  // From 350 the short way to 10 is +20 through 360, so a step of 5 gives 355. A step of 50 covers
  // the gap and returns the target as given, 10 and not 370.
  EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 50), 10);
  EXPECT_TRUE(near(moveTowards(Vec3::zero(), {3, 4, 0}, 1), {0.6f, 0.8f, 0}));
}

TEST(MathSmoothDamp, ConvergesWithoutOvershootAndRespectsMaxSpeed) {
  struct Case {
    // Left out by the cases that start at rest, and used below to tell them from the one that
    // arrives moving.
    float target, smoothTime, maxSpeed, dt, startVelocity = 0;
  };
  const Case cases[] = {
      {10, 0.3f, kInfinity, 1 / 60.0f},
      {100, 0.5f, 5, 1 / 30.0f},
      {-4, 0.1f, kInfinity, 1.0f},  // frames far longer than smoothTime
      {3, 0, kInfinity, 1 / 60.0f},  // smoothTime clamps up from 0
      {1, 0.3f, kInfinity, 0.1f, 100},  // arriving fast: the spring alone would fly past
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "target " << c.target << " maxSpeed " << c.maxSpeed);
    float x = 0, v = c.startVelocity, fastest = 0;
    // The vector version runs the same problem along y, with a velocity of its own, so the two
    // cannot affect each other.
    Vec3 p, pv(0, c.startVelocity, 0);
    const Vec3 goal(0, c.target, 0);
    // 2000 frames are enough for the slowest case: 100 units at 5 a second take a little over 20
    // s, about 600 frames of 1/30 s.
    for (int i = 0; i < 2000; ++i) {
      const float prev = x;
      x = smoothDamp(x, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
      ASSERT_TRUE(std::isfinite(x) && std::isfinite(v));
      // Motion starts at 0, so distance from zero measures progress for positive and negative
      // targets alike. It may not pass the target, nor, in the next check, shrink from one frame
      // to the next.
      ASSERT_LE(std::fabs(x), std::fabs(c.target)) << "overshoot at frame " << i;
      ASSERT_GE(std::fabs(x), std::fabs(prev)) << "went back at frame " << i;
      const float speed = std::fabs(x - prev) / c.dt;
      if (c.startVelocity == 0) {
        ASSERT_LE(speed, c.maxSpeed * 1.001f);
      }
      fastest = std::max(fastest, speed);

      const Vec3 prevP = p;
      p = smoothDamp(p, goal, pv, c.smoothTime, c.maxSpeed, c.dt);
      // The product turns positive once p is beyond the goal. With the goal at 10 and the previous
      // point at 8, reaching 9 gives 2 * -1 = -2, while 11 would give +2.
      ASSERT_LE(dot(goal - prevP, p - goal), 0) << "vector overshoot at frame " << i;
      if (c.startVelocity == 0) {
        ASSERT_LE(distance(p, prevP) / c.dt, c.maxSpeed * 1.001f);
      }
    }
    EXPECT_NEAR(x, c.target, 1e-3f);
    EXPECT_TRUE(near(p, goal, 1e-3f));
    // Only the case with a cap of 5 gets here, and it must have gone faster than 4.5. Without
    // this, a result that crept along would pass the speed limit.
    if (std::isfinite(c.maxSpeed)) {
      EXPECT_GT(fastest, 0.9f * c.maxSpeed) << "held back by the cap, not stuck";
    }
  }
}

TEST(MathSmoothDamp, ZeroDeltaTimeAndAngles) {
  float v = 2;
  // A paused frame has a delta time of 0, and working out velocity by dividing by it would give
  // NaN or infinity. Position and velocity must both come back untouched.
  EXPECT_EQ(smoothDamp(1, 5, v, 0.3f, kInfinity, 0), 1);
  EXPECT_EQ(v, 2);
  v = 0;
  EXPECT_EQ(smoothDamp(5, 5, v, 0, kInfinity, 0), 5);
  EXPECT_EQ(v, 0);
  Vec3 pv;
  EXPECT_EQ(smoothDamp(Vec3::one(), Vec3::one(), pv, 0.3f, kInfinity, 0), Vec3::one());
  EXPECT_EQ(pv, Vec3::zero());

  // 350 -> 10 goes up through 360, not down through 180.
  float a = 350;
  v = 0;
  for (int i = 0; i < 600; ++i) {
    const float prev = a;
    a = smoothDampAngle(a, 10, v, 0.2f, kInfinity, 1 / 60.0f);
    // The angle is left unwrapped as it climbs from 350 toward 370. Wrapping it at 360 would show
    // up here as a step back.
    ASSERT_GE(a, prev);
  }
  // deltaAngle takes 370 and 10 as the same heading.
  EXPECT_NEAR(deltaAngle(a, 10), 0, 1e-3f);
}

TEST(MathScalar, AngleWrapping) {
  struct Case {
    float current, target, delta;
  };
  const Case cases[] = {
      {0, 190, -170}, {0, 180, 180}, {180, 0, 180}, {0, -180, 180}, {10, -10, -20},
      {350, 10, 20},  {0, 540, 180}, {720, 0, 0},   {-170, 170, -20},
  };
  for (const Case& c : cases) {
    const float d = deltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.delta, 1e-4f) << c.current << " -> " << c.target;
    // The range is open at -180 and closed at 180, so a half turn reads as +180 from either side:
    // both 0 to 180 and 0 to -180 give 180.
    EXPECT_TRUE(d > -180 && d <= 180);
  }
  // The blend runs 10 degrees on from 350 and is not wrapped, so 360 is expected and not 0.
  EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(lerpAngle(0, 90, 4), 90);
  // Negative input wraps upward, unlike std::fmod, which would keep the sign and give -1.
  EXPECT_FLOAT_EQ(repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(repeat(725, 360), 5);
  // A zero length has no remainder to take, so 0 is expected instead of NaN.
  EXPECT_EQ(repeat(3, 0), 0);
  // The value climbs from 0 to 2 and falls back over the next 2, so 3 is on the way down at 1, and
  // 5 is on the way up again at 1.
  EXPECT_FLOAT_EQ(pingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(pingPong(5, 2), 1);
}

TEST(MathScalar, RoundHalfEven) {
  struct Case {
    float in;
    const char* printed;
    int asInt;
  };
  const Case cases[] = {
      {0.5f, "0", 0},   {1.5f, "2", 2},   {2.5f, "2", 2},  {-0.5f, "0", 0},   {-1.5f, "-2", -2},
      {-2.5f, "-2", -2}, {0.49f, "0", 0}, {2.51f, "3", 3}, {-0.2f, "0", 0},   {7, "7", 7},
      {3e9f, "3e+09", 2147483647},       {-3e9f, "-3e+09", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    char text[32];
    // Comparing text catches a negative zero, which "%g" prints as "-0" but which equals 0 in a
    // numeric comparison.
    std::snprintf(text, sizeof text, "%g", roundHalfEven(c.in));
    EXPECT_EQ(std::string(text), c.printed) << c.in;
    EXPECT_EQ(roundToIntHalfEven(c.in), c.asInt) << c.in;
  }
  // NaN has no integer value and converting it directly is undefined in C++, so 0 is the agreed
  // result.
  EXPECT_EQ(roundToIntHalfEven(std::nanf("")), 0);
}

TEST(MathScalar, SmallHelpers) {
  // Zero counts as positive, and so does negative zero, so the result is never 0 for these inputs.
  EXPECT_EQ(sign(0), 1);
  EXPECT_EQ(sign(-0.0f), 1);
  EXPECT_EQ(sign(-3), -1);
  EXPECT_EQ(clamp(5, 0, 3), 3);
  EXPECT_EQ(clamp01(-2), 0);
  EXPECT_EQ(lerp(0, 10, 1.5f), 10);
  EXPECT_EQ(lerpUnclamped(0, 10, 1.5f), 15);
  // An empty range would divide by zero, so 0 is expected even though 7 lies outside it.
  EXPECT_EQ(inverseLerp(2, 2, 7), 0);
  EXPECT_FLOAT_EQ(inverseLerp(2, 6, 3), 0.25f);
  // A reversed range works too: (3 - 6) / (2 - 6) = 0.75.
  EXPECT_FLOAT_EQ(inverseLerp(6, 2, 3), 0.75f);
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.5f), 5);
  // The curve is t * t * (3 - 2t): at 0.25 that is 0.0625 * 2.5 = 0.15625, times 10.
  EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_EQ(smoothStep(0, 10, 2), 10);
  EXPECT_TRUE(approximately(0, 0));
  // Floats near 1000 are about 0.00006 apart, so these two differ by just two representable steps.
  // The pair below is thousands of steps apart.
  EXPECT_TRUE(approximately(1000.0f, 1000.0001f));
  EXPECT_FALSE(approximately(1.0f, 1.001f));
}

}  // namespace
}  // namespace eng
