#pragma once
// Storage for the objects a grid has by the million: a cube brings three
// interfaces, three layer elements, a grid vertex and three grid edges. Each
// kind and size is carved from a shared pool of large blocks instead of one
// heap block per object, so building a large grid costs little allocator
// work and no per-object heap header. Owners still delete their objects as
// before; a freed object goes back to its pool for the next grid, and the
// pools keep their blocks until the program ends.
// Under AddressSanitizer the plain heap is used, so it still sees the
// lifetime of every object.
// The pools take no lock: structures are built and changed on one thread
// only (the simulation runs its steps in sequence), and a lock per object
// was a tenth of the work of building a grid.

#include <boost/pool/singleton_pool.hpp>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tessura {

// Where the pools get their blocks. Fresh memory is paid for page by page at
// its first write, and on some machines (virtual ones above all) that price
// is most of the time a large grid takes to build: a block of more than
// half a huge page (the pools' largest blocks fill one) is placed on a 2 MB
// boundary, rounded up to whole huge pages and offered to the kernel as such.
struct PoolBlockSource {
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  static char* malloc(size_type bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes > kHugePage / 2) {
      const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
      void* block = std::aligned_alloc(kHugePage, rounded);
      // Only advice: without huge pages the block works as well.
      if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
      return static_cast<char*>(block);
    }
#endif
    return static_cast<char*>(std::malloc(bytes));
  }
  static void free(char* block) { std::free(block); }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledElements = false;
#else
constexpr bool kPooledElements = true;
#endif

// Objects of exactly `Size` bytes come from the pool; any other size (a
// derived class nobody pooled) from the heap.
template <typename Tag, std::size_t Size>
class ElementPool {
 public:
  static void* allocate(std::size_t size) {
    if (!kPooledElements || size != Size) return ::operator new(size);
    void* memory = Pool::malloc();
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }

  static void release(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    if (!kPooledElements || size != Size)
      ::operator delete(memory);
    else
      Pool::free(memory);
  }

 private:
  // Blocks start at 64 objects and double up to just under 2 MB (one huge
  // page, with room for the pool's own tail of a few words).
  static constexpr std::size_t kLargestBlockObjects = (PoolBlockSource::kHugePage - 64) / Size;
  using Pool = boost::singleton_pool<Tag, Size, PoolBlockSource, boost::details::pool::null_mutex, 64,
                                     kLargestBlockObjects>;
};

// Allocator for the short lists an element keeps by the million (its
// diffusion links, a cube's side slots): an array of n <= kPooledArrayMax
// entries comes from the pool of arrays of exactly n entries, a longer one
// from the heap.
constexpr std::size_t kPooledArrayMax = 32;

template <std::size_t EntrySize, std::size_t Count>
struct ArrayPoolTag {};

template <std::size_t EntrySize>
class ArrayPools {
 public:
  static void* allocate(std::size_t count) {
    if (count == 0 || count > kPooledArrayMax) return ::operator new(count * EntrySize);
    return table().allocate[count - 1](count * EntrySize);
  }
  static void release(void* memory, std::size_t count) noexcept {
    if (count == 0 || count > kPooledArrayMax)
      ::operator delete(memory);
    else
      table().release[count - 1](memory, count * EntrySize);
  }

 private:
  struct Table {
    void* (*allocate[kPooledArrayMax])(std::size_t);
    void (*release[kPooledArrayMax])(void*, std::size_t) noexcept;
  };
  template <std::size_t... I>
  static constexpr Table makeTable(std::index_sequence<I...>) {
    return {{&ElementPool<ArrayPoolTag<EntrySize, I + 1>, EntrySize*(I + 1)>::allocate...},
            {&ElementPool<ArrayPoolTag<EntrySize, I + 1>, EntrySize*(I + 1)>::release...}};
  }
  static const Table& table() {
    static constexpr Table kTable = makeTable(std::make_index_sequence<kPooledArrayMax>{});
    return kTable;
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

template <typename T>
using PooledVector = std::vector<T, PooledArrayAllocator<T>>;

}  // namespace Tessura
