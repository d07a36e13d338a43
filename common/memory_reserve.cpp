#include "common/memory_reserve.h"

#include <atomic>
#include <cstring>
#include <new>

namespace tes {

namespace {

std::atomic<char*>& reserve() {
  static std::atomic<char*> kept{nullptr};
  return kept;
}

}  // namespace

void keepMemoryReserve(std::size_t bytes) {
  if (reserve().load() != nullptr) return;
  char* block = new (std::nothrow) char[bytes];
  if (block == nullptr) return;
  // Touched, so that the pages are really the process's when they are given back.
  std::memset(block, 0, bytes);
  char* expected = nullptr;
  if (!reserve().compare_exchange_strong(expected, block)) delete[] block;
}

void releaseMemoryReserve() { delete[] reserve().exchange(nullptr); }

}  // namespace tes
