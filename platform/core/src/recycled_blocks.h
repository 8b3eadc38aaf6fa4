#pragma once
// Recycled blocks for what the frame loop creates and drops all the time: routine frames,
// components and the anchors of their weak handles. Blocks are grouped by size in 64-byte steps
// up to 4 KiB (larger ones go to the heap directly); each thread keeps its own lists, each list
// a bounded number of idle blocks. Under AddressSanitizer blocks come from the heap, so that a
// use after free is still caught.
#include <cstddef>
#include <memory>
#include <new>

namespace eng::detail {

void* takeBlock(std::size_t size);
void giveBlock(void* block, std::size_t size) noexcept;

// An allocator over the recycled blocks, for std::allocate_shared.
template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(takeBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { giveBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const { return true; }
};

}  // namespace eng::detail

#include "platform/core/handle.h"

namespace eng::detail {

// A fresh anchor for a new object or component, its control block a recycled block.
inline AnchorPtr newAnchor() { return std::allocate_shared<Anchor>(RecyclingAllocator<Anchor>()); }

}  // namespace eng::detail
