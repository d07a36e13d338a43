#include "tesSimulator/spatial/parallel_work.h"

#include "common/usable_cores.h"

#include <algorithm>
#include <atomic>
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
// Whole huge pages per piece, so no page is faulted by two threads.
constexpr std::size_t kTouchPiece = std::size_t{8} * kHugePage;
constexpr std::size_t kRangePiece = std::size_t{1} << 14;

std::atomic<unsigned> workerLimit{0};

unsigned workerCount(std::size_t parts) {
  const unsigned limit = workerLimit.load();
  // The cores this process may run on, not all the machine has (threads
  // beyond those only queue for the same cores), fewer where the user's
  // process limit leaves room for fewer threads.
  const unsigned workers = limit != 0 ? limit : static_cast<unsigned>(tes::parallelWidth());
  return static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(parts, 1)));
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

// Hands out consecutive pieces of [0, count) to the workers as they ask for
// them, so that a worker on a busy core takes fewer.
template <typename Piece>
void runPieces(unsigned workers, std::size_t count, std::size_t pieceSize, Piece piece) {
  std::atomic<std::size_t> next{0};
  runParts(workers, [&next, count, pieceSize, &piece](unsigned) {
    for (;;) {
      const std::size_t first = next.fetch_add(pieceSize);
      if (first >= count) return;
      piece(first, std::min(count, first + pieceSize));
    }
  });
}

}  // namespace

void setParallelWorkerLimit(unsigned workers) { workerLimit.store(workers); }

void touchPagesInParallel(void* begin, std::size_t bytes) {
  auto* const bytesAt = static_cast<char*>(begin);
  const unsigned workers = bytes < kParallelTouchBytes ? 1u : workerCount(bytes / kTouchPiece);
  runPieces(workers, bytes, kTouchPiece, [bytesAt](std::size_t first, std::size_t last) {
    // Reading and writing back the same byte faults the page in for writing
    // and leaves it as it was.
    for (std::size_t at = first; at < last; at += kSmallPage) {
      volatile char* byte = bytesAt + at;
      *byte = *byte;
    }
  });
}

void forRangesInParallel(std::size_t count, std::size_t weight, void (*work)(void*, std::size_t, std::size_t),
                         void* context) {
  weight = std::max<std::size_t>(weight, 1);
  const std::size_t records = count * weight;
  const unsigned workers = records < kParallelRangeItems ? 1u : workerCount(records / kRangePiece);
  // About four pieces per worker at least, so each piece's own start-up
  // work stays small.
  const std::size_t piece = std::max<std::size_t>(
      {std::size_t{1}, kRangePiece / weight, count / (std::size_t{4} * workers)});
  runPieces(workers, count, piece, [work, context](std::size_t first, std::size_t last) { work(context, first, last); });
}

}  // namespace Tessura
