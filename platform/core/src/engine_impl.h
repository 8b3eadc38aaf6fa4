#pragma once
// What the engine keeps behind its public interface: the object store and its indexes, the
// per-class lists of live components, the phase lists, destruction queues, the scene registry,
// the services and the modules. Only the core module's sources see it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"

namespace eng::detail {

class EngineImpl {
 public:
  EngineImpl(Engine& engine, Engine::Options options);
  ~EngineImpl();
  void shutdown();
  EngineImpl(const EngineImpl&) = delete;
  EngineImpl& operator=(const EngineImpl&) = delete;

  // Components in one frame phase, in class order then creation order.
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

  // Reusable buffers for activation batches; nested activations take the next level, so a
  // buffer is never shared by two batches in flight and the steady state does not allocate.
  struct ActivationBuffers {
    std::vector<Component*> on, off;
    std::vector<Ref<Component>> refs;
  };
  class BufferLease {
   public:
    explicit BufferLease(EngineImpl& e);
    ~BufferLease() { --impl_.bufferDepth_; }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    ActivationBuffers& operator*() { return *buffers_; }
    ActivationBuffers* operator->() { return buffers_; }

   private:
    EngineImpl& impl_;
    ActivationBuffers* buffers_;
  };

  // --- the engine's public operations (see engine.h)
  GameObject& createObject(std::string name, GameObject* parent);
  GameObject* instantiate(const GameObject& source, Transform* parent);
  GameObject* instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent);
  void destroy(GameObject* obj, float delay);
  void destroy(Component* c, float delay);
  void destroyNow(GameObject* obj);
  void destroyNow(Component* c);
  void keepAcrossLoads(GameObject* obj);
  GameObject* find(std::string_view name) const;
  GameObject* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  const std::vector<Component*>& liveComponents(const TypeInfo& type) const;
  void allObjects(std::vector<GameObject*>& out, bool templates = false) const;
  bool hasScene(std::string_view name) const;
  void loadScene(std::string_view name);
  std::shared_ptr<const SceneLoadProgress> loadSceneAsync(std::string_view name);
  void reloadScene();
  void loadSceneNow(std::string_view name);
  bool setTimeScale(float s);
  void setFixedDeltaTime(float s);
  void step(float realDt);
  void runFor(double seconds, float dt);
  void quit();
  void applicationPause(bool paused);
  std::vector<Component*> sortedLiveComponents() const;
  bool applicationPaused_ = false;

  // --- objects and components
  GameObject& newObject(std::string name, bool isTemplate);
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

  // --- destruction, scenes, modules
  void destroyTree(GameObject& o, std::vector<GameObject*>& order);
  void killComponent(Component& c);
  void processPendingDestroys();
  void flushGraveyard();
  void performSceneLoad();
  void buildScene(const std::string& name);
  void runModules(ModulePhase phase, float dt);

  Engine& engine_;
  Time& time_;  // the engine's own clock

  std::vector<std::unique_ptr<ActivationBuffers>> bufferPool_;
  std::size_t bufferDepth_ = 0;

  Engine::Options options_;
  Random random_;
  Scheduler scheduler_;
  double fixedAccumulator_ = 0;

  using ObjectIndex = std::unordered_map<std::string, std::vector<GameObject*>, StringHash, std::equal_to<>>;
  std::vector<std::unique_ptr<GameObject>> objects_;  // live scene objects and templates
  std::size_t liveObjects_ = 0;
  uint64_t nextSeq_ = 1;
  ObjectIndex byName_;
  ObjectIndex byTag_;
  // Live scene components per class (by TypeInfo::index), each list in creation order.
  std::vector<std::vector<Component*>> instances_;

  PhaseList updateList_, fixedList_, lateList_;
  std::vector<Component*> startQueue_;
  std::vector<ObjectRef> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  // The lists being worked through, kept with their room (runStarts, processPendingDestroys).
  std::vector<Component*> startBatch_;
  std::vector<ObjectRef> destroyingObjects_;
  std::vector<Ref<Component>> destroyingComponents_;
  bool runningStarts_ = false;
  bool destroyingPending_ = false;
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

}  // namespace eng::detail
