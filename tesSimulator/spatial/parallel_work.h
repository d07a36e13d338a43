#pragma once
// Work on a large grid split over several threads where the result does not
// depend on how it is split: faulting in fresh memory, and passes in which
// every record is written by exactly one thread.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Tessura {

// At most this many threads from now on (0: as many as the process may run
// on). Results never depend on it; tests compare builds made with
// different numbers.
void setParallelWorkerLimit(unsigned workers);

// Fresh memory is paid for page by page at its first write, and on some
// machines (virtual ones above all) that price is most of the time a large
// grid takes to build. The faults of different threads proceed side by side,
// so a large block is faulted in by several threads before the (single
// threaded) build writes it. Each page keeps its contents.
void touchPagesInParallel(void* begin, std::size_t bytes);

// Room for `count` entries of a list that one thread then fills in order,
// with the pages of that room faulted in by several threads first (see
// touchPagesInParallel).
template <typename List>
void reserveTouched(List& list, std::size_t count) {
  list.reserve(count);
  touchPagesInParallel(list.data(), list.capacity() * sizeof(typename List::value_type));
}

// Calls work(first, last) on consecutive ranges of [0, count) that cover it,
// on several threads when the work is large (count times the weight of one
// index, in records), else on this one. Every index is handled exactly
// once, whatever the number of threads.
void forRangesInParallel(std::size_t count, std::size_t weight,
                         void (*work)(void* context, std::size_t first, std::size_t last), void* context);
template <typename Work>
void forRangesInParallel(std::size_t count, std::size_t weight, Work&& work) {
  using Body = std::remove_reference_t<Work>;
  forRangesInParallel(
      count, weight,
      [](void* context, std::size_t first, std::size_t last) { (*static_cast<Body*>(context))(first, last); },
      const_cast<void*>(static_cast<const void*>(&work)));
}
template <typename Work>
void forRangesInParallel(std::size_t count, Work&& work) {
  forRangesInParallel(count, 1, std::forward<Work>(work));
}

}  // namespace Tessura
