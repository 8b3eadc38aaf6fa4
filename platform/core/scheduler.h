#pragma once
// Delayed calls by name and stepped routines: the timing side of the engine.
#include <coroutine>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace eng {

class Component;
class Engine;
struct OpEntry;

// A started routine. Slots are pooled; a generation tells stale handles apart.
struct RoutineState {
  Engine* engine = nullptr;
  Component* owner = nullptr;
  const OpEntry* op = nullptr;  // set when started by name, for stop-by-name
  Routine::Handle root;
  std::coroutine_handle<> current;  // innermost running frame (root or a nested routine)
  uint64_t seq = 0;                 // start order: routines due together resume in this order
  uint32_t generation = 0;
  uint32_t slot = 0;
  uint32_t waitToken = 0;
  uint64_t waitFrame = 0;  // frame in which the current wait began
  detail::WaitKind wait = detail::WaitKind::None;
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
  bool alive = false;
  bool running = false;
  bool stopRequested = false;
};

class Scheduler {
 public:
  explicit Scheduler(Engine& engine) : engine_(engine) {}
  ~Scheduler();

  // --- delayed calls
  void invoke(Component& c, const OpEntry& op, double delay, double period);
  void cancelInvokes(Component& c, std::string_view name);  // empty name: all
  bool isInvoking(const Component& c, std::string_view name) const;
  void runDueInvokes();

  // Delayed destroys, in game time.
  void destroyLater(const ObjectRef& obj, double delay);
  void destroyLater(Component& c, double delay);

  // --- routines
  RoutineHandle start(Component& owner, Routine r, const OpEntry* op);
  void stop(RoutineHandle h);
  void stopByName(Component& owner, std::string_view name);
  void stopAll(Component& owner);
  // Ends the routines of other components that are running one of c's members (c is going).
  void endRoutinesRunningOn(Component& c);
  bool isRunning(RoutineHandle h) const;
  // Resumes routines waiting for time, a frame or a condition (after the per-frame hooks).
  void runDueRoutines();
  // Resumes routines waiting for the physics step that has just run.
  void runPhysicsStepRoutines();
  // The wait a routine has just reached.
  void setWait(RoutineState& s, const detail::WaitAwaiter& w);
  // Drops everything (scene teardown is done per component; this is for engine shutdown).
  void clear();
  std::size_t runningRoutineCount() const { return running_; }
  std::size_t pendingInvokeCount() const;

 private:
  struct Invoke {
    Component* owner = nullptr;
    const OpEntry* op = nullptr;
    double due = 0;
    double period = 0;  // 0: once
    uint64_t seq = 0;
    bool live = false;
    ObjectRef destroyObject;   // for delayed destroys
    Ref<Component> destroyComponent;
    bool isDestroy = false;
  };
  struct HeapEntry {
    double due;
    uint64_t seq;
    uint32_t slot;
    uint32_t token;
  };
  static bool later(const HeapEntry& a, const HeapEntry& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
  uint32_t allocInvoke();
  void pushInvoke(uint32_t slot);
  void resume(RoutineState& s);
  void finish(RoutineState& s);
  void collectTimed(std::vector<HeapEntry>& heap, double now, uint64_t frame);

  Engine& engine_;
  std::vector<Invoke> invokes_;
  std::vector<uint32_t> freeInvokes_;
  std::vector<HeapEntry> invokeHeap_;  // token unused
  uint64_t invokeSeq_ = 0;

  std::vector<RoutineState*> routines_;  // slot -> state (stable addresses)
  std::vector<uint32_t> freeRoutines_;
  std::vector<HeapEntry> gameHeap_, realHeap_;
  std::vector<uint32_t> frameWaiters_, physicsWaiters_, conditionWaiters_;
  std::vector<uint32_t> scratch_, scratch2_;
  std::vector<HeapEntry> heapScratch_;
  uint64_t routineSeq_ = 0;
  std::size_t running_ = 0;
};

}  // namespace eng
