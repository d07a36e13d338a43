#include "tesSimulator/tesRowmap/krylov_stage_solver.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>

namespace tes {

namespace {

// Per threshold row: the stage-1 limit as an offset to l, then the most new
// positions stages 2, 3 and 4 may each add. Every row leaves room for the
// pending vectors of up to four chains.
constexpr int kStage1Offset[4] = {-12, -16, -15, -19};
constexpr int kStageLimit[4][3] = {{3, 1, 3}, {5, 1, 5}, {3, 4, 3}, {5, 4, 5}};

}  // namespace

void rowmapRotation(double rho, double* c, double* s) {
  const double a = std::fabs(rho);
  if (a < 1.0) {
    *s = rho;
    *c = std::sqrt(1.0 - rho * rho);
  } else if (a > 1.0) {
    *c = 1.0 / rho;
    *s = std::sqrt(1.0 - *c * *c);
  } else {
    *c = 0.0;
    *s = 1.0;
  }
}

void KrylovStageSolver::bind(const RowmapWorkLayout& layout, double* work, int* iwork, int thresholdRow,
                             double u, const RowmapProblem& problem, RowmapCounters& counters) {
  n_ = layout.n;
  l_ = layout.l;
  basis_ = work + layout.basis;
  projected_ = work + layout.projected;
  successors_ = iwork + RowmapWorkLayout::successorTable;
  thresholdRow_ = thresholdRow;
  u_ = u;
  problem_ = problem;
  counters_ = &counters;
  trailing_.assign(static_cast<std::size_t>(l_) + 1, 0.0);
  pendingNorms_.assign(static_cast<std::size_t>(l_) + 2, {});
  pendingNormsKnown_.assign(static_cast<std::size_t>(l_) + 2, 0);
  reset();
}

void KrylovStageSolver::reset() {
  m_ = 0;
  chains_ = 1;
  std::fill(successors_, successors_ + l_, 0);
  std::fill(pendingNormsKnown_.begin(), pendingNormsKnown_.end(), 0);
}

int KrylovStageSolver::firstReaching(int j, int last, bool strictlyBeyond) const {
  for (int p = 1; p <= last; ++p) {
    if (strictlyBeyond ? succ(p) > j : succ(p) >= j) return p;
  }
  return j;
}

int KrylovStageSolver::rowmapStageSolve(int stage, double* r, double* k, double tolerance, double hgi, double* z,
                                        const double* w, const RowmapPoint& point) {
  return rowmapStageSolve(stage, r, k, tolerance, hgi, z, w, point, 0, nullptr, nullptr);
}

int KrylovStageSolver::rowmapStageSolve(int stage, double* r, double* k, double tolerance, double hgi, double* z,
                                        const double* w, const RowmapPoint& point, int earlierCount,
                                        const double* const* earlier, const double* coefficients,
                                        const rowmapkernels::StageRhsSums* sums) {
  if (w != normWeights_) {
    std::fill(pendingNormsKnown_.begin(), pendingNormsKnown_.end(), 0);
    normWeights_ = w;
  }
  // With an empty basis β0 scales the first basis vector and is taken as it
  // always was; later it only enters the test for a new chain.
  const double beta0 = sums && m_ > 0 ? rootOfSquares(sums->squares, r) : cblas_dnrm2(n_, r, 1);
  if (beta0 == 0.0) {
    // A zero right-hand side has the solution zero; inserting it would divide by zero.
    rowmapkernels::combine(n_, 0, basis_, n_, z, earlierCount, earlier, coefficients, k);
    return 0;
  }
  double beta = beta0;
  if (m_ == 0) {
    std::fill(z, z + l_, 0.0);
  } else {
    const bool known = sums && sums->dotWith == v(1);
    beta = rootOfSquares(rowmapOrthogonalize(r, m_, z, nullptr, known ? &sums->firstDot : nullptr).squares, r);
  }
  // Stage 4 adds no chain when r lies in the span of the basis; no stage can
  // insert a remainder that is exactly zero (it would be divided by its norm).
  // A remainder that is not a number is inserted, so the step fails visibly.
  const bool insert = beta != 0.0 && (beta / (beta0 + 1e-12) >= 1e-8 || stage <= 3);
  if (insert) {
    if (m_ >= 1) ++chains_;
    for (int i = chains_ - 1; i >= 1; --i) {
      cblas_dcopy(n_, v(m_ + i), 1, v(m_ + i + 1), 1);
      pendingNorms_[m_ + i + 1] = pendingNorms_[m_ + i];
      pendingNormsKnown_[m_ + i + 1] = pendingNormsKnown_[m_ + i];
    }
    for (int p = 1; p <= m_; ++p) {
      if (succ(p) > m_) ++succ(p);
    }
    z[m_] = beta;
    double* start = v(m_ + 1);
    const double scale = 1.0 / beta;
    rowmapkernels::forPieces(n_, [&](int begin, int end) {
#pragma omp simd
      for (int i = begin; i < end; ++i) start[i] = r[i] * scale;
    });
    pendingNormsKnown_[m_ + 1] = 0;
  }

  const int row = thresholdRow_;
  int j = 1;
  for (;; ++j) {
    if (j > m_) succ(j) = j + chains_;
    rowmapArnoldiStep(j, z, hgi, w, point);
    double residual = 1e100;
    if (j > m_ + chains_ - stage && j >= chains_) {
      if (std::fabs(H(j, j)) < u_) return kSingular;
      residual = rowmapResidual(j, z, hgi, w);
    }
    const bool converged = residual < tolerance;
    const bool stop = stage == 1 ? (converged && j >= 4) || j >= l_ + kStage1Offset[row]
                                 : converged || j - m_ >= kStageLimit[row][stage - 2];
    if (stop) break;
  }
  m_ = j;
  solveProjected(j, z);
  rowmapkernels::combine(n_, j, basis_, n_, z, earlierCount, earlier, coefficients, k);
  return 0;
}

void KrylovStageSolver::solveProjected(int j, double* z) const {
  // At most the Krylov dimension, so solved here by back substitution: the
  // BLAS triangular solve takes a work buffer of its own (128 MiB) on first
  // use and, when memory has run out, retries for ever instead of failing.
  for (int i = j; i >= 1; --i) {
    z[i - 1] /= H(i, i);
    const double zi = z[i - 1];
    for (int row = 1; row < i; ++row) z[row - 1] -= zi * H(row, i);
  }
}

void KrylovStageSolver::rowmapArnoldiStep(int j, double* z, double hgi, const double* w,
                                          const RowmapPoint& point) {
  const bool fresh = j > m_;
  if (fresh) rowmapFinishVector(j, w);
  z[j - 1] = -z[j - 1];  // the process solves (J − hgi·I)·k = −r
  const int p0 = firstReaching(j, j - 1, false);
  for (int col = p0; col <= j - 1; ++col) {
    double c, s;
    if (fresh) {
      double a = H(col, col), b = H(j, col);
      cblas_drotg(&a, &b, &c, &s);
      H(col, col) = a;
      H(j, col) = b;
      if (j - 1 > col) cblas_drot(j - 1 - col, &H(col, col + 1), l_, &H(j, col + 1), l_, c, s);
    } else {
      rowmapRotation(H(j, col), &c, &s);
    }
    const double zc = z[col - 1], zj = z[j - 1];
    z[col - 1] = c * zc + s * zj;
    z[j - 1] = c * zj - s * zc;
  }
  if (!fresh) return;

  double* product = v(succ(j));
  jacobianTimes(v(j), product, point);
  pendingNorms_[succ(j)] = rowmapOrthogonalize(product, j, &H(1, j), w);
  pendingNormsKnown_[succ(j)] = 1;
  H(j, j) -= hgi;
  for (int jj = 2; jj <= j; ++jj) {
    const int first = firstReaching(jj, jj - 1, false);
    for (int col = first; col <= jj - 1; ++col) {
      double c, s;
      rowmapRotation(H(jj, col), &c, &s);
      const double hc = H(col, j), hj = H(jj, j);
      H(col, j) = c * hc + s * hj;
      H(jj, j) = c * hj - s * hc;
    }
  }
}

void KrylovStageSolver::rowmapFinishVector(int j, const double* w) {
  const int p0 = firstReaching(j, j - 1, false);
  double* vj = v(j);
  bool scaled = false;
  double scale = 1.0;
  for (int col = p0; col <= j - 1; ++col) {
    if (succ(col) != j) continue;
    const double nu = H(j, col);
    if (nu > 1e-14) {
      // Successors are distinct: one column at most leads to j.
      scaled = true;
      scale = 1.0 / nu;
    }
  }
  // Only the scaling changes v(j), and the pending vectors are distinct, so the
  // products with v(j) are taken in one pass (the scaling with them) and the
  // subtractions made in a second one, with the norms of the results.
  double* pending[rowmapkernels::kMaxGroup];
  int columns[rowmapkernels::kMaxGroup];
  int count = 0;
  auto flush = [&]() {
    double g[rowmapkernels::kMaxGroup];
    rowmapkernels::Norms norms[rowmapkernels::kMaxGroup];
    rowmapkernels::scaleAndDots(n_, scaled, scale, vj, count, pending, g);
    scaled = false;
    rowmapkernels::subtractFromEach(n_, vj, count, pending, g, w, norms);
    for (int c = 0; c < count; ++c) {
      H(j, columns[c]) = g[c];
      const int position = succ(columns[c]);
      pendingNorms_[position] = norms[c];
      pendingNormsKnown_[position] = 1;
    }
    count = 0;
  };
  for (int col = p0; col <= j - 1; ++col) {
    if (succ(col) <= j) continue;
    pending[count] = v(succ(col));
    columns[count] = col;
    if (++count == rowmapkernels::kMaxGroup) flush();
  }
  if (count > 0 || scaled) flush();
  pendingNormsKnown_[j] = 0;
}

double KrylovStageSolver::rootOfSquares(double squares, const double* a) const {
  // The root of the sum of squares where neither underflow nor overflow can
  // have touched it; otherwise the scaled norm.
  return squares > 1e-200 && squares < 1e200 ? std::sqrt(squares) : cblas_dnrm2(n_, a, 1);
}

rowmapkernels::Norms KrylovStageSolver::rowmapOrthogonalize(double* w, int count, double* coefficients,
                                                             const double* weights, const double* firstDot) const {
  // Modified Gram-Schmidt: each coefficient is taken with the already reduced w.
  // Each pass subtracts one basis vector and takes the next product; the last
  // one takes the norms of the result instead.
  rowmapkernels::Norms result;
  if (count == 0) {
    // Nothing to subtract: only the norms (without weights the weighted sum is unused).
    result = rowmapkernels::norms(n_, w, weights ? weights : w);
  } else {
    double x = firstDot ? *firstDot : rowmapkernels::dot(n_, v(1), w);
    for (int i = 1; i <= count; ++i) {
      coefficients[i - 1] = x;
      if (i < count) {
        x = rowmapkernels::subtractAndDot(n_, x, v(i), v(i + 1), w);
      } else {
        result = rowmapkernels::subtractAndNorms(n_, x, v(i), weights, w);
      }
    }
  }
  std::fill(coefficients + count, coefficients + l_, 0.0);
  return result;
}

double KrylovStageSolver::rowmapResidual(int j, const double* z, double hgi, const double* w) {
  const int p0 = firstReaching(j, j, true);
  double* x = trailing_.data() - 1;  // 1-based, positions p0..j
  x[j] = z[j - 1] / H(j, j);
  for (int p = j - 1; p >= p0; --p) {
    double sum = z[p - 1];
    for (int q = p + 1; q <= j; ++q) sum -= H(p, q) * x[q];
    x[p] = sum / H(p, p);
  }
  double estimate = 0.0;
  for (int p = p0; p <= j; ++p) {
    if (succ(p) <= j) continue;
    // The norms were taken when the pending vector last changed, where known.
    const int position = succ(p);
    if (!pendingNormsKnown_[position]) {
      pendingNorms_[position] = rowmapkernels::norms(n_, v(position), w);
      pendingNormsKnown_[position] = 1;
    }
    const rowmapkernels::Norms& norms = pendingNorms_[position];
    H(j + 1, p) = std::sqrt(norms.squares);
    estimate += std::fabs(x[p]) * std::sqrt(norms.weighted / n_);
  }
  return estimate / hgi;
}

void KrylovStageSolver::jacobianTimes(const double* vin, double* out, const RowmapPoint& point) {
  ++counters_->jacvCalls;
  if (problem_.useJacv) {
    problem_.jacv(problem_.n, &point.t, point.y, vin, out, problem_.realParam, problem_.intParam);
  } else {
    rowmapFdJacv(vin, out, point);
  }
}

void KrylovStageSolver::rowmapFdJacv(const double* vin, double* out, const RowmapPoint& point) {
  const double delta = 1e-7 * std::max(point.ynorm, 1e-5);
  rowmapkernels::forPieces(n_, [&](int begin, int end) {
#pragma omp simd
    for (int i = begin; i < end; ++i) point.scratch[i] = point.y[i] + delta * vin[i];
  });
  ++counters_->rhsCalls;
  problem_.rhs(problem_.n, &point.t, point.scratch, out, problem_.realParam, problem_.intParam);
  const double inverse = 1.0 / delta;
  rowmapkernels::forPieces(n_, [&](int begin, int end) {
#pragma omp simd
    for (int i = begin; i < end; ++i) out[i] = (out[i] - point.f0[i]) * inverse;
  });
}

}  // namespace tes
