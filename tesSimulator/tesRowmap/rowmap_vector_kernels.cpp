#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

#include "common/usable_cores.h"
#include "tesSimulator/tesRowmap/worker_team.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace tes::rowmapkernels {

namespace {

std::atomic<int> threadLimitSetting{0};

// Each thread takes at least this many pieces: on shorter vectors, waking
// the threads and gathering their caches' work costs more than they save.
constexpr int kPiecesPerThread = 3;

int defaultThreadLimit() {
  // The cores this process may run on (fewer under a tight process limit);
  // taken once, as short vectors ask at every pass.
  static const int limit = std::clamp(tes::parallelWidth(), 1, kDefaultThreadLimit);
  return limit;
}

// Two doubles, one register of the baseline instruction set. A block of eight
// entries is four of them; sums of products are kept in eight partial sums.
// The loops over the parts of a block and over a group of vectors are unrolled
// so the partial sums stay in registers.
typedef double Lanes __attribute__((vector_size(16)));
constexpr int kWidth = 2;
constexpr int kParts = 4;
constexpr int kBlock = kParts * kWidth;

// Loads and stores of two entries at any double's address. Typed as doubles,
// not bytes: a byte copy could alias anything, and the compiler would then
// reload every vector's address from memory after each store.
typedef double UnalignedLanes __attribute__((vector_size(16), aligned(alignof(double))));
inline Lanes load(const double* p) { return *reinterpret_cast<const UnalignedLanes*>(p); }
inline void store(double* p, Lanes v) { *reinterpret_cast<UnalignedLanes*>(p) = v; }
inline Lanes broadcast(double x) { return Lanes{x, x}; }

// Eight partial sums plus one per entry after the last full block, always
// added up in the same order.
struct Partial {
  Lanes part[kParts] = {};
  double tail[kBlock] = {};

  double total() const {
    const Lanes s = (part[0] + part[1]) + (part[2] + part[3]);
    double rest = 0.0;
    for (double t : tail) rest += t;
    return (s[0] + s[1]) + rest;
  }
};

// The one pass every kernel makes over the entries [begin, end) of a piece:
// block(q, at) for the q-th register of each full block of eight entries (at
// its first entry), then tail(t, i) for the entries after the last full block
// (t counting from 0 there). Pieces start on a block, so only the last piece
// of a vector has a tail. Always inlined: the partial sums must stay in
// registers, not behind a reference.
template <typename Block, typename Tail>
[[gnu::always_inline]] inline void sweep(int begin, int end, Block&& block, Tail&& tail) {
  const int blocked = end - (end - begin) % kBlock;
  for (int i = begin; i < blocked; i += kBlock) {
    #pragma GCC unroll 4
    for (int q = 0; q < kParts; ++q) block(q, i + q * kWidth);
  }
  for (int i = blocked; i < end; ++i) tail(i - blocked, i);
}

// w = w − x·a on the register at `at`, resp. on entry i; returns the new value.
inline Lanes subtractAt(Lanes xs, const double* a, double* w, int at) {
  const Lanes wi = load(w + at) - xs * load(a + at);
  store(w + at, wi);
  return wi;
}
inline double subtractAt(double x, const double* a, double* w, int i) {
  const double wi = w[i] - x * a[i];
  w[i] = wi;
  return wi;
}

template <bool Weighted>
Norms subtractAndNormsOf(int n, double x, const double* a, const double* weights, double* w) {
  double totals[2];
  sumOverPieces<2>(n, totals, [&](int begin, int end, double* sums) {
    Partial squares, weighted;
    const Lanes xs = broadcast(x);
    sweep(
        begin, end,
        [&](int q, int at) {
          const Lanes wi = subtractAt(xs, a, w, at);
          squares.part[q] += wi * wi;
          if (Weighted) {
            const Lanes e = wi * load(weights + at);
            weighted.part[q] += e * e;
          }
        },
        [&](int t, int i) {
          const double wi = subtractAt(x, a, w, i);
          squares.tail[t] += wi * wi;
          if (Weighted) {
            const double e = wi * weights[i];
            weighted.tail[t] += e * e;
          }
        });
    sums[0] = squares.total();
    sums[1] = weighted.total();
  });
  return {totals[0], totals[1]};
}

template <int Count>
void scaleAndDotsOf(int n, bool scaled, double scale, double* v, double* const* others, double* dots) {
  constexpr int kSums = Count > 0 ? Count : 1;
  double totals[kSums];
  sumOverPieces<kSums>(n, totals, [&](int begin, int end, double* sums) {
    Partial p[kSums];
    const Lanes s = broadcast(scale);
    sweep(
        begin, end,
        [&](int q, int at) {
          Lanes vi = load(v + at);
          if (scaled) {
            vi = s * vi;
            store(v + at, vi);
          }
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) p[c].part[q] += vi * load(others[c] + at);
        },
        [&](int t, int i) {
          if (scaled) v[i] = scale * v[i];
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) p[c].tail[t] += v[i] * others[c][i];
        });
    #pragma GCC unroll 4
    for (int c = 0; c < kSums; ++c) sums[c] = p[c].total();
  });
  #pragma GCC unroll 4
  for (int c = 0; c < Count; ++c) dots[c] = totals[c];
}

template <int Count>
void subtractFromEachOf(int n, const double* v, double* const* others, const double* g, const double* weights,
                        Norms* result) {
  double totals[2 * Count];
  sumOverPieces<2 * Count>(n, totals, [&](int begin, int end, double* sums) {
    Partial squares[Count], weighted[Count];
    Lanes gs[Count];
    #pragma GCC unroll 4
    for (int c = 0; c < Count; ++c) gs[c] = broadcast(g[c]);
    sweep(
        begin, end,
        [&](int q, int at) {
          const Lanes vi = load(v + at), wi = load(weights + at);
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) {
            const Lanes o = load(others[c] + at) - gs[c] * vi;
            store(others[c] + at, o);
            squares[c].part[q] += o * o;
            const Lanes e = o * wi;
            weighted[c].part[q] += e * e;
          }
        },
        [&](int t, int i) {
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) {
            const double o = others[c][i] - g[c] * v[i];
            others[c][i] = o;
            squares[c].tail[t] += o * o;
            const double e = o * weights[i];
            weighted[c].tail[t] += e * e;
          }
        });
    #pragma GCC unroll 4
    for (int c = 0; c < Count; ++c) {
      sums[2 * c] = squares[c].total();
      sums[2 * c + 1] = weighted[c].total();
    }
  });
  #pragma GCC unroll 4
  for (int c = 0; c < Count; ++c) result[c] = {totals[2 * c], totals[2 * c + 1]};
}

template <int Count, bool WithDot>
StageRhsSums formStageRhsOf(int n, double hgi, const double* f, const double* const* earlier,
                            const double* coefficients, const double* dotWith, double* r) {
  double totals[2];
  sumOverPieces<2>(n, totals, [&](int begin, int end, double* sums) {
    Partial squares, product;
    const Lanes h = broadcast(hgi);
    Lanes cs[Count > 0 ? Count : 1];
    #pragma GCC unroll 4
    for (int c = 0; c < Count; ++c) cs[c] = broadcast(coefficients[c]);
    sweep(
        begin, end,
        [&](int q, int at) {
          Lanes s = load(f + at);
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) s = s + cs[c] * load(earlier[c] + at);
          const Lanes ri = h * s;
          store(r + at, ri);
          squares.part[q] += ri * ri;
          if (WithDot) product.part[q] += load(dotWith + at) * ri;
        },
        [&](int t, int i) {
          double s = f[i];
          #pragma GCC unroll 4
          for (int c = 0; c < Count; ++c) s = s + coefficients[c] * earlier[c][i];
          const double ri = hgi * s;
          r[i] = ri;
          squares.tail[t] += ri * ri;
          if (WithDot) product.tail[t] += dotWith[i] * ri;
        });
    sums[0] = squares.total();
    sums[1] = WithDot ? product.total() : 0.0;
  });
  StageRhsSums result;
  result.squares = totals[0];
  if (WithDot) {
    result.dotWith = dotWith;
    result.firstDot = totals[1];
  }
  return result;
}

template <int Count>
StageRhsSums formStageRhsWith(int n, double hgi, const double* f, const double* const* earlier,
                              const double* coefficients, const double* dotWith, double* r) {
  return dotWith ? formStageRhsOf<Count, true>(n, hgi, f, earlier, coefficients, dotWith, r)
                 : formStageRhsOf<Count, false>(n, hgi, f, earlier, coefficients, dotWith, r);
}

// out = sum − Σ over c of coefficients[c]·earlier[c] (in order of c) on the
// entries start .. start + length of out and earlier; sum holds the piece.
template <int Count>
void subtractCoupling(int start, int length, const double* sum, const double* const* earlier,
                      const double* coefficients, double* out) {
  const double* e[Count];
  Lanes cs[Count];
  #pragma GCC unroll 4
  for (int c = 0; c < Count; ++c) {
    e[c] = earlier[c] + start;
    cs[c] = broadcast(coefficients[c]);
  }
  double* o = out + start;
  const int end = length - length % kWidth;
  for (int i = 0; i < end; i += kWidth) {
    Lanes correction = cs[0] * load(e[0] + i);
    #pragma GCC unroll 4
    for (int c = 1; c < Count; ++c) correction = correction + cs[c] * load(e[c] + i);
    store(o + i, load(sum + i) - correction);
  }
  for (int i = end; i < length; ++i) {
    double correction = coefficients[0] * e[0][i];
    #pragma GCC unroll 4
    for (int c = 1; c < Count; ++c) correction += coefficients[c] * e[c][i];
    o[i] = sum[i] - correction;
  }
}

// One piece of out = Σ x[i]·vectors[i] − Σ coefficients[c]·earlier[c]: the
// piece's sum stays in the first- and second-level caches while the vectors
// stream through it, four at a time; each entry still adds the products in
// order.
void combinePiece(int start, int length, int count, const double* vectors, long stride, const double* x,
                  int earlierCount, const double* const* earlier, const double* coefficients, double* out) {
  double sum[kPiece];
  const int end = length - length % kWidth;
  int i = 0;
  if (count == 0) {
    std::memset(sum, 0, sizeof(double) * length);
  } else {
    const double* v = vectors + start;
    const Lanes xs = broadcast(x[0]);
    for (int e = 0; e < end; e += kWidth) store(sum + e, xs * load(v + e));
    for (int e = end; e < length; ++e) sum[e] = x[0] * v[e];
    i = 1;
  }
  for (; i + 4 <= count; i += 4) {
    const double* v0 = vectors + i * stride + start;
    const double *v1 = v0 + stride, *v2 = v1 + stride, *v3 = v2 + stride;
    const Lanes x0 = broadcast(x[i]), x1 = broadcast(x[i + 1]), x2 = broadcast(x[i + 2]), x3 = broadcast(x[i + 3]);
    for (int e = 0; e < end; e += kWidth) {
      Lanes s = load(sum + e) + x0 * load(v0 + e);
      s = s + x1 * load(v1 + e);
      s = s + x2 * load(v2 + e);
      s = s + x3 * load(v3 + e);
      store(sum + e, s);
    }
    for (int e = end; e < length; ++e) {
      double s = sum[e] + x[i] * v0[e];
      s = s + x[i + 1] * v1[e];
      s = s + x[i + 2] * v2[e];
      sum[e] = s + x[i + 3] * v3[e];
    }
  }
  for (; i < count; ++i) {
    const double* v = vectors + i * stride + start;
    const Lanes xs = broadcast(x[i]);
    for (int e = 0; e < end; e += kWidth) store(sum + e, load(sum + e) + xs * load(v + e));
    for (int e = end; e < length; ++e) sum[e] += x[i] * v[e];
  }
  switch (earlierCount) {
    case 0: std::memcpy(out + start, sum, sizeof(double) * length); break;
    case 1: subtractCoupling<1>(start, length, sum, earlier, coefficients, out); break;
    case 2: subtractCoupling<2>(start, length, sum, earlier, coefficients, out); break;
    default: subtractCoupling<3>(start, length, sum, earlier, coefficients, out); break;
  }
}

}  // namespace

void setThreadLimit(int threads) { threadLimitSetting.store(std::max(threads, 0), std::memory_order_relaxed); }

int threadLimit() {
  const int setting = threadLimitSetting.load(std::memory_order_relaxed);
  return setting > 0 ? setting : defaultThreadLimit();
}

void runPieces(int pieces, void (*piece)(void* context, int p), void* context) {
  const int threads = pieces < 2 * kPiecesPerThread ? 1 : std::min(threadLimit(), pieces / kPiecesPerThread);
  if (threads <= 1) {
    for (int p = 0; p < pieces; ++p) piece(context, p);
    return;
  }
  // Which thread takes a piece never changes a result.
  runOnTeam(pieces, threads, piece, context);
}

double* pieceSums(int count) {
  thread_local std::vector<double> sums;
  if (sums.size() < static_cast<std::size_t>(count)) sums.resize(static_cast<std::size_t>(count));
  return sums.data();
}

StageRhsSums formStageRhs(int n, double hgi, const double* f, int count, const double* const* earlier,
                          const double* coefficients, const double* dotWith, double* r) {
  switch (count) {
    case 0: return formStageRhsWith<0>(n, hgi, f, earlier, coefficients, dotWith, r);
    case 1: return formStageRhsWith<1>(n, hgi, f, earlier, coefficients, dotWith, r);
    case 2: return formStageRhsWith<2>(n, hgi, f, earlier, coefficients, dotWith, r);
    default: return formStageRhsWith<3>(n, hgi, f, earlier, coefficients, dotWith, r);
  }
}

double dot(int n, const double* a, const double* b) {
  double total;
  sumOverPieces<1>(n, &total, [&](int begin, int end, double* sums) {
    Partial p;
    sweep(
        begin, end, [&](int q, int at) { p.part[q] += load(a + at) * load(b + at); },
        [&](int t, int i) { p.tail[t] += a[i] * b[i]; });
    sums[0] = p.total();
  });
  return total;
}

double subtractAndDot(int n, double x, const double* a, const double* b, double* w) {
  double total;
  sumOverPieces<1>(n, &total, [&](int begin, int end, double* sums) {
    Partial p;
    const Lanes xs = broadcast(x);
    sweep(
        begin, end,
        [&](int q, int at) { p.part[q] += load(b + at) * subtractAt(xs, a, w, at); },
        [&](int t, int i) { p.tail[t] += b[i] * subtractAt(x, a, w, i); });
    sums[0] = p.total();
  });
  return total;
}

Norms subtractAndNorms(int n, double x, const double* a, const double* weights, double* w) {
  return weights ? subtractAndNormsOf<true>(n, x, a, weights, w) : subtractAndNormsOf<false>(n, x, a, weights, w);
}

Norms norms(int n, const double* a, const double* weights) {
  double totals[2];
  sumOverPieces<2>(n, totals, [&](int begin, int end, double* sums) {
    Partial squares, weighted;
    sweep(
        begin, end,
        [&](int q, int at) {
          const Lanes ai = load(a + at);
          squares.part[q] += ai * ai;
          const Lanes e = ai * load(weights + at);
          weighted.part[q] += e * e;
        },
        [&](int t, int i) {
          squares.tail[t] += a[i] * a[i];
          const double e = a[i] * weights[i];
          weighted.tail[t] += e * e;
        });
    sums[0] = squares.total();
    sums[1] = weighted.total();
  });
  return {totals[0], totals[1]};
}

void scaleAndDots(int n, bool scaled, double scale, double* v, int count, double* const* others, double* dots) {
  switch (count) {
    case 0: scaleAndDotsOf<0>(n, scaled, scale, v, others, dots); break;
    case 1: scaleAndDotsOf<1>(n, scaled, scale, v, others, dots); break;
    case 2: scaleAndDotsOf<2>(n, scaled, scale, v, others, dots); break;
    case 3: scaleAndDotsOf<3>(n, scaled, scale, v, others, dots); break;
    default: scaleAndDotsOf<kMaxGroup>(n, scaled, scale, v, others, dots); break;
  }
}

void subtractFromEach(int n, const double* v, int count, double* const* others, const double* g,
                      const double* weights, Norms* result) {
  switch (count) {
    case 0: break;
    case 1: subtractFromEachOf<1>(n, v, others, g, weights, result); break;
    case 2: subtractFromEachOf<2>(n, v, others, g, weights, result); break;
    case 3: subtractFromEachOf<3>(n, v, others, g, weights, result); break;
    default: subtractFromEachOf<kMaxGroup>(n, v, others, g, weights, result); break;
  }
}

void combine(int n, int count, const double* vectors, long stride, const double* x, int earlierCount,
             const double* const* earlier, const double* coefficients, double* out) {
  forPieces(n, [&](int begin, int end) {
    combinePiece(begin, end - begin, count, vectors, stride, x, earlierCount, earlier, coefficients, out);
  });
}

}  // namespace tes::rowmapkernels
