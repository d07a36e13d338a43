#include "tesSimulator/spatial/element_pool.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Tessura {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;
// Below this, threads cost more than they save.
constexpr std::size_t kParallelTouchBytes = std::size_t{32} << 20;
constexpr std::size_t kParallelRangeItems = std::size_t{1} << 16;

unsigned workerCount(std::size_t parts) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(hardware, std::max<std::size_t>(parts, 1)));
}

// Runs work(part) for part 0 .. parts-1, one per thread; where a thread
// cannot be started, this thread does that part.
template <typename Work>
void runParts(unsigned parts, Work work) {
  std::vector<std::thread> threads;
  threads.reserve(parts);
  for (unsigned part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(work, part);
    } catch (const std::system_error&) {
      work(part);
    }
  }
  work(0u);
  for (std::thread& thread : threads) thread.join();
}

// Large blocks on whole, aligned huge pages, offered to the kernel as such.
void* newBlock(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes > kHugePage / 2) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    // Only advice: without huge pages the block works as well.
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
  }
#endif
  void* block = std::malloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

std::size_t blockBytes(std::size_t bytes) {
  return bytes > kHugePage / 2 ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
}
}  // namespace

void touchPagesInParallel(void* begin, std::size_t bytes) {
  auto* const bytesAt = static_cast<char*>(begin);
  const unsigned parts = bytes < kParallelTouchBytes ? 1u : workerCount(bytes / kHugePage);
  // Whole huge pages per thread, so no page is faulted by two of them.
  const std::size_t share = (bytes / parts + kHugePage - 1) / kHugePage * kHugePage;
  runParts(parts, [=](unsigned part) {
    const std::size_t first = std::min(bytes, part * share);
    const std::size_t last = std::min(bytes, first + share);
    // Reading and writing back the same byte faults the page in for writing
    // and leaves it as it was.
    for (std::size_t at = first; at < last; at += kSmallPage) {
      volatile char* byte = bytesAt + at;
      *byte = *byte;
    }
  });
}

void forRangesInParallel(std::size_t count, void (*work)(void*, std::size_t, std::size_t), void* context) {
  const unsigned parts = count < kParallelRangeItems ? 1u : workerCount(count / (kParallelRangeItems / 4));
  const std::size_t share = (count + parts - 1) / parts;
  runParts(parts, [=](unsigned part) {
    const std::size_t first = std::min(count, part * share);
    const std::size_t last = std::min(count, first + share);
    if (first < last) work(context, first, last);
  });
}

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
