#pragma once
// The vector passes of the Krylov process. The vectors are large and the work
// per entry small, so each routine does in one sweep over memory what would
// otherwise take several. Every entry is computed with the same operations in
// the same order as the unfused form; only the sums of products are split into
// pieces (below) and, within a piece, into eight partial sums, always combined
// in the same order, so results depend neither on the vector width the
// compiler uses nor on the number of threads.
namespace tes::rowmapkernels {

// The most vectors one multi-vector pass takes at a time.
constexpr int kMaxGroup = 4;

// A pass goes over a vector in pieces of this many entries, split among
// several threads when the vector is long. Sums are taken
// piece by piece and the pieces' sums added in order of the pieces, so every
// result depends on the vector's length alone, never on the number of
// threads; a vector of one piece is summed as a whole.
constexpr int kPiece = 8192;

// The most threads a pass may use from now on: 1 keeps every pass on the
// calling thread, 0 restores the default (the cores the process may run on,
// at most kDefaultThreadLimit: the passes are limited by memory bandwidth,
// which a few cores already fill). Results do not depend on it.
constexpr int kDefaultThreadLimit = 4;
void setThreadLimit(int threads);
int threadLimit();

// Calls piece(context, p) for every piece p of [0, pieces), each exactly once,
// on up to threadLimit() threads, each taking three pieces at least (a vector
// shorter than six pieces stays on the calling thread); returns when all are
// done.
void runPieces(int pieces, void (*piece)(void* context, int p), void* context);

inline int pieceCount(int n) { return n <= 0 ? 0 : (n - 1) / kPiece + 1; }

// body(begin, end) for the pieces [begin, end) of [0, n), side by side on
// several threads when there are several pieces.
template <typename Body>
void forPieces(int n, Body&& body) {
  if (n <= kPiece) {  // one piece: no thread to ask for
    body(0, n);
    return;
  }
  struct Context {
    Body& body;
    int n;
  } context{body, n};
  runPieces(
      pieceCount(n),
      [](void* c, int p) {
        Context& self = *static_cast<Context*>(c);
        const int begin = p * kPiece;
        self.body(begin, self.n - begin < kPiece ? self.n : begin + kPiece);
      },
      &context);
}

// Per-piece storage of sums, owned by the calling thread and reused by its
// later passes, so a pass allocates nothing once the longest vector has been
// seen.
double* pieceSums(int count);

// totals[k] = Σ over the pieces of the sums body(begin, end, sums) writes into
// sums[0 .. K), added in order of the pieces. One piece writes the totals
// directly.
template <int K, typename Body>
void sumOverPieces(int n, double* totals, Body&& body) {
  const int pieces = pieceCount(n);
  if (pieces <= 1) {
    body(0, n, totals);
    return;
  }
  double* sums = pieceSums(pieces * K);
  forPieces(n, [&](int begin, int end) { body(begin, end, sums + static_cast<long>(begin / kPiece) * K); });
  for (int k = 0; k < K; ++k) {
    double total = sums[k];
    for (int p = 1; p < pieces; ++p) total += sums[static_cast<long>(p) * K + k];
    totals[k] = total;
  }
}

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
