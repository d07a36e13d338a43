#pragma once
// Solves the stage equations (hgi·I − J)·k = r of the integrator in one Krylov
// basis per step attempt, built from Jacobian-vector products by a multiple
// Arnoldi process: the remainder of every new right-hand side starts a further
// chain, and the chains are extended side by side. The projection of J − hgi·I
// is kept upper triangular by plane rotations; nothing n × n is ever formed.
#include "tesSimulator/tesRowmap/rowmap_callbacks.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"
#include "tesSimulator/tesRowmap/rowmap_work_layout.h"

#include <vector>

namespace tes {

// What the stage solver needs of the caller's problem.
struct RowmapProblem {
  const int* n = nullptr;
  RowmapRhs rhs = nullptr;
  RowmapJacv jacv = nullptr;
  bool useJacv = true;
  const double* realParam = nullptr;
  const int* intParam = nullptr;
};

// Statistics of one integrator call.
struct RowmapCounters {
  int steps = 0;
  int rejected = 0;
  int rhsCalls = 0;
  int jacvCalls = 0;
};

// The point of the current step at which J is taken.
struct RowmapPoint {
  double t = 0.0;
  const double* y = nullptr;
  const double* f0 = nullptr;
  double ynorm = 0.0;   // ‖y‖₂/√n, for the finite-difference increment
  double* scratch = nullptr;  // n entries for the finite-difference argument
};

// Rebuilds the rotation (cos, sin) from the compact number rho that DROTG leaves.
void rowmapRotation(double rho, double* c, double* s);

class KrylovStageSolver {
 public:
  static constexpr int kSingular = -1;

  // Binds the solver to the workspace of one call. thresholdRow: timeDependent
  // (0 or 1) + 2 for method 6; u is the machine precision of the singularity test.
  void bind(const RowmapWorkLayout& layout, double* work, int* iwork, int thresholdRow, double u,
            const RowmapProblem& problem, RowmapCounters& counters);

  // Empties the basis at the start of a step attempt.
  void reset();

  // k ≈ (hgi·I − J)⁻¹·r for stage 1..4; r is overwritten, z is the stage's
  // coordinate vector (l entries), w the error weights. Returns 0, or kSingular
  // when the projected matrix is singular.
  int rowmapStageSolve(int stage, double* r, double* k, double tolerance, double hgi, double* z,
                       const double* w, const RowmapPoint& point);

  // The same, with the coupling to the earlier stages removed in the pass that
  // forms k: k = V·x − Σ coefficients[c]·earlier[c] over c < earlierCount.
  // sums, when given, are those the pass that formed r took of it.
  int rowmapStageSolve(int stage, double* r, double* k, double tolerance, double hgi, double* z,
                       const double* w, const RowmapPoint& point, int earlierCount,
                       const double* const* earlier, const double* coefficients,
                       const rowmapkernels::StageRhsSums* sums = nullptr);

  // The vector a new right-hand side's first product is taken with (basis
  // vector 1), or null while the basis is empty.
  const double* firstBasisVector() const { return m_ >= 1 ? basis_ : nullptr; }

  int finishedPositions() const { return m_; }
  int chains() const { return chains_; }

 private:
  double* v(int i) const { return basis_ + static_cast<std::ptrdiff_t>(i - 1) * n_; }
  double& H(int i, int j) const { return projected_[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * l_]; }
  int& succ(int p) const { return successors_[p - 1]; }
  // Smallest p in 1..last whose successor is at least (or beyond) position j; j when none.
  int firstReaching(int j, int last, bool strictlyBeyond) const;

  void rowmapArnoldiStep(int j, double* z, double hgi, const double* w, const RowmapPoint& point);
  // z := the solution of the upper triangular projected system of order j.
  void solveProjected(int j, double* z) const;
  void rowmapFinishVector(int j, const double* w);
  // Returns the norms of the reduced vector (weighted by weights unless null).
  // firstDot, when given, is v(1)·w, already taken.
  rowmapkernels::Norms rowmapOrthogonalize(double* w, int count, double* coefficients, const double* weights,
                                           const double* firstDot = nullptr) const;
  // ‖a‖₂ from its sum of squares.
  double rootOfSquares(double squares, const double* a) const;
  double rowmapResidual(int j, const double* z, double hgi, const double* w);
  void rowmapFdJacv(const double* v, double* out, const RowmapPoint& point);
  void jacobianTimes(const double* v, double* out, const RowmapPoint& point);

  int n_ = 0;
  int l_ = 0;
  double* basis_ = nullptr;
  double* projected_ = nullptr;
  int* successors_ = nullptr;
  int thresholdRow_ = 0;
  double u_ = 1e-16;
  RowmapProblem problem_;
  RowmapCounters* counters_ = nullptr;
  std::vector<double> trailing_;  // back substitution of the residual estimate
  // Norms of the pending vectors, by position, taken in the pass that last
  // changed them, so the residual estimate need not read them again.
  std::vector<rowmapkernels::Norms> pendingNorms_;
  std::vector<char> pendingNormsKnown_;
  const double* normWeights_ = nullptr;  // the weights the known norms were taken with

  int m_ = 0;
  int chains_ = 1;
};

}  // namespace tes
