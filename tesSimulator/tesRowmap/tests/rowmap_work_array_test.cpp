// The integrator's work array: fresh pages that cost nothing until written,
// and results that do not depend on what the workspace held before a call.
#include "tesSimulator/tesRowmap/rowmap_work_array.h"

#include "tesSimulator/tesRowmap/rowmap.h"
#include "tesSimulator/tesRowmap/tests/rowmap_call.h"
#include "tesSimulator/tesRowmap/tests/support/test_systems.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <limits>
#include <vector>

namespace tes {
namespace {

using test::CubeGridReaction;
using test::RowmapCall;

// How many of the pages holding [begin, end) are resident; with whole, only
// the pages that lie entirely inside count (a neighbour shares the others).
std::size_t residentPages(const double* begin, const double* end, bool whole = false) {
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(begin);
  const auto to = reinterpret_cast<std::uintptr_t>(end);
  const auto first = whole ? (from + pageSize - 1) / pageSize * pageSize : from / pageSize * pageSize;
  const auto last = whole ? to / pageSize * pageSize : to;
  if (last <= first) return 0;
  const std::size_t pages = (last - first + pageSize - 1) / pageSize;
  std::vector<unsigned char> resident(pages);
  if (mincore(reinterpret_cast<void*>(first), last - first, resident.data()) != 0) return pages;
  std::size_t count = 0;
  for (unsigned char page : resident) count += page & 1;
  return count;
}

// Whether the mapping that holds address is marked for huge pages ("hg" among
// its flags in /proc/self/smaps).
bool markedForHugePages(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return (line + " ").find(" hg ") != std::string::npos;
    }
  }
  return false;
}

// A grid with enough equations that one basis vector spans many pages,
// integrated over a short, stiff start.
RowmapCall gridCall(const CubeGridReaction& grid) {
  grid.makeCurrent();
  RowmapCall call(CubeGridReaction::rowmapRhs, CubeGridReaction::rowmapJacv, grid.initialState());
  call.tEnd = 0.01;
  call.rtol = 1e-4;
  call.atol = 1e-14;
  call.iwork[1] = 1;
  return call;
}

TEST(RowmapWorkArray, FreshArrayHasZeroParametersAndNoResidentPages) {
  RowmapWorkArray work(1 << 20);
  ASSERT_EQ(work.size(), std::size_t(1) << 20);
  EXPECT_EQ(residentPages(work.data(), work.data() + work.size()), 0u);
  work.clearParameters();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(work.data()[i], 0.0) << i;
  EXPECT_LE(residentPages(work.data(), work.data() + work.size()), 1u);
  work.resize(0);
  EXPECT_EQ(work.data(), nullptr);
}

TEST(RowmapWorkArray, VectorsOfHugePagesStillCostOnlyWhereWritten) {
  // Vectors of one huge page each; the third and fourth are written. Whether or
  // not the system gives huge pages, the memory held stays near what was
  // written, and the vectors far from it are not held at all.
  const std::size_t n = RowmapWorkArray::kHugePageVector;
  RowmapWorkArray work(16 * n, n);
  work.clearParameters();
  std::fill(work.data() + 2 * n, work.data() + 4 * n, 1.5);
  const std::size_t pageEntries = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(double);
  const std::size_t held = residentPages(work.data(), work.data() + work.size()) * pageEntries;
  EXPECT_GE(held, 2 * n);
  EXPECT_LE(held, 5 * n);
  EXPECT_EQ(residentPages(work.data() + 6 * n, work.data() + work.size()), 0u);
  EXPECT_EQ(work.data()[3 * n], 1.5);
  EXPECT_EQ(work.data()[5 * n], 0.0);
}

TEST(RowmapWorkArray, VectorsFromTheShortestHugePageVectorOnAreMarkedForHugePages) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) GTEST_SKIP() << "no transparent huge pages";
  const std::size_t shortest = RowmapWorkArray::kShortestHugePageVector;
  for (const std::size_t n : {shortest - 1, shortest, 4 * shortest}) {
    RowmapWorkArray work(80 * n, n);
    EXPECT_EQ(markedForHugePages(work.data() + 40 * n), n >= shortest) << n;
  }
  RowmapWorkArray unknownLength(80 * shortest);
  EXPECT_FALSE(markedForHugePages(unknownLength.data() + 40 * shortest));
}

TEST(RowmapWorkArray, ShortVectorsOnHugePagesHoldAtMostAHugePageBesideWhatWasWritten) {
  // The shortest vectors put on huge pages, 16 to a huge page; four of them
  // written in the middle of the array. Whether or not the system gives huge
  // pages, the memory held is what was written plus at most the two huge
  // pages around it, and vectors beyond those pages are not held.
  const std::size_t n = RowmapWorkArray::kShortestHugePageVector;
  const std::size_t hugePage = RowmapWorkArray::kHugePageVector;
  RowmapWorkArray work(64 * n, n);
  std::fill(work.data() + 20 * n, work.data() + 24 * n, 2.5);
  const std::size_t pageEntries = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(double);
  const std::size_t held = residentPages(work.data(), work.data() + work.size()) * pageEntries;
  EXPECT_GE(held, 4 * n);
  EXPECT_LE(held, 2 * hugePage);
  EXPECT_EQ(residentPages(work.data() + 24 * n + hugePage, work.data() + work.size()), 0u);
  EXPECT_EQ(residentPages(work.data(), work.data() + 20 * n - hugePage), 0u);
  EXPECT_EQ(work.data()[23 * n], 2.5);
  EXPECT_EQ(work.data()[30 * n], 0.0);
}

TEST(RowmapWorkArray, IntegrationTouchesOnlyTheBasisVectorsItUses) {
  const CubeGridReaction grid(16);  // 20480 equations: 40 pages per vector
  RowmapCall call = gridCall(grid);
  RowmapWorkArray work(static_cast<std::size_t>(call.lwork));
  Rowmap rowmap;
  rowmap.ROWMAP(&call.n, call.rhs, &call.timeDependent, &call.t, call.y.data(), &call.tEnd, &call.h, &call.rtol,
                &call.atol, &call.vectorTolerances, call.jacv, &call.useJacv, call.dfdt, &call.useDfdt, call.solout,
                &call.callSolout, work.data(), &call.lwork, call.iwork.data(), &call.liwork, &call.realParam,
                &call.intParam, &call.status);
  ASSERT_EQ(call.status, kRowmapReachedEnd);
  const RowmapWorkLayout layout(call.n, 70);
  const double* basis = work.data() + layout.basis;
  // The basis is filled from its first vector on; count the vectors written.
  int used = 0;
  for (int v = 0; v < 70; ++v) {
    if (residentPages(basis + v * std::int64_t(call.n), basis + (v + 1) * std::int64_t(call.n), true) > 0) {
      used = v + 1;
    }
  }
  // No attempt takes more products than basis positions, plus the pending
  // vectors of at most four chains.
  const int attempts = call.steps();
  EXPECT_GT(used, 1);
  EXPECT_LE(used, call.jacvCalls() / attempts + 2 * 4 + 4);
  EXPECT_LT(used, 40);
  // The vectors after the basis are in use, but for the time derivative and
  // the vector handed to solout, which this call has no use for.
  const double* scratch = work.data() + layout.k[0];
  const double* scratchEnd = work.data() + layout.weights + call.n;
  const std::size_t pageEntries = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(double);
  EXPECT_GE(residentPages(scratch, scratchEnd), static_cast<std::size_t>(9 * call.n) / pageEntries);
  EXPECT_EQ(residentPages(work.data() + layout.dfdt, work.data() + layout.dfdt + call.n, true), 0u);
  // Whatever the run used, the memory it holds is well below the array's length.
  EXPECT_LT(residentPages(work.data(), work.data() + work.size()) * pageEntries, work.size() / 2);
}

TEST(RowmapWorkArray, ResultsDoNotDependOnWhatTheWorkspaceHeld) {
  // Zeroed as the driver leaves it, untouched fresh pages, and every workspace
  // entry not a number: the integrator writes each entry before reading it.
  const CubeGridReaction grid(12);
  RowmapCall zeroed = gridCall(grid);
  ASSERT_EQ(zeroed.run(), kRowmapReachedEnd);

  RowmapCall poisoned = gridCall(grid);
  std::fill(poisoned.work.begin() + 9, poisoned.work.end(), std::numeric_limits<double>::quiet_NaN());
  ASSERT_EQ(poisoned.run(), kRowmapReachedEnd);

  RowmapCall fresh = gridCall(grid);
  RowmapWorkArray work(static_cast<std::size_t>(fresh.lwork));
  work.clearParameters();
  Rowmap rowmap;
  rowmap.ROWMAP(&fresh.n, fresh.rhs, &fresh.timeDependent, &fresh.t, fresh.y.data(), &fresh.tEnd, &fresh.h,
                &fresh.rtol, &fresh.atol, &fresh.vectorTolerances, fresh.jacv, &fresh.useJacv, fresh.dfdt,
                &fresh.useDfdt, fresh.solout, &fresh.callSolout, work.data(), &fresh.lwork, fresh.iwork.data(),
                &fresh.liwork, &fresh.realParam, &fresh.intParam, &fresh.status);
  ASSERT_EQ(fresh.status, kRowmapReachedEnd);

  EXPECT_GT(zeroed.steps(), 5);
  for (const RowmapCall* other : {&poisoned, &fresh}) {
    EXPECT_TRUE(other->y == zeroed.y);
    EXPECT_EQ(other->h, zeroed.h);
    EXPECT_EQ(other->steps(), zeroed.steps());
    EXPECT_EQ(other->jacvCalls(), zeroed.jacvCalls());
  }
}

}  // namespace
}  // namespace tes
