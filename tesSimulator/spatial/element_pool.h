#pragma once
// Storage for the objects a grid has by the million: a cube brings three
// interfaces, three layer elements, four chemistries, a grid vertex and three
// grid edges. Each kind and size is carved from a pool of large blocks
// instead of one heap block per object, so building a large grid costs little
// allocator work and no per-object heap header. Owners still delete their
// objects as before; a freed object goes back to its pool for the next grid,
// and the pools keep their blocks until the program ends.
// Under AddressSanitizer the plain heap is used, so it still sees the
// lifetime of every object.
// The pools take no lock: structures are built and changed on one thread
// only (the simulation runs its steps in sequence), and a lock per object
// was a tenth of the work of building a grid.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include <boost/container/options.hpp>
#include <boost/container/vector.hpp>

namespace Tessura {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledElements = false;
#else
constexpr bool kPooledElements = true;
#endif

// Chunks of one size from blocks that grow from 64 chunks to one huge page.
// Freed chunks are handed out again first (last freed, first reused).
class FixedSizePool {
 public:
  explicit FixedSizePool(std::size_t chunkBytes);
  ~FixedSizePool();
  FixedSizePool(const FixedSizePool&) = delete;
  FixedSizePool& operator=(const FixedSizePool&) = delete;

  void* allocate();
  void release(void* chunk) noexcept;
  // The next `count` allocations take no new block: when fewer chunks are
  // at hand, one block holding the rest is made at once and its pages are
  // faulted in by several threads. Later allocations grow the pool as usual.
  void reserve(std::size_t count);
  // Chunks that can be handed out without a new block.
  std::size_t available() const { return freeCount_ + static_cast<std::size_t>(end_ - next_) / chunkBytes_; }
  std::size_t chunkBytes() const { return chunkBytes_; }

 private:
  void addBlock(std::size_t chunks, bool touch);

  std::size_t chunkBytes_;
  void* freeList_ = nullptr;
  std::size_t freeCount_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t nextBlockChunks_ = 64;
  std::vector<void*> blocks_;
};

// The pool of objects of exactly `Size` bytes: any other size (a derived
// class nobody pooled) comes from the heap.
template <typename Tag, std::size_t Size>
class ElementPool {
 public:
  static void* allocate(std::size_t size) {
    if (!kPooledElements || size != Size) return ::operator new(size);
    return pool().allocate();
  }

  static void release(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    if (!kPooledElements || size != Size)
      ::operator delete(memory);
    else
      pool().release(memory);
  }

  // See FixedSizePool::reserve.
  static void reserve(std::size_t count) {
    if (kPooledElements) pool().reserve(count);
  }

 private:
  // Never destroyed: objects may be freed during the program's exit.
  static FixedSizePool& pool() {
    static FixedSizePool* const instance = new FixedSizePool(Size);
    return *instance;
  }
};

// The pool of a class that takes its objects from one.
template <typename T>
using PoolOf = ElementPool<T, sizeof(T)>;

// Allocator for the short lists an element keeps by the million (its
// diffusion links, a cube's side slots): an array of n <= kPooledArrayMax
// entries comes from the pool of arrays of exactly n entries, a longer one
// from the heap.
constexpr std::size_t kPooledArrayMax = 32;

template <std::size_t EntrySize>
class ArrayPools {
 public:
  static void* allocate(std::size_t count) {
    if (!pooled(count)) return ::operator new(count * EntrySize);
    return pool(count).allocate();
  }
  static void release(void* memory, std::size_t count) noexcept {
    if (!pooled(count))
      ::operator delete(memory);
    else
      pool(count).release(memory);
  }
  // Room for `arrays` more arrays of `count` entries (see FixedSizePool::reserve).
  static void reserve(std::size_t count, std::size_t arrays) {
    if (pooled(count)) pool(count).reserve(arrays);
  }

 private:
  static bool pooled(std::size_t count) { return kPooledElements && count != 0 && count <= kPooledArrayMax; }
  static FixedSizePool& pool(std::size_t count) {
    // Never destroyed, like the element pools.
    static FixedSizePool* const* const pools = [] {
      auto** made = new FixedSizePool*[kPooledArrayMax];
      for (std::size_t n = 1; n <= kPooledArrayMax; ++n) made[n - 1] = new FixedSizePool(n * EntrySize);
      return made;
    }();
    return *pools[count - 1];
  }
};

template <typename T>
class PooledArrayAllocator {
  static_assert(alignof(T) <= alignof(void*), "pool chunks are aligned for pointers");

 public:
  using value_type = T;
  PooledArrayAllocator() noexcept = default;
  template <typename U>
  PooledArrayAllocator(const PooledArrayAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(ArrayPools<sizeof(T)>::allocate(count)); }
  void deallocate(T* memory, std::size_t count) noexcept { ArrayPools<sizeof(T)>::release(memory, count); }

  template <typename U>
  bool operator==(const PooledArrayAllocator<U>&) const noexcept {
    return true;
  }
  template <typename U>
  bool operator!=(const PooledArrayAllocator<U>&) const noexcept {
    return false;
  }
};

// A list with a 16-byte header (32-bit size and capacity), for lists kept
// by the million.
template <typename T, typename Allocator = void>
using CompactVector =
    boost::container::vector<T, Allocator, boost::container::vector_options_t<boost::container::stored_size<unsigned>>>;

// A compact list with its entries in a pooled array: elements keep three
// such lists each.
template <typename T>
using PooledVector = CompactVector<T, PooledArrayAllocator<T>>;

}  // namespace Tessura
