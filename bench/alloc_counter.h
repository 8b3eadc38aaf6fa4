#pragma once
// Counts heap allocations in a benchmark program by replacing the global allocation operators.
// Include it from exactly one source file of each benchmark executable.
//
// To find what allocates: BREACHLINE_ALLOC_TRACE=n prints the call stacks of the first n
// allocations after traceFromHere() to stderr (addresses; `addr2line -fCi -e` the program).
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> gAllocations{0};
inline std::atomic<int> gTraceLeft{0};
inline long long allocations() { return gAllocations.load(std::memory_order_relaxed); }
// Called where a benchmark starts counting (after its warm-up).
inline void traceFromHere() {
  const char* n = std::getenv("BREACHLINE_ALLOC_TRACE");
  if (!n) return;
  void* frame[1];
  backtrace(frame, 1);  // loads the unwinder now, not inside an allocation
  gTraceLeft.store(std::atoi(n), std::memory_order_relaxed);
}
inline void traceStop() { gTraceLeft.store(0, std::memory_order_relaxed); }
inline void traceAllocation() {
  thread_local bool inTrace = false;
  if (inTrace || gTraceLeft.load(std::memory_order_relaxed) <= 0) return;
  gTraceLeft.fetch_sub(1, std::memory_order_relaxed);
  inTrace = true;
  void* frames[40];
  const int n = backtrace(frames, 40);
  backtrace_symbols_fd(frames, n, STDERR_FILENO);
  static const char kEnd[] = "--\n";
  [[maybe_unused]] const ssize_t w = write(STDERR_FILENO, kEnd, sizeof kEnd - 1);
  inTrace = false;
}
}  // namespace bench

// The counting allocator pairs malloc with free on purpose; GCC cannot see that through the
// replaced global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  bench::traceAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
