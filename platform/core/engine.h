#pragma once
// The engine: owns the scene objects, runs the frame loop, the scene registry, time, random
// numbers, delayed calls and routines, and gives access to the services.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

  // The engine most recently constructed and still alive; for the few process-wide helpers.
  static Engine* current();

  // --- frame loop
  // Runs one frame of `realDt` seconds of real time (negative or NaN count as 0).
  void step(float realDt);
  // Runs frames of `dt` until at least `seconds` of game time have passed.
  void runFor(double seconds, float dt = 1.0f / 60.0f);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  float deltaTime() const { return time_.inFixedStep ? time_.fixedDeltaTime : time_.deltaTime; }
  float timeScale() const { return time_.timeScale; }
  // Negative or NaN is refused with a warning.
  void setTimeScale(float s);
  void setFixedDeltaTime(float s);
  Random& random() { return random_; }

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
    for (Component* c : TypeInfo::of<T>().instances)
      if (findable(*c, includeInactive)) return static_cast<T*>(c);
    return nullptr;
  }
  template <class T>
  void findComponents(std::vector<T*>& out, bool includeInactive = false) const {
    for (Component* c : TypeInfo::of<T>().instances)
      if (findable(*c, includeInactive)) out.push_back(static_cast<T*>(c));
  }
  // Every live scene object (not templates), in creation order.
  void allObjects(std::vector<GameObject*>& out) const;
  std::size_t objectCount() const { return liveObjects_; }

  // --- scenes
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const;
  std::vector<std::string> sceneNames() const;
  // Takes place at the next frame boundary; an unknown name is a warning and no load. When
  // two loads are asked for before the boundary, the last one wins (with a warning).
  void loadScene(std::string_view name);
  std::shared_ptr<const SceneLoadProgress> loadSceneAsync(std::string_view name);
  void reloadScene();
  const std::string& sceneName() const { return sceneName_; }
  const std::string& pendingScene() const { return pendingScene_; }
  // Loads a scene at once, outside the frame loop (tests and the runner's first scene).
  void loadSceneNow(std::string_view name);

  // --- services
  SettingsStore& settings() { return *settings_; }
  TouchInput& input() { return *input_; }
  Device& device() { return *device_; }
  Analytics& analytics() { return *analytics_; }
  Scheduler& scheduler() { return scheduler_; }

  // Modules run in the order they were added within each phase.
  template <class M, class... Args>
  M& addModule(Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M& ref = *m;
    modules_.push_back(std::move(m));
    return ref;
  }
  template <class M>
  M* module() const {
    for (const auto& m : modules_)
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

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class Scheduler;

  struct Slot {
    int order;
    uint64_t seq;
    Component* c;
  };
  struct PhaseList {
    std::vector<Slot> slots;
    std::vector<Slot> pending;  // joined while the list was being walked
    bool walking = false;
    bool hasDead = false;
    void add(Component* c);
    void mergePending();
    void compact();
  };

  GameObject& newObject(std::string name, bool isTemplate);
  // A live scene component of this engine, on an active object unless includeInactive.
  bool findable(const Component& c, bool includeInactive) const {
    const GameObject& o = c.gameObject();
    return !c.destroyed() && o.engine_ == this && !o.isTemplate() && (includeInactive || o.activeInHierarchy());
  }
  // Copies a tree with every node still inactive in the hierarchy; the caller activates it.
  GameObject* copyTree(const GameObject& source, Transform* parent);
  void registerComponent(Component& c);
  void unregisterComponent(Component& c);
  void onComponentAttached(Component& c);
  void indexObject(GameObject& o);
  void unindexObject(GameObject& o);
  void reindexName(GameObject& o, const std::string& oldName);
  void reindexTag(GameObject& o, const std::string& oldTag);

  // Activation: runs creation hooks (in class order) for every component that becomes active,
  // then enable hooks.
  void refreshActive(GameObject& o, bool parentActive);
  void collectActivation(GameObject& o, bool parentActive, std::vector<Component*>& becameActive,
                         std::vector<Component*>& becameInactive);
  void runActivation(std::vector<Component*>& comps);
  void runDeactivation(std::vector<Component*>& comps);
  void fillRefs(std::vector<Ref<Component>>& refs, const std::vector<Component*>& comps);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void queueStart(Component& c);
  void runStarts();
  void walk(PhaseList& list, void (Component::*hook)());
  void destroyTree(GameObject& o, std::vector<GameObject*>& order);
  void killComponent(Component& c);
  void processPendingDestroys();
  void flushGraveyard();
  void performSceneLoad();
  void buildScene(const std::string& name);
  void runModules(ModulePhase phase, float dt);

  // Reusable buffers for activation batches; nested activations take the next level, so a
  // buffer is never shared by two batches in flight and the steady state does not allocate.
  struct ActivationBuffers {
    std::vector<Component*> on, off;
    std::vector<Ref<Component>> refs;
  };
  class BufferLease {
   public:
    explicit BufferLease(Engine& e);
    ~BufferLease() { --engine_.bufferDepth_; }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    ActivationBuffers& operator*() { return *buffers_; }
    ActivationBuffers* operator->() { return buffers_; }

   private:
    Engine& engine_;
    ActivationBuffers* buffers_;
  };
  std::vector<std::unique_ptr<ActivationBuffers>> bufferPool_;
  std::size_t bufferDepth_ = 0;

  Options options_;
  Time time_;
  Random random_;
  Scheduler scheduler_;
  double fixedAccumulator_ = 0;

  std::vector<std::unique_ptr<GameObject>> objects_;  // live scene objects and templates
  std::size_t liveObjects_ = 0;
  uint64_t nextSeq_ = 1;
  std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> byName_;
  std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>> byTag_;

  PhaseList updateList_, fixedList_, lateList_;
  std::vector<Component*> startQueue_;
  std::vector<ObjectRef> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  std::map<std::string, SceneBuilder, std::less<>> sceneRegistry_;
  std::string sceneName_;
  std::string pendingScene_;
  std::shared_ptr<SceneLoadProgress> pendingProgress_;
  bool building_ = false;
  std::vector<Component*> builtComponents_;

  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<TouchInput> input_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Analytics> analytics_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
};

}  // namespace eng
