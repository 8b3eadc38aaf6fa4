/*
 * Runs a small scene whose results all come out as log lines. The director settles the run number
 * when it wakes, then starts a routine, a delayed call and a tween, which run side by side without
 * waiting for each other. The patrol moves by itself in its own update. A marker object kept
 * across scene loads tells a reload from a new run, and at quit the director sums up how far each
 * part got.
 */
#include "content/engine_demo.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "content/kit.h"
#include "content/operation_names.h"
#include "content/scenes.h"
#include "core/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/core/routine.h"
#include "platform/store/settings_store.h"
#include "platform/tween/tween.h"

namespace engine_demo {

namespace {
// Fixed precision keeps the demo's output identical from run to run.
std::string num(double v, int decimals = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  // A small negative value can round to "-0.00". If nothing but '-', '0' and '.' is left, the sign
  // is dropped: -0.001 prints as "0.00", while -0.01 keeps its sign.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}
std::string at(const eng::Engine& e) { return "t=" + num(e.time().time, 3); }

// The marker is created and looked up under this same name, which is how a reload is recognised.
constexpr const char* kRunCounterObject = "DemoRunCounter";
}  // namespace

// Walks back and forth along x, turning at the ends of its range.
class Patrol : public eng::Behaviour<Patrol> {
 public:
  // At 1.5 units a second from x = 0 the first turn comes after about 1.33 s, and each full
  // crossing of 4 units takes about 2.67 s.
  float speed = 1.5f;
  float halfRange = 2.0f;
  // Either 1 or -1: the sign of the movement along x.
  float direction = 1.0f;
  int turns = 0;

  void update() override {
    eng::Vec3 p = transform().localPosition();
    p.x += direction * speed * engine().deltaTime();
    if (std::abs(p.x) >= halfRange) {
      // Puts an overshoot back on the edge before turning. Left at 2.03, a shorter next step of
      // 0.02 would end at 2.01, still out of range, and turn the patrol round again.
      p.x = std::copysign(halfRange, p.x);
      direction = -direction;
      ++turns;
      eng::log::info("patrol: turned at x=" + num(p.x) + ", " + at(engine()));
    }
    transform().setLocalPosition(p);
  }
};

// Kept across scene loads, so that reloading the demo does not count the run twice.
class RunCounter : public eng::Behaviour<RunCounter> {
 public:
  int run = 0;
};

// Runs the rest of the show: the stored counter, a routine, a delayed call and the tween.
class Director : public eng::Behaviour<Director> {
 public:
  eng::ObjectRef patrol;
  eng::ObjectRef lift;
  eng::ClipRef chime;  // played by the delayed call
  int steps = 3;
  float stepSeconds = 1.0f;
  float greetDelay = 2.5f;
  float liftHeight = 2.0f;
  float liftSeconds = 1.5f;

  int run = 0;
  int stepsDone = 0;
  bool greeted = false;
  bool liftBack = false;

  // Gives the two operations their names, so that invoke and the tween can call them by name, and
  // declares what the director sends: Greet to itself, LiftBack to an object through the tween's
  // completion.
  static void describe(eng::ClassBuilder<Director>& c) {
    c.op(ops::Greet, &Director::Greet);
    c.op(ops::LiftBack, &Director::LiftBack);
    c.sends(ops::Greet);
    c.sendsToObject(ops::LiftBack);
  }

  void awake() override {
    // A marker from an earlier load means this run is already counted, so its number is copied and
    // the settings are left alone.
    if (eng::GameObject* marker = engine().find(kRunCounterObject)) {
      if (const RunCounter* counter = marker->getComponent<RunCounter>()) run = counter->run;
      eng::log::info("EngineDemo: reloaded, still run " + std::to_string(run));
      return;
    }
    eng::SettingsStore& settings = engine().settings();
    // A missing key reads as 0, so the first run is number 1.
    run = progress::addClamped(settings.getInt(kDemoRunsKey, 0), 1);
    settings.setInt(kDemoRunsKey, run);
    eng::GameObject& marker = engine().createObject(kRunCounterObject);
    marker.addComponent<RunCounter>().run = run;
    // Without this the marker would go away with the scene, and the next load would count the run
    // again.
    engine().keepAcrossLoads(&marker);
    eng::log::info("EngineDemo: run " + std::to_string(run) + " (the settings key " + kDemoRunsKey +
                   " grows by one per run)");
  }

  // With the default values the steps print at about 0, 1 and 2 s, Greet runs at 2.5 s and the
  // lift is back at 3 s.
  void start() override {
    startRoutine(Steps());
    invoke(ops::Greet, greetDelay);
    if (eng::GameObject* l = lift.get()) {
      eng::TweenOptions o;
      o.ease = eng::Ease::InOutQuad;
      // Each loop is one leg: with pingPong on, the first goes up and the second comes down.
      // LiftBack is therefore called after 2 x 1.5 = 3 s, not at the top.
      o.loops = 2;
      o.pingPong = true;
      o.onComplete = {gameObject().ref(), ops::LiftBack, {}};
      const eng::Vec3 top = l->transform().localPosition() + eng::Vec3(0, liftHeight, 0);
      engine().ensureModule<eng::TweenSystem>().moveTo(*l, top, liftSeconds, o);
      eng::log::info("tween: lift rises to y=" + num(top.y) + " and comes back, " + num(liftSeconds) + " s each way");
    }
  }

  eng::Routine Steps() {
    for (int i = 1; i <= steps; ++i) {
      ++stepsDone;
      eng::log::info("routine: step " + std::to_string(i) + " of " + std::to_string(steps) + ", " + at(engine()));
      // There is no wait after the last step, so three steps take two waits.
      if (i < steps) co_await eng::wait(stepSeconds);
    }
  }

  void Greet() {
    greeted = true;
    if (auto* speaker = getComponent<eng::AudioSource>()) speaker->playOneShot(chime);
    eng::log::info("delayed call: Greet, due after " + num(greetDelay) + " s, ran at " + at(engine()));
  }

  void LiftBack() {
    liftBack = true;
    const float y = lift ? lift->transform().localPosition().y : 0.0f;
    eng::log::info("tween: lift back down at y=" + num(y) + ", " + at(engine()));
  }

  void onApplicationQuit() override {
    std::string s = "EngineDemo: after " + num(engine().time().time, 3) + " s and " +
                    std::to_string(engine().time().frameCount) + " frames:";
    // The patrol's reference is checked before its component is asked for, so a missing patrol
    // only leaves its part out of the summary.
    if (const Patrol* p = patrol ? patrol->getComponent<Patrol>() : nullptr)
      s += " patrol at x=" + num(patrol->transform().localPosition().x) + " after " + std::to_string(p->turns) +
           (p->turns == 1 ? " turn;" : " turns;");
    if (lift) s += " lift at y=" + num(lift->transform().localPosition().y) + (liftBack ? " (back);" : ";");
    s += " routine steps " + std::to_string(stepsDone) + " of " + std::to_string(steps) + ";";
    s += greeted ? " delayed call ran;" : " delayed call pending;";
    s += " " + std::string(kDemoRunsKey) + "=" + std::to_string(run);
    eng::log::info(s);
  }
};

// The director's stage, by the names the objects carry.
constexpr kit::Wire<Director> kDirectorWiring[] = {
    kit::field<&Director::patrol>("Patrol"),
    kit::field<&Director::lift>("Lift"),
};

void build(eng::Engine& engine) {
  kit::SceneMaker m(engine);
  eng::GameObject& patrol = m.make("Patrol");
  patrol.transform().setPosition({0, 0, 4});
  patrol.addComponent<Patrol>();

  m.make("Lift").transform().setPosition({3, 0, 6});

  eng::GameObject& director = m.make("Director");
  director.addComponent<eng::AudioSource>().playOnAwake = false;
  Director& d = director.addComponent<Director>();
  // The wiring looks objects up by name, so "Patrol" and "Lift" have to be made before this. The
  // chime is a clip and not a scene object, so it is set by hand.
  kit::wire(m, d, kDirectorWiring, "EngineDemo");
  d.chime = eng::AudioClip::make("Chime", 0.5f);
}

}  // namespace engine_demo

void registerEngineDemo(eng::Engine& engine) { registerGameScene(engine, kEngineDemoScene, engine_demo::build); }
