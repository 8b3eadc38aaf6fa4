// Recycled coroutine frames for stepped routines. Frames are grouped by size in 64-byte steps up
// to 4 KiB; larger ones go to the heap directly. Routines run on the thread that owns their
// engine, so each thread keeps its own lists, and a list holds a bounded number of idle frames.
#include <array>
#include <cstddef>
#include <new>

#include "platform/core/routine.h"

namespace eng {

namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB
constexpr int kMaxIdlePerClass = 512;

struct FreeFrame {
  FreeFrame* next;
};

// Cleared when the thread's lists are gone: a frame freed later (a routine kept by a static
// object) goes straight back to the heap.
thread_local bool tListsAlive = false;

struct FrameLists {
  std::array<FreeFrame*, kClasses> head{};
  std::array<int, kClasses> idle{};
  FrameLists() { tListsAlive = true; }
  ~FrameLists() {
    tListsAlive = false;
    for (FreeFrame*& h : head)
      while (h) {
        FreeFrame* next = h->next;
        ::operator delete(static_cast<void*>(h));
        h = next;
      }
  }
};

FrameLists& lists() {
  thread_local FrameLists l;
  return l;
}

std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  FrameLists& l = lists();
  if (FreeFrame* f = l.head[c]) {
    l.head[c] = f->next;
    --l.idle[c];
    return f;
  }
  return ::operator new((c + 1) * kStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = classOf(size);
  if (c >= kClasses || !tListsAlive) {
    ::operator delete(frame);
    return;
  }
  FrameLists& l = lists();
  if (l.idle[c] >= kMaxIdlePerClass) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = l.head[c];
  l.head[c] = f;
  ++l.idle[c];
}

}  // namespace eng
