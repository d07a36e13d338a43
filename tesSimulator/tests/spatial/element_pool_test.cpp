// Short lists from the array pools: each length has its own pool, longer
// lists come from the heap, so growing a list moves it from pool to pool and
// out; the entries must survive every move and no two live lists may share
// storage. The pools themselves hand out reserved storage exactly and grow
// past it.

#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/parallel_work.h"
#include "tesSimulator/spatial/volume_element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

using Tessura::kPooledArrayMax;
using Tessura::PooledVector;
using Tessura::VolumeElement;
using Tessura::VolumeNeighbour;

VolumeElement* fakeElement(std::uintptr_t i) { return reinterpret_cast<VolumeElement*>(i * 8 + 8); }

TEST(PooledArrayTest, ListsKeepTheirEntriesWhileGrowingThroughEveryPoolAndPastThem) {
  for (std::size_t count : {std::size_t{1}, std::size_t{6}, std::size_t{18}, kPooledArrayMax, kPooledArrayMax + 1,
                            std::size_t{3} * kPooledArrayMax}) {
    SCOPED_TRACE(count);
    // Two lists grown in turn draw from the same pools at the same time.
    PooledVector<VolumeNeighbour> a;
    PooledVector<VolumeNeighbour> b;
    for (std::size_t i = 0; i < count; ++i) {
      a.push_back({fakeElement(i), static_cast<double>(i)});
      b.push_back({fakeElement(i + 1000), -static_cast<double>(i)});
    }
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(a[i].other, fakeElement(i));
      ASSERT_EQ(a[i].coupling, static_cast<double>(i));
      ASSERT_EQ(b[i].other, fakeElement(i + 1000));
      ASSERT_EQ(b[i].coupling, -static_cast<double>(i));
    }
    // An exact reservation, then shrinking back into a pool.
    PooledVector<VolumeNeighbour> c;
    c.reserve(count);
    c.assign(a.begin(), a.end());
    a.clear();
    a.shrink_to_fit();
    c.resize(1);
    c.shrink_to_fit();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].other, fakeElement(0));
    EXPECT_EQ(b.back().other, fakeElement(count - 1 + 1000));
  }
}

TEST(PooledArrayTest, ListsOfOneLengthNeverShareStorage) {
  std::vector<PooledVector<VolumeElement*>> lists(200);
  for (std::size_t l = 0; l < lists.size(); ++l) lists[l].assign(6, fakeElement(l));
  // Free every other list, then take the freed storage again.
  for (std::size_t l = 0; l < lists.size(); l += 2) lists[l] = PooledVector<VolumeElement*>();
  for (std::size_t l = 0; l < lists.size(); l += 2) lists[l].assign(6, fakeElement(l));
  for (std::size_t l = 0; l < lists.size(); ++l)
    for (VolumeElement* entry : lists[l]) ASSERT_EQ(entry, fakeElement(l)) << "list " << l;
}

}  // namespace

// Reservations: a large grid asks each pool for its final count before it
// is built, so the pages can be faulted in at once.
namespace {

using Tessura::FixedSizePool;

std::uintptr_t address(const void* chunk) { return reinterpret_cast<std::uintptr_t>(chunk); }

TEST(FixedSizePoolTest, AReservationHandsOutOneContiguousBlockThenGrowsPastIt) {
  constexpr std::size_t kChunk = 48;
  constexpr std::size_t kReserved = 1000;
  FixedSizePool pool(kChunk);
  pool.reserve(kReserved);
  EXPECT_EQ(pool.available(), kReserved);
  std::vector<void*> chunks;
  for (std::size_t i = 0; i < kReserved; ++i) chunks.push_back(pool.allocate());
  EXPECT_EQ(pool.available(), 0u);
  const auto [low, high] = std::minmax_element(chunks.begin(), chunks.end(),
                                               [](void* a, void* b) { return address(a) < address(b); });
  // Exactly the reserved storage: 1000 distinct chunks side by side.
  EXPECT_EQ(address(*high) - address(*low), (kReserved - 1) * kChunk);
  EXPECT_EQ(std::set<void*>(chunks.begin(), chunks.end()).size(), kReserved);
  // And on past it, from new storage.
  void* beyond = pool.allocate();
  EXPECT_TRUE(address(beyond) < address(*low) || address(beyond) > address(*high));
  for (std::size_t i = 0; i < kReserved; ++i) std::memset(chunks[i], static_cast<int>(i), kChunk);
  std::memset(beyond, 0xff, kChunk);
  for (std::size_t i = 0; i < kReserved; ++i)
    ASSERT_EQ(static_cast<unsigned char*>(chunks[i])[kChunk - 1], static_cast<unsigned char>(i)) << i;
  pool.release(beyond);
  for (void* chunk : chunks) pool.release(chunk);
}

TEST(FixedSizePoolTest, AReservationCountsWhatIsAtHandAndFreedChunksComeBackFirst) {
  FixedSizePool pool(16);
  std::vector<void*> first;
  for (int i = 0; i < 10; ++i) first.push_back(pool.allocate());
  const std::size_t atHand = pool.available();  // the rest of the first block
  ASSERT_GT(atHand, 0u);
  pool.release(first[3]);
  EXPECT_EQ(pool.available(), atHand + 1);
  // Asking for less than is at hand makes nothing new.
  pool.reserve(atHand);
  EXPECT_EQ(pool.available(), atHand + 1);
  EXPECT_EQ(pool.allocate(), first[3]);
  // Asking for more adds exactly the difference.
  pool.reserve(atHand + 100);
  EXPECT_EQ(pool.available(), atHand + 100);
  std::set<void*> handedOut(first.begin(), first.end());
  for (std::size_t i = 0; i < atHand + 100; ++i) ASSERT_TRUE(handedOut.insert(pool.allocate()).second) << i;
  EXPECT_EQ(pool.available(), 0u);
  for (void* chunk : handedOut) pool.release(chunk);
}

TEST(FixedSizePoolTest, ALargeReservationOnFaultedPagesKeepsWhatIsWritten) {
  // Large enough for huge-page blocks faulted in by several threads.
  constexpr std::size_t kChunk = 64;
  constexpr std::size_t kReserved = std::size_t{600} * 1000;
  FixedSizePool pool(kChunk);
  pool.reserve(kReserved);
  std::vector<std::uint64_t*> chunks(kReserved);
  for (std::size_t i = 0; i < kReserved; ++i) {
    chunks[i] = static_cast<std::uint64_t*>(pool.allocate());
    chunks[i][0] = i;
    chunks[i][7] = ~i;
  }
  for (std::size_t i = 0; i < kReserved; ++i) {
    ASSERT_EQ(chunks[i][0], i);
    ASSERT_EQ(chunks[i][7], ~i);
  }
}

TEST(ParallelWorkTest, TouchingPagesLeavesTheirContents) {
  std::vector<unsigned char> bytes(std::size_t{40} << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 % 251);
  Tessura::touchPagesInParallel(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 % 251)) << i;
}

TEST(ParallelWorkTest, RangesCoverEveryIndexOnce) {
  for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(count);
    std::vector<unsigned char> hits(count, 0);
    Tessura::forRangesInParallel(count, [&hits](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) ++hits[i];
    });
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<std::ptrdiff_t>(count));
  }
}

}  // namespace
