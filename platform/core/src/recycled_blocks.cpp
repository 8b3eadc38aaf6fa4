/*
 * Backs new and delete of components and routine frames with free lists, one per size class and
 * thread, falling back to the heap. takeBlock pops an idle block and giveBlock pushes it back,
 * linking idle blocks through their own first bytes. Both work out the class from the size, so a
 * block must be given back with the size it was taken with.
 */
#include "platform/core/src/recycled_blocks.h"

#include <array>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace eng {

namespace detail {

namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;  // blocks up to 4 KiB
constexpr int kMaxIdlePerClass = 512;

struct FreeBlock {
  FreeBlock* next;
};

// Cleared when the thread's lists are gone: a block freed later (by a static object) goes
// straight back to the heap.
thread_local bool tListsAlive = false;

struct BlockLists {
  std::array<FreeBlock*, kClasses> head{};
  std::array<int, kClasses> idle{};
  BlockLists() { tListsAlive = true; }
  ~BlockLists() {
    tListsAlive = false;
    for (FreeBlock*& h : head)
      while (h) {
        FreeBlock* next = h->next;
        ::operator delete(static_cast<void*>(h));
        h = next;
      }
  }
};

BlockLists& lists() {
  thread_local BlockLists l;
  return l;
}

// Sizes 1 to 64 give class 0, 65 gives 1, 4096 gives 63 and 4097 gives 64, which is past the
// lists. Zero is handled apart because size - 1 would wrap.
std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

}  // namespace

void* takeBlock(std::size_t size) {
  if (!kRecycledBlocks) return ::operator new(size);
  const std::size_t c = classOf(size);
  if (c >= kClasses) return ::operator new(size);
  BlockLists& l = lists();
  if (FreeBlock* f = l.head[c]) {
    l.head[c] = f->next;
    --l.idle[c];
    return f;
  }
  // Rounded up to the whole class, so that any later request of the class fits: 65 bytes get 128.
  return ::operator new((c + 1) * kStep);
}

void giveBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t c = classOf(size);
  if (!kRecycledBlocks || c >= kClasses || !tListsAlive) {
    ::operator delete(block);
    return;
  }
  BlockLists& l = lists();
  if (l.idle[c] >= kMaxIdlePerClass) {
    ::operator delete(block);
    return;
  }
  auto* f = static_cast<FreeBlock*>(block);
  f->next = l.head[c];
  l.head[c] = f;
  ++l.idle[c];
}

}  // namespace detail

void* Routine::promise_type::operator new(std::size_t size) { return detail::takeBlock(size); }
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { detail::giveBlock(frame, size); }

void* Component::operator new(std::size_t size) { return detail::takeBlock(size); }
void Component::operator delete(void* block, std::size_t size) noexcept { detail::giveBlock(block, size); }

}  // namespace eng
