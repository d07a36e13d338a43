#include "tesSimulator/tesRowmap/rowmap_work_layout.h"

namespace tes {

RowmapWorkLayout::RowmapWorkLayout(int n_, int l_) : n(n_), l(l_) {
  const std::int64_t nn = n, ll = l;
  basis = 9;
  projected = basis + ll * nn;
  std::int64_t next = projected + ll * ll;
  for (std::int64_t& stage : k) {
    stage = next;
    next += nn;
  }
  dfdt = next;
  stageArgument = dfdt + nn;
  error = stageArgument + nn;
  stageRhs = error + nn;
  f0 = stageRhs + nn;
  soloutWork = f0 + nn;
  weights = soloutWork + nn;
  next = weights + nn;
  for (std::int64_t& stage : coordinates) {
    stage = next;
    next += ll;
  }
  // l·n + l² + 11·n + 4·l + 10: one entry more than the last one used, as the
  // routine has always asked.
  minimumLwork = next + 1;
  minimumLiwork = ll + 20;
}

}  // namespace tes
