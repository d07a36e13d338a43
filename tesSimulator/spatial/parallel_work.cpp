#include "tesSimulator/spatial/parallel_work.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace Tessura {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kSmallPage = 4096;
// Below these, threads cost more than they save.
constexpr std::size_t kParallelTouchBytes = std::size_t{32} << 20;
constexpr std::size_t kParallelRangeItems = std::size_t{1} << 16;

unsigned workerCount(std::size_t parts) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(hardware, std::max<std::size_t>(parts, 1)));
}

// Runs work(p) for p = 0 .. parts-1, one per thread; where a thread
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

}  // namespace Tessura
