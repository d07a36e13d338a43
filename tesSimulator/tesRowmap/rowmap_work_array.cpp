#include "tesSimulator/tesRowmap/rowmap_work_array.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace tes {

namespace {
constexpr std::size_t kParameterEntries = 9;
}

RowmapWorkArray::~RowmapWorkArray() { release(); }

void RowmapWorkArray::release() {
  if (data_) munmap(data_, bytes_);
  data_ = nullptr;
  length_ = bytes_ = 0;
}

void RowmapWorkArray::resize(std::size_t length, std::size_t vectorLength) {
  release();
  if (length == 0) return;
  if (length > static_cast<std::size_t>(-1) / sizeof(double)) throw std::bad_alloc();
  // A private anonymous mapping reads as zero and gets a page only when one
  // is written; the allocator's own blocks may be reused and touched.
  const std::size_t bytes = length * sizeof(double);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  // Only a hint: without huge pages the array works the same.
  if (vectorLength >= kShortestHugePageVector) madvise(memory, bytes, MADV_HUGEPAGE);
  data_ = static_cast<double*>(memory);
  length_ = length;
  bytes_ = bytes;
}

void RowmapWorkArray::clearParameters() {
  std::fill(data_, data_ + std::min(length_, kParameterEntries), 0.0);
}

}  // namespace tes
