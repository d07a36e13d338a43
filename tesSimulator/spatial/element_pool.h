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
#include <new>

namespace Tessura {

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
  // Blocks start at 64 objects and double up to 8192 objects (a few MB).
  using Pool = boost::singleton_pool<Tag, Size, boost::default_user_allocator_new_delete,
                                     boost::details::pool::null_mutex, 64, 8192>;
};

}  // namespace Tessura
