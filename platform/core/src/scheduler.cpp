/*
 * Resumes suspended routines and fires delayed calls and destroys once they are due. The awaiters
 * keep RoutineState::current on the innermost coroutine and link nested ones through parent, so
 * resume() continues the right frame and finish() ends the chain from its root. Waits go into time
 * heaps or slot lists, drained in passes by the run methods. Stopping or cancelling leaves queued
 * entries behind; tokens, sequence numbers and wait kinds expose stale ones later. Component
 * counters must stay in step, because the stop and cancel methods return early on zero.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"

namespace eng {

// --- coroutine plumbing -------------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  // A nested routine hands control back to the routine that awaited it.
  if (auto parent = h.promise().parent) {
    // While the parent runs, endRoutinesRunningOn() may walk the chain from current, so it must no
    // longer point at the finished nested frame.
    if (RoutineState* s = h.promise().root) s->current = parent;
    return parent;
  }
  // A started routine has no parent: control returns to Scheduler::resume(), which sees
  // root.done() and finishes it.
  return std::noop_coroutine();
}

// The exception ends here and the coroutine goes on to its final suspend, so a nested routine that
// throws still hands control to the one awaiting it, and the scheduler's pass continues.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    log::error("routine ended by an exception");
  }
}

Routine::promise_type::~promise_type() {
  // Runs when the frame is destroyed, so the component behind self must still exist at that point.
  if (countedOnSelf) --self->foreignRoutineCount_;
}

// Counts a coroutine that belongs to one component but runs in a routine owned by another. The
// flag keeps it to one increment per frame, matched by the one decrement in the destructor.
void Routine::promise_type::countOnSelf(const RoutineState& s) {
  if (self && self != s.owner && !countedOnSelf) {
    ++self->foreignRoutineCount_;
    countedOnSelf = true;
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
  promise_type& p = h_.promise();
  if (p.self && p.self->destroyed()) return caller;  // a member of a destroyed component never runs
  // Nested frames share the RoutineState of the started routine, so a wait at any depth suspends
  // that routine as a whole.
  p.root = caller.promise().root;
  p.parent = caller;
  if (RoutineState* s = caller.promise().root) {
    s->current = h_;
    p.countOnSelf(*s);
  }
  return h_;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineState* s = h.promise().root;
  if (!s) return;  // a routine resumed by hand outside the engine: nothing to schedule
  // The next resume() must continue this innermost frame, not the root.
  s->current = h;
  s->engine->scheduler().setWait(*s, *this);
}

// --- delayed calls ------------------------------------------------------------------------

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (RoutineState* s : routines_) {
    if (s->alive && s->root) s->root.destroy();
    delete s;
  }
  routines_.clear();
  freeRoutines_.clear();
  gameHeap_.clear();
  realHeap_.clear();
  frameWaiters_.clear();
  physicsWaiters_.clear();
  conditionWaiters_.clear();
  running_ = 0;
  invokes_.clear();
  freeInvokes_.clear();
  invokeHeap_.clear();
}

// Reuses a freed slot or appends one. Appending may move the elements, so callers take their
// Invoke reference after this call.
uint32_t Scheduler::allocInvoke() {
  if (!freeInvokes_.empty()) {
    uint32_t s = freeInvokes_.back();
    freeInvokes_.pop_back();
    return s;
  }
  invokes_.emplace_back();
  return static_cast<uint32_t>(invokes_.size() - 1);
}

void Scheduler::pushInvoke(uint32_t slot) {
  Invoke& iv = invokes_[slot];
  invokeHeap_.push_back({iv.due, iv.seq, slot, 0});
  std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), later);
}

// A period of 0 or less gives a single call. With time 10, delay 1 and period 0.5, the due times
// are 11, 11.5, 12 and so on.
void Scheduler::invoke(Component& c, const OpEntry& op, double delay, double period) {
  uint32_t slot = allocInvoke();
  Invoke& iv = invokes_[slot];
  iv = Invoke{};
  iv.owner = &c;
  iv.op = &op;
  iv.due = engine_.time().time + delay;
  iv.period = period;
  iv.seq = ++invokeSeq_;
  iv.live = true;
  ++c.invokeCount_;
  pushInvoke(slot);
}

// A delayed destroy sets no owner and leaves invokeCount_ alone, so cancelInvokes() does not touch
// it.
void Scheduler::destroyLater(const ObjectRef& obj, double delay) {
  uint32_t slot = allocInvoke();
  Invoke& iv = invokes_[slot];
  iv = Invoke{};
  iv.isDestroy = true;
  iv.destroyObject = obj;
  iv.due = engine_.time().time + delay;
  iv.seq = ++invokeSeq_;
  iv.live = true;
  pushInvoke(slot);
}

void Scheduler::destroyLater(Component& c, double delay) {
  uint32_t slot = allocInvoke();
  Invoke& iv = invokes_[slot];
  iv = Invoke{};
  iv.isDestroy = true;
  iv.destroyComponent = Ref<Component>(&c);
  iv.due = engine_.time().time + delay;
  iv.seq = ++invokeSeq_;
  iv.live = true;
  pushInvoke(slot);
}

// An empty name cancels all delayed calls of the component.
void Scheduler::cancelInvokes(Component& c, std::string_view name) {
  if (c.invokeCount_ == 0) return;
  for (uint32_t i = 0; i < invokes_.size(); ++i) {
    Invoke& iv = invokes_[i];
    if (!iv.live || iv.owner != &c || (!name.empty() && iv.op->name != name)) continue;
    iv.live = false;
    --c.invokeCount_;
    freeInvokes_.push_back(i);  // its heap entry is recognised as stale by the sequence number
  }
}

bool Scheduler::isInvoking(const Component& c, std::string_view name) const {
  if (c.invokeCount_ == 0) return false;
  if (name.empty()) return true;
  for (const Invoke& iv : invokes_)
    if (iv.live && iv.owner == &c && iv.op->name == name) return true;
  return false;
}

// Counts delayed destroys as well as calls, since both occupy live slots.
std::size_t Scheduler::pendingInvokeCount() const {
  std::size_t n = 0;
  for (const Invoke& iv : invokes_) n += iv.live;
  return n;
}

void Scheduler::runDueInvokes() {
  const double now = engine_.time().time;
  const uint64_t limit = invokeSeq_;  // calls scheduled while this pass runs wait for the next one
  heapScratch_.clear();
  while (!invokeHeap_.empty() && invokeHeap_.front().due <= now) {
    std::pop_heap(invokeHeap_.begin(), invokeHeap_.end(), later);
    HeapEntry e = invokeHeap_.back();
    invokeHeap_.pop_back();
    Invoke& iv = invokes_[e.slot];
    // A cancelled call leaves its heap entry behind, and its slot may since hold another call; the
    // differing sequence number drops the old entry.
    if (!iv.live || iv.seq != e.seq) continue;
    if (e.seq > limit) {
      // Set aside until the loop ends; pushed back now, it would be popped again at once and the
      // loop would not end.
      heapScratch_.push_back(e);
      continue;
    }
    if (iv.isDestroy) {
      iv.live = false;
      freeInvokes_.push_back(e.slot);
      // The target is held by handle and looked up now; if it is already gone, nothing happens.
      if (GameObject* o = iv.destroyObject.get()) engine_.destroy(o);
      if (Component* c = iv.destroyComponent.get()) engine_.destroy(c);
      iv.destroyObject.reset();
      iv.destroyComponent.reset();
      continue;
    }
    // Copied out because the call below may schedule others, which can reuse this slot or move the
    // array.
    Component* owner = iv.owner;
    const OpEntry* op = iv.op;
    if (iv.period > 0) {
      // Reschedule first so the call itself may cancel its own repetition.
      iv.due += iv.period;
      // The new number lies above limit, so a late repeating call runs once per pass. Due at 11
      // with period 0.5 and now 12.2, it runs once here; its 11.5 repeat waits for the next pass.
      iv.seq = ++invokeSeq_;
      pushInvoke(e.slot);
    } else {
      iv.live = false;
      --owner->invokeCount_;
      freeInvokes_.push_back(e.slot);
    }
    if (!owner->destroyed()) op->call(*owner, Value());
  }
  for (const HeapEntry& e : heapScratch_) {
    invokeHeap_.push_back(e);
    std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), later);
  }
}

// --- routines -----------------------------------------------------------------------------

RoutineHandle Scheduler::start(Component& owner, Routine r, const OpEntry* op) {
  if (!r.valid()) return {};
  if (owner.destroyed() || !owner.gameObject().activeInHierarchy()) {
    log::warning("a routine cannot start on " + owner.gameObject().name() + " while it is inactive");
    return {};
  }
  // From here the frame belongs to the scheduler, so the early return below has to destroy it by
  // hand.
  Routine::Handle root = r.release();
  if (Component* self = root.promise().self; self && self->destroyed()) {
    log::warning("a routine of a destroyed " + self->typeName() + " cannot start on " + owner.gameObject().name());
    root.destroy();
    return {};
  }
  uint32_t slot;
  if (!freeRoutines_.empty()) {
    slot = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    slot = static_cast<uint32_t>(routines_.size());
    // States are allocated one by one so that their addresses hold when routines_ grows: promises
    // keep pointers to them, and a running routine may start another.
    routines_.push_back(new RoutineState());
    routines_.back()->slot = slot;
  }
  RoutineState& s = *routines_[slot];
  s.engine = &engine_;
  s.owner = &owner;
  s.op = op;
  s.root = root;
  s.root.promise().root = &s;
  s.root.promise().countOnSelf(s);
  s.current = s.root;
  s.seq = ++routineSeq_;
  s.alive = true;
  s.running = false;
  s.stopRequested = false;
  s.wait = detail::WaitKind::None;
  ++owner.routineCount_;
  ++running_;
  // Taken before the first resume, which runs the routine up to its first wait. If it ends there,
  // finish() raises the generation and the returned handle already reads as not running.
  RoutineHandle h{slot, s.generation};
  resume(s);
  return h;
}

void Scheduler::resume(RoutineState& s) {
  s.running = true;
  s.wait = detail::WaitKind::None;
  s.current.resume();
  s.running = false;
  // A routine that suspended without registering a wait has nothing to wake it, so it is ended
  // too.
  if (s.root.done() || s.stopRequested || s.wait == detail::WaitKind::None) finish(s);
}

void Scheduler::finish(RoutineState& s) {
  // alive is cleared before the frame is destroyed, so a local's destructor that stops this same
  // routine comes back here and returns.
  if (!s.alive) return;
  s.alive = false;
  ++s.generation;
  ++s.waitToken;  // invalidates any queued wake-up
  if (s.root) s.root.destroy();  // also destroys nested routines it was awaiting
  s.root = nullptr;
  s.current = nullptr;
  --s.owner->routineCount_;
  --running_;
  s.owner = nullptr;
  // Released last, so a routine started by a destructor during the teardown cannot take this slot
  // while it is still being cleared.
  freeRoutines_.push_back(s.slot);
}

void Scheduler::setWait(RoutineState& s, const detail::WaitAwaiter& w) {
  static uint32_t tokens = 0;
  s.wait = w.kind;
  // A fresh token for each wait makes heap entries from earlier waits of this slot stale.
  s.waitToken = ++tokens;
  s.waitFrame = engine_.time().frameCount;
  // Negative, infinite and NaN waits become 0. The routine still suspends: waiting 0 seconds in
  // frame 50 is due at once, but collectTimed() holds it back until frame 51.
  const double secs = std::isfinite(w.seconds) && w.seconds > 0 ? w.seconds : 0.0;
  HeapEntry e{0, s.seq, s.slot, s.waitToken};
  switch (w.kind) {
    case detail::WaitKind::GameSeconds:
      e.due = engine_.time().time + secs;
      gameHeap_.push_back(e);
      std::push_heap(gameHeap_.begin(), gameHeap_.end(), later);
      break;
    case detail::WaitKind::RealSeconds:
      e.due = engine_.time().unscaledTime + secs;
      realHeap_.push_back(e);
      std::push_heap(realHeap_.begin(), realHeap_.end(), later);
      break;
    case detail::WaitKind::Frame: frameWaiters_.push_back(s.slot); break;
    case detail::WaitKind::PhysicsStep: physicsWaiters_.push_back(s.slot); break;
    case detail::WaitKind::Condition:
      s.predicate = w.predicate;
      s.predicateContext = w.context;
      conditionWaiters_.push_back(s.slot);
      break;
    case detail::WaitKind::None: break;
  }
  // Remember the token per list entry through the state: a list entry is live only while the
  // routine is still alive and waiting with the same kind it was queued for.
}

// Appends to scratch_ without clearing it, so that both heaps can feed one batch; the caller
// clears it first.
void Scheduler::collectTimed(std::vector<HeapEntry>& heap, double now, uint64_t frame) {
  heapScratch_.clear();
  while (!heap.empty() && heap.front().due <= now) {
    std::pop_heap(heap.begin(), heap.end(), later);
    HeapEntry e = heap.back();
    heap.pop_back();
    RoutineState& s = *routines_[e.slot];
    if (!s.alive || s.waitToken != e.token) continue;
    if (s.waitFrame == frame) {
      heapScratch_.push_back(e);  // a wait that began this frame resumes no earlier than the next
      continue;
    }
    scratch_.push_back(e.slot);
  }
  for (const HeapEntry& e : heapScratch_) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), later);
  }
}

void Scheduler::runDueRoutines() {
  const uint64_t frame = engine_.time().frameCount;
  scratch_.clear();
  collectTimed(gameHeap_, engine_.time().time, frame);
  collectTimed(realHeap_, engine_.time().unscaledTime, frame);

  scratch2_.clear();
  // Swapping leaves the member list empty to take the entries that must keep waiting.
  std::swap(scratch2_, frameWaiters_);
  for (uint32_t slot : scratch2_) {
    RoutineState& s = *routines_[slot];
    if (!s.alive || s.wait != detail::WaitKind::Frame) continue;
    if (s.waitFrame < frame) scratch_.push_back(slot);
    else frameWaiters_.push_back(slot);
  }
  scratch2_.clear();
  std::swap(scratch2_, conditionWaiters_);
  for (uint32_t slot : scratch2_) {
    RoutineState& s = *routines_[slot];
    if (!s.alive || s.wait != detail::WaitKind::Condition) continue;
    // Conditions are tested before this batch resumes, so one made true by a routine in it is
    // noticed in the next pass. Unlike timed and frame waits, a condition may be met in the frame
    // where its wait began.
    if (s.predicate(s.predicateContext)) scratch_.push_back(slot);
    else conditionWaiters_.push_back(slot);
  }
  if (scratch_.empty()) return;

  // Routines due together resume in the order they were started; each is woken with the token
  // it had when collected, so a routine stopped by an earlier one in the batch stays stopped.
  std::sort(scratch_.begin(), scratch_.end(),
            [this](uint32_t a, uint32_t b) { return routines_[a]->seq < routines_[b]->seq; });
  heapScratch_.clear();
  // A slot can be listed twice when a stopped routine's entry outlives it and the slot is reused.
  // Both entries carry the same token, and the first resume changes it, so the second is skipped.
  for (uint32_t slot : scratch_) heapScratch_.push_back({0, routines_[slot]->seq, slot, routines_[slot]->waitToken});
  for (const HeapEntry& e : heapScratch_) {
    RoutineState& s = *routines_[e.slot];
    if (s.alive && s.waitToken == e.token && !s.running) resume(s);
  }
}

void Scheduler::runPhysicsStepRoutines() {
  if (physicsWaiters_.empty()) return;
  scratch2_.clear();
  // A routine that waits for another step while this batch runs lands in the emptied list, so it
  // advances once per call.
  std::swap(scratch2_, physicsWaiters_);
  std::vector<HeapEntry>& batch = heapScratch_;
  batch.clear();
  for (uint32_t slot : scratch2_) {
    RoutineState& s = *routines_[slot];
    if (s.alive && s.wait == detail::WaitKind::PhysicsStep) batch.push_back({0, s.seq, slot, s.waitToken});
  }
  std::sort(batch.begin(), batch.end(), [](const HeapEntry& a, const HeapEntry& b) { return a.seq < b.seq; });
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const HeapEntry e = batch[i];
    RoutineState& s = *routines_[e.slot];
    if (s.alive && s.waitToken == e.token && !s.running) resume(s);
  }
}

void Scheduler::stop(RoutineHandle h) {
  if (!h || h.slot >= routines_.size()) return;
  RoutineState& s = *routines_[h.slot];
  // Slots are reused, so the generation decides: after slot 3 ends at generation 7, a handle {3,
  // 7} no longer matches whatever runs there next.
  if (!s.alive || s.generation != h.generation) return;
  if (s.running) s.stopRequested = true;  // it ends when it reaches its next wait
  else finish(s);
}

bool Scheduler::isRunning(RoutineHandle h) const {
  if (!h || h.slot >= routines_.size()) return false;
  const RoutineState& s = *routines_[h.slot];
  return s.alive && s.generation == h.generation;
}

// Routines started without an op have no name to match and are passed over.
void Scheduler::stopByName(Component& owner, std::string_view name) {
  if (owner.routineCount_ == 0) return;
  for (RoutineState* s : routines_) {
    if (!s->alive || s->owner != &owner || !s->op || s->op->name != name) continue;
    if (s->running) s->stopRequested = true;
    else finish(*s);
  }
}

// Ends the whole started routine if any frame in its chain belongs to c, for example when another
// component's routine awaits one of c's. Routines made up of c's own frames and owned by c are not
// in this count; stopAll() handles those.
void Scheduler::endRoutinesRunningOn(Component& c) {
  if (c.foreignRoutineCount_ == 0) return;
  for (RoutineState* s : routines_) {
    if (!s->alive) continue;
    bool runsOnC = false;
    // From the innermost frame out to the started one.
    for (std::coroutine_handle<> f = s->current; f && !runsOnC; ) {
      // The cast back from an untyped handle is valid because current and parent are set from
      // Routine handles alone.
      Routine::promise_type& p = Routine::Handle::from_address(f.address()).promise();
      runsOnC = p.self == &c;
      f = p.parent;
    }
    if (!runsOnC) continue;
    if (s->running) s->stopRequested = true;
    else finish(*s);
  }
}

void Scheduler::stopAll(Component& owner) {
  if (owner.routineCount_ == 0) return;
  for (RoutineState* s : routines_) {
    if (!s->alive || s->owner != &owner) continue;
    // A running frame cannot be destroyed under its own feet, so it is flagged and resume()
    // finishes it once it suspends.
    if (s->running) s->stopRequested = true;
    else finish(*s);
  }
}

}  // namespace eng
