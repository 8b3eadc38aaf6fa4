#pragma once
// The engine: owns the scene objects, runs the frame loop, the scene registry, time, random
// numbers, delayed calls and routines, and gives access to the services.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/base/random.h"
#include "platform/core/scheduler.h"

namespace eng {

class SettingsStore;
class TouchInput;
class Device;
class Analytics;

// Frame phases that engine modules (physics, navigation, tweens, animation...) plug into.
enum class ModulePhase {
  PhysicsPrepare,   // every frame, before its physics steps (if any): bodies back at their physics pose
  PhysicsSimulate,  // inside each physics step, after the physics-step hooks
  PhysicsContacts,  // inside each physics step, after the simulation: trigger and collision hooks
  PhysicsPresent,   // every frame, after its physics steps: poses shown until the next steps
  Movement,         // after the per-frame hooks, routines and delayed calls (navigation agents)
  Tweens,
  Animation,        // animation evaluation, before the late per-frame hooks
  EndOfFrame,       // after pending destroys
};

class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void runPhase(ModulePhase phase, float dt) = 0;
  virtual void sceneUnloading() {}
  virtual void sceneLoaded() {}
  virtual void objectDestroyed(GameObject&) {}
};

struct Time {
  float deltaTime = 0;          // scaled frame time (the fixed step inside a physics step)
  float unscaledDeltaTime = 0;
  double time = 0;              // game time since start (scaled)
  double unscaledTime = 0;
  double fixedTime = 0;
  double timeSinceLevelLoad = 0;
  double audioTime = 0;         // the audio clock: real seconds, unaffected by the time scale
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
  bool audioClockStalled = false;  // tests stall the audio clock to hold scheduled sounds
};

using SceneBuilder = std::function<void(Engine&)>;

// A scene load in progress: 0 until the load happens at the next frame boundary, then 1.
struct SceneLoadProgress {
  float progress = 0;
  bool isDone = false;
};

namespace detail {
class EngineImpl;
}

class Engine {
 public:
  struct Options {
    uint64_t seed = 1;
    std::string dataDir;  // empty: settings and analytics live in memory
  };
  Engine();
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- frame loop
  // Runs one frame of `realDt` seconds of real time (negative or NaN count as 0). A frame runs
  // at most kMaxPhysicsStepsPerFrame physics steps; game time beyond them is dropped rather than
  // carried, so a slow frame, a huge time scale or a tiny fixed step never makes a frame endless.
  static constexpr int kMaxPhysicsStepsPerFrame = 100;
  void step(float realDt);
  // Runs frames of `dt` until at least `seconds` of game time have passed.
  void runFor(double seconds, float dt = 1.0f / 60.0f);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  float deltaTime() const { return time_.inFixedStep ? time_.fixedDeltaTime : time_.deltaTime; }
  float timeScale() const { return time_.timeScale; }
  // The time scale runs from 0 (paused) to kMaxTimeScale; other values (and NaN) are refused
  // with a warning and leave it as it was. Returns whether the value was taken.
  static constexpr float kMaxTimeScale = 100;
  bool setTimeScale(float s);
  void setFixedDeltaTime(float s);
  // Game time accumulated towards the next physics step (0 .. fixed step): how far the frame
  // has run past the last step, for drawing poses interpolated between the last two steps.
  double fixedStepRemainder() const;
  Random& random();

  // --- objects
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A template root: never updated, never found; copied with instantiate(). createObject
  // with a parent inside a template makes a template node.
  GameObject& createTemplate(std::string name);
  // Copies a template or a live object with all its components and their field values;
  // references into the copied tree point at the copies.
  GameObject* instantiate(const GameObject& source, Transform* parent = nullptr);
  GameObject* instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // Destroys at the end of this frame (or after a delay in game time), children included.
  // Destroying something already destroyed does nothing.
  void destroy(GameObject* obj, float delay = 0);
  void destroy(Component* c, float delay = 0);
  // Destroys at once: disable and destroy hooks run now.
  void destroyNow(GameObject* obj);
  void destroyNow(Component* c);
  void keepAcrossLoads(GameObject* obj);

  // Active objects only; the first created wins among equal names.
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // Live components of exactly type T on active objects (or all, with includeInactive).
  template <class T>
  T* findComponent(bool includeInactive = false) const {
    for (Component* c : liveComponents(TypeInfo::of<T>()))
      if (findable(*c, includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  void findComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (Component* c : liveComponents(TypeInfo::of<T>()))
      if (findable(*c, includeInactive)) out.push_back(static_cast<T*>(c));
  }
  // This engine's live scene components of exactly this class (templates' excluded), active or
  // not, in creation order. Valid until the next component is added or destroyed.
  const std::vector<Component*>& liveComponents(const TypeInfo& type) const;
  // Every live scene object (not templates), in creation order.
  void allObjects(std::vector<GameObject*>& out) const;
  // Every template object (roots and their nodes), in creation order.
  void allTemplates(std::vector<GameObject*>& out) const;
  std::size_t objectCount() const;
  // Objects and components created so far, templates and copies included: unchanged means
  // nothing was added anywhere (caches keyed on what objects carry can stand).
  uint64_t creationCount() const;

  // --- scenes
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  std::vector<std::string> sceneNames() const;
  // Takes place at the next frame boundary; an unknown name is a warning and no load. When
  // two loads are asked for before the boundary, the last one wins (with a warning).
  void loadScene(std::string_view name);
  std::shared_ptr<const SceneLoadProgress> loadSceneAsync(std::string_view name);
  void reloadScene();
  const std::string& sceneName() const;
  const std::string& pendingScene() const;
  // Loads a scene at once, outside the frame loop (tests and the runner's first scene).
  void loadSceneNow(std::string_view name);

  // --- services
  SettingsStore& settings();
  TouchInput& input();
  Device& device();
  Analytics& analytics();
  Scheduler& scheduler();

  // Modules run in the order they were added within each phase.
  template <class M, class... Args>
  M& addModule(Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M& ref = *m;
    adoptModule(std::move(m));
    return ref;
  }
  template <class M>
  M* module() const {
    for (const auto& m : modules())
      if (auto* p = dynamic_cast<M*>(m.get())) return p;
    return nullptr;
  }
  // The module of type M, created on first use (M must be constructible from Engine&).
  // Modules live as long as the engine, so callers may keep the reference.
  template <class M>
  M& ensureModule() {
    if (M* m = module<M>()) return *m;
    return addModule<M>(*this);
  }

  // Sends the application-quit hook to every live component.
  void quit();
  // Sends the application-pause hook to every live component, once per change (the window
  // reports every hide and focus change; only a change of state is passed on).
  void applicationPause(bool paused);
  bool applicationPaused() const;

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class detail::EngineImpl;

  // Not destroyed, and on an object active in the hierarchy unless includeInactive.
  static bool findable(const Component& c, bool includeInactive) {
    return !c.destroyed() && (includeInactive || c.gameObject().activeInHierarchy());
  }
  void adoptModule(std::unique_ptr<EngineModule> m);
  const std::vector<std::unique_ptr<EngineModule>>& modules() const;

  Time time_;  // read inline by every per-frame hook
  // Everything else the engine keeps: object store, indexes, phase lists, scenes, services.
  std::unique_ptr<detail::EngineImpl> impl_;
};

}  // namespace eng
