#pragma once
// The vector passes of the Krylov process. The vectors are large and the work
// per entry small, so each routine does in one sweep over memory what would
// otherwise take several. Every entry is computed with the same operations in
// the same order as the unfused form; only the sums of products are split into
// eight partial sums, always combined in the same order, so results do not
// depend on the vector width the compiler uses.
namespace tes::rowmapkernels {

// The most vectors one multi-vector pass takes at a time.
constexpr int kMaxGroup = 4;

// Sums of squares of a vector and of its entries multiplied by weights.
struct Norms {
  double squares = 0.0;
  double weighted = 0.0;
};

double dot(int n, const double* a, const double* b);

// What a stage right-hand side's own pass takes of it: its sum of squares and
// its product with one vector (the first basis vector), so the stage solver
// need not read it again for them.
struct StageRhsSums {
  double squares = 0.0;
  const double* dotWith = nullptr;  // the vector of firstDot, or null when none was taken
  double firstDot = 0.0;
};

// r = hgi·(f + Σ over c of coefficients[c]·earlier[c]) entry by entry, the
// products added in order of c (count ≤ 3); with the sums of r, its product
// taken with dotWith unless that is null. r may be f.
StageRhsSums formStageRhs(int n, double hgi, const double* f, int count, const double* const* earlier,
                          const double* coefficients, const double* dotWith, double* r);

// w = w − x·a; returns b·w of the updated w (one step of modified Gram-Schmidt
// and the product the next step needs).
double subtractAndDot(int n, double x, const double* a, const double* b, double* w);

// w = w − x·a; returns the norms of the updated w (only the sum of squares
// when weights is null).
Norms subtractAndNorms(int n, double x, const double* a, const double* weights, double* w);

Norms norms(int n, const double* a, const double* weights);

// When scale is given (scaled), v = scale·v first; then dots[c] = v·others[c]
// for the count (≤ kMaxGroup) others.
void scaleAndDots(int n, bool scaled, double scale, double* v, int count, double* const* others, double* dots);

// others[c] = others[c] − g[c]·v for each of the count (≤ kMaxGroup) others,
// with the norms of each updated vector in norms[c].
void subtractFromEach(int n, const double* v, int count, double* const* others, const double* g,
                      const double* weights, Norms* norms);

// out = Σ over i of x[i]·vectors[i] (in order of i, vectors stride apart)
// minus Σ over c of coefficients[c]·earlier[c] (in order of c, earlierCount ≤ 3),
// entry by entry.
void combine(int n, int count, const double* vectors, long stride, const double* x, int earlierCount,
             const double* const* earlier, const double* coefficients, double* out);

}  // namespace tes::rowmapkernels
