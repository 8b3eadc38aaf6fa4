#pragma once
// Stepped routines: C++20 coroutines that wait between steps.
//
//   eng::Routine Blink() {
//     for (;;) { light->setEnabled(!light->enabled()); co_await eng::wait(0.5f); }
//   }
//   startRoutine(Blink());
//
// Starting a routine runs it synchronously up to its first wait. A routine belongs to the
// component it was started on and stops with it (destroy, deactivation, stop by name or all,
// scene unload); disabling the component does not stop it. A routine that is a member of
// another component (`startRoutine(other->Steps())`, or awaiting one) also ends when that
// component is destroyed: its steps would otherwise run on freed memory.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

namespace eng {

class Component;
class Engine;
struct RoutineState;

// Routine frames, components and handle anchors come from recycled blocks, except under
// AddressSanitizer, where the heap keeps catching uses after free.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRecycledBlocks = false;
#else
inline constexpr bool kRecycledBlocks = true;
#endif

class Routine {
 public:
  struct promise_type {
    RoutineState* root = nullptr;             // the started routine this frame runs under
    std::coroutine_handle<> parent = nullptr;  // the routine awaiting this one, if nested
    // The component whose member function this frame runs; none for free functions and lambdas.
    Component* self = nullptr;
    bool countedOnSelf = false;  // self counts this frame among the routines running on it

    promise_type() = default;
    // The compiler hands a member coroutine's object to the promise first (GCC deduces Self as
    // a reference, hence remove_cvref).
    template <class Self, class... Args>
      requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
    explicit promise_type(Self& s, Args&...) : self(const_cast<std::remove_cvref_t<Self>*>(&s)) {}
    promise_type(const promise_type&) = delete;
    promise_type& operator=(const promise_type&) = delete;
    ~promise_type();
    // Counts this frame on `self` when it runs in a routine that belongs to another component.
    void countOnSelf(const RoutineState& s);

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Routine frames are recycled blocks: soldiers start routines every few frames, and a frame
    // from the heap each time would allocate in the steady state.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { reset(); h_ = std::exchange(o.h_, nullptr); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() { return std::exchange(h_, nullptr); }

  // Awaiting a routine runs it as a nested step; the caller resumes when it has finished.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle caller) noexcept;
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = nullptr;
  }
  Handle h_;
};

// Identifies a started routine; stale once it has finished or been stopped.
struct RoutineHandle {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool operator==(const RoutineHandle&) const = default;
  explicit operator bool() const { return slot != UINT32_MAX; }
};

namespace detail {
enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Frame, PhysicsStep, Condition };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool (*predicate)(void*) = nullptr;
  void* context = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

template <class F>
struct ConditionAwaiter {
  F fn;
  bool await_ready() { return fn(); }
  void await_suspend(Routine::Handle h) noexcept {
    WaitAwaiter w{WaitKind::Condition, 0, [](void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }, &fn};
    w.await_suspend(h);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time (stands still at time scale 0).
inline detail::WaitAwaiter wait(double seconds) { return {detail::WaitKind::GameSeconds, seconds}; }
// Waits this many seconds of real time (unaffected by the time scale).
inline detail::WaitAwaiter waitRealtime(double seconds) { return {detail::WaitKind::RealSeconds, seconds}; }
// Resumes on the next frame, after the per-frame hooks.
inline detail::WaitAwaiter nextFrame() { return {detail::WaitKind::Frame}; }
// Resumes after the next physics step (its simulation and contact hooks).
inline detail::WaitAwaiter nextPhysicsStep() { return {detail::WaitKind::PhysicsStep}; }
// Resumes on the first routine pass where `fn()` holds; does not wait if it already holds.
template <class F>
detail::ConditionAwaiter<F> waitUntil(F fn) {
  return {std::move(fn)};
}

}  // namespace eng
