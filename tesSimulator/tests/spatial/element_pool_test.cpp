// Short lists from the array pools: each length has its own pool, longer
// lists come from the heap, so growing a list moves it from pool to pool and
// out; the entries must survive every move and no two live lists may share
// storage.

#include "tesSimulator/spatial/element_pool.h"
#include "tesSimulator/spatial/volume_element.h"

#include <gtest/gtest.h>

#include <cstdint>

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
