#include "tesSimulator/spatial/element_pool.h"

#include "tesSimulator/spatial/parallel_work.h"

#include <algorithm>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tessura {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = std::size_t{4} << 10;

// A block of more than half a huge page ends on a whole small page, not on a
// whole huge page: the huge pages it covers are used as such, and a tail
// rounded up to a huge page would be memory the grid never fills (up to
// 2 MB per pool, much of what a small grid pays beyond its records).
std::size_t blockBytes(std::size_t bytes) {
  return bytes > kHugePage / 2 ? (bytes + kSmallPage - 1) / kSmallPage * kSmallPage : bytes;
}

// Large blocks start on a huge page and are offered to the kernel as such;
// bytes is a size blockBytes gave.
void* newBlock(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes > kHugePage / 2) {
    // posix_memalign: the size need not be a multiple of the alignment.
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0) throw std::bad_alloc();
    // Only advice: without huge pages the block works as well.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
  }
#endif
  void* block = std::malloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
}  // namespace

FixedSizePool::FixedSizePool(std::size_t chunkBytes)
    : chunkBytes_((std::max(chunkBytes, sizeof(void*)) + alignof(void*) - 1) / alignof(void*) * alignof(void*)) {}

FixedSizePool::~FixedSizePool() {
  for (void* block : blocks_) std::free(block);
}

void* FixedSizePool::allocate() {
  if (freeList_ != nullptr) {
    void* chunk = freeList_;
    freeList_ = *static_cast<void**>(chunk);
    --freeCount_;
    return chunk;
  }
  if (next_ == end_) {
    addBlock(nextBlockChunks_, false);
    nextBlockChunks_ = std::min(2 * nextBlockChunks_, std::max<std::size_t>(1, kHugePage / chunkBytes_));
  }
  void* chunk = next_;
  next_ += chunkBytes_;
  return chunk;
}

void FixedSizePool::release(void* chunk) noexcept {
  *static_cast<void**>(chunk) = freeList_;
  freeList_ = chunk;
  ++freeCount_;
}

void FixedSizePool::reserve(std::size_t count) {
  const std::size_t atHand = available();
  if (count > atHand) addBlock(count - atHand, true);
}

// The new block takes over from the current one; what is left of that goes
// to the free list.
void FixedSizePool::addBlock(std::size_t chunks, bool touch) {
  blocks_.reserve(blocks_.size() + 1);
  const std::size_t bytes = blockBytes(chunks * chunkBytes_);
  auto* block = static_cast<char*>(newBlock(bytes));
  blocks_.push_back(block);
  if (touch) touchPagesInParallel(block, bytes);
  while (end_ - next_ >= static_cast<std::ptrdiff_t>(chunkBytes_)) {
    release(next_);
    next_ += chunkBytes_;
  }
  next_ = block;
  end_ = block + bytes / chunkBytes_ * chunkBytes_;
}

}  // namespace Tessura
