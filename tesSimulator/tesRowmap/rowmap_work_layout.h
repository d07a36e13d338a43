#pragma once
// Where the integrator keeps its data inside the caller's work arrays. The
// parameters occupy work entries 1 to 9 (0-based 0 to 8); the workspace follows.
#include <cstdint>

namespace tes {

struct RowmapWorkLayout {
  RowmapWorkLayout(int n, int l);

  int n;
  int l;
  // 0-based offsets into work.
  std::int64_t basis;       // l vectors of n entries
  std::int64_t projected;   // l × l, column by column
  std::int64_t k[4];        // stage vectors k1..k4
  std::int64_t dfdt;        // ∂f/∂t
  std::int64_t stageArgument;
  std::int64_t error;       // error estimate of the last step
  std::int64_t stageRhs;
  std::int64_t f0;          // f at the current point
  std::int64_t soloutWork;
  std::int64_t weights;
  std::int64_t coordinates[4];  // one vector of l entries per stage
  std::int64_t minimumLwork;
  // 0-based offset of the successor table in iwork; the minimum liwork.
  static constexpr int successorTable = 19;
  std::int64_t minimumLiwork;
};

}  // namespace tes
