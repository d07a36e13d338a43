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

// w = w − x·a, returning b·w of the updated w: one step of modified Gram-Schmidt
// and the product the next step needs, in one pass over memory.
double subtractAndDot(int n, double x, const double* a, const double* b, double* w) {
  double dot = 0.0;
#pragma omp simd reduction(+ : dot)
  for (int i = 0; i < n; ++i) {
    const double wi = w[i] - x * a[i];
    w[i] = wi;
    dot += b[i] * wi;
  }
  return dot;
}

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
  reset();
}

void KrylovStageSolver::reset() {
  m_ = 0;
  chains_ = 1;
  std::fill(successors_, successors_ + l_, 0);
}

int KrylovStageSolver::firstReaching(int j, int last, bool strictlyBeyond) const {
  for (int p = 1; p <= last; ++p) {
    if (strictlyBeyond ? succ(p) > j : succ(p) >= j) return p;
  }
  return j;
}

int KrylovStageSolver::rowmapStageSolve(int stage, double* r, double* k, double tolerance, double hgi, double* z,
                                        const double* w, const RowmapPoint& point) {
  const double beta0 = cblas_dnrm2(n_, r, 1);
  if (beta0 == 0.0) {
    // A zero right-hand side has the solution zero; inserting it would divide by zero.
    std::fill(k, k + n_, 0.0);
    return 0;
  }
  if (m_ == 0) {
    std::fill(z, z + l_, 0.0);
  } else {
    rowmapOrthogonalize(r, m_, z);
  }
  const double beta = cblas_dnrm2(n_, r, 1);
  // Stage 4 adds no chain when r lies in the span of the basis; no stage can
  // insert a remainder that is exactly zero (it would be divided by its norm).
  // A remainder that is not a number is inserted, so the step fails visibly.
  const bool insert = beta != 0.0 && (beta / (beta0 + 1e-12) >= 1e-8 || stage <= 3);
  if (insert) {
    if (m_ >= 1) ++chains_;
    for (int i = chains_ - 1; i >= 1; --i) cblas_dcopy(n_, v(m_ + i), 1, v(m_ + i + 1), 1);
    for (int p = 1; p <= m_; ++p) {
      if (succ(p) > m_) ++succ(p);
    }
    z[m_] = beta;
    double* start = v(m_ + 1);
    const double scale = 1.0 / beta;
    for (int i = 0; i < n_; ++i) start[i] = r[i] * scale;
  }

  const int row = thresholdRow_;
  int j = 1;
  for (;; ++j) {
    if (j > m_) succ(j) = j + chains_;
    rowmapArnoldiStep(j, z, hgi, point);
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
  cblas_dtrsv(CblasColMajor, CblasUpper, CblasNoTrans, CblasNonUnit, j, projected_, l_, z, 1);
  cblas_dgemv(CblasColMajor, CblasNoTrans, n_, j, 1.0, basis_, n_, z, 1, 0.0, k, 1);
  return 0;
}

void KrylovStageSolver::rowmapArnoldiStep(int j, double* z, double hgi, const RowmapPoint& point) {
  const bool fresh = j > m_;
  if (fresh) rowmapFinishVector(j);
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
  rowmapOrthogonalize(product, j, &H(1, j));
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

void KrylovStageSolver::rowmapFinishVector(int j) {
  const int p0 = firstReaching(j, j - 1, false);
  double* vj = v(j);
  for (int col = p0; col <= j - 1; ++col) {
    if (succ(col) != j) continue;
    const double nu = H(j, col);
    if (nu > 1e-14) cblas_dscal(n_, 1.0 / nu, vj, 1);
  }
  for (int col = p0; col <= j - 1; ++col) {
    if (succ(col) <= j) continue;
    double* pending = v(succ(col));
    const double g = cblas_ddot(n_, vj, 1, pending, 1);
    H(j, col) = g;
    cblas_daxpy(n_, -g, vj, 1, pending, 1);
  }
}

void KrylovStageSolver::rowmapOrthogonalize(double* w, int count, double* coefficients) const {
  // Modified Gram-Schmidt: each coefficient is taken with the already reduced w.
  double x = count > 0 ? cblas_ddot(n_, v(1), 1, w, 1) : 0.0;
  for (int i = 1; i <= count; ++i) {
    coefficients[i - 1] = x;
    if (i < count) {
      x = subtractAndDot(n_, x, v(i), v(i + 1), w);
    } else {
      cblas_daxpy(n_, -x, v(i), 1, w, 1);
    }
  }
  std::fill(coefficients + count, coefficients + l_, 0.0);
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
    // The norm and the weighted norm of the pending vector in one pass.
    const double* pending = v(succ(p));
    double squares = 0.0, weighted = 0.0;
#pragma omp simd reduction(+ : squares, weighted)
    for (int i = 0; i < n_; ++i) {
      const double e = pending[i] * w[i];
      squares += pending[i] * pending[i];
      weighted += e * e;
    }
    H(j + 1, p) = std::sqrt(squares);
    estimate += std::fabs(x[p]) * std::sqrt(weighted / n_);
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
  for (int i = 0; i < n_; ++i) point.scratch[i] = point.y[i] + delta * vin[i];
  ++counters_->rhsCalls;
  problem_.rhs(problem_.n, &point.t, point.scratch, out, problem_.realParam, problem_.intParam);
  const double inverse = 1.0 / delta;
  for (int i = 0; i < n_; ++i) out[i] = (out[i] - point.f0[i]) * inverse;
}

}  // namespace tes
