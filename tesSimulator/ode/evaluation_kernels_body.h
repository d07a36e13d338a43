// The loops of the compiled evaluation. No include guard: this file is
// included once per instruction set, by a file that has included the
// headers below and set the target options of its set, and that defines
// TES_KERNEL_NAMESPACE (the set's own namespace: its functions must not
// meet those of another set at link time), TES_KERNEL_LANES (doubles per
// vector register), TES_VECTOR_RUNS (whether runs of terms are taken a
// register at a time) and TES_KERNEL_NAME.
//
// Rows taken together in a register are computed lane by lane exactly as
// each row alone, with the same operations in the same order, so the width
// of the registers changes no bit of any result.

namespace Tessura {
namespace TES_KERNEL_NAMESPACE {
namespace {

// Calls body(std::integral_constant<int, W>) for the block width, so that
// the loops over a term's rows have a fixed length.
template <typename Body>
void withWidth(int width, Body&& body) {
  switch (width) {
    case 2:
      body(std::integral_constant<int, 2>());
      break;
    case 3:
      body(std::integral_constant<int, 3>());
      break;
    case 4:
      body(std::integral_constant<int, 4>());
      break;
    case 5:
      body(std::integral_constant<int, 5>());
      break;
    case 6:
      body(std::integral_constant<int, 6>());
      break;
    default:
      break;
  }
}

// --- exchange rows: out[own] += Σ k (x(other) − x(own)) ---

// Exchange rows of the flagged path (the integrated ones are lines): the
// other row is read by its flag.
void rhsExchange(const ExchangeRows& rows, int firstRow, int endRow, const double* y, const double* fixedValues,
                 double* out) {
  const int* other = rows.other.data();
  const double* k = rows.rate.data();
  const std::uint8_t* fixed = rows.otherFixed.data();
  for (int r = firstRow; r < endRow; ++r) {
    const int o = rows.own[static_cast<std::size_t>(r)];
    const double yo = y[o];
    double sum = 0.0;
    const int end = rows.start[static_cast<std::size_t>(r) + 1];
    for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t)
      sum += k[t] * ((fixed[t] != 0 ? fixedValues[other[t]] : y[other[t]]) - yo);
    out[o] += sum;
  }
}

void jacvExchange(const ExchangeRows& rows, int firstRow, int endRow, const double* v, double* out) {
  const int* other = rows.other.data();
  const double* k = rows.rate.data();
  const std::uint8_t* fixed = rows.otherFixed.data();
  for (int r = firstRow; r < endRow; ++r) {
    const int o = rows.own[static_cast<std::size_t>(r)];
    const double vo = v[o];
    double sum = 0.0;
    const int end = rows.start[static_cast<std::size_t>(r) + 1];
    // A fixed other row has no column: only the own row's part counts.
    for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t)
      sum += k[t] * ((fixed[t] != 0 ? 0.0 : v[other[t]]) - vo);
    out[o] += sum;
  }
}

// Calls f(std::integral_constant<int, I>) for I = 0 … N − 1 in this order,
// written out, so that short fixed loops keep their operands in registers.
template <typename F, int... I>
[[gnu::always_inline]] inline void unrolled(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}
template <int N, typename F>
[[gnu::always_inline]] inline void unroll(F&& f) {
  unrolled(f, std::make_integer_sequence<int, N>());
}

// One vector register of doubles; each lane is computed as it would be
// alone.
constexpr int kLanes = TES_KERNEL_LANES;
// With two lanes, a pair of terms computed apart is as fast as a register
// of them (measured), and keeps the code the compiler made before.
constexpr bool kVectorRuns = TES_VECTOR_RUNS;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
[[gnu::always_inline]] inline Lanes loadLanes(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void storeLanes(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline Lanes broadcast(double x) {
  Lanes v;
  for (int i = 0; i < kLanes; ++i) v[i] = x;
  return v;
}
// x[0], or the lanes x[0 … kLanes − 1], as V is double or Lanes.
template <typename V>
[[gnu::always_inline]] inline V loadAs(const double* x) {
  if constexpr (std::is_same_v<V, Lanes>) {
    return loadLanes(x);
  } else {
    return x[0];
  }
}

// The rates of a line, as its shape keeps them (ExchangeLines::Rates): the
// rate of term t of row j, alone or for the rows j … j + kLanes − 1.
template <ExchangeLines::Rates R>
struct LineRates {
  const double* k;
  std::ptrdiff_t columnStride;
  double at(int t, int j) const {
    if constexpr (R == ExchangeLines::Rates::Shared) return k[0];
    if constexpr (R == ExchangeLines::Rates::PerRow) return k[j];
    return k[t * columnStride + j];
  }
  Lanes lanes(int t, int j) const {
    if constexpr (R == ExchangeLines::Rates::Shared) return broadcast(k[0]);
    if constexpr (R == ExchangeLines::Rates::PerRow) return loadLanes(k + j);
    return loadLanes(k + t * columnStride + j);
  }
};

// The sums of the rows j … j + kLanes − 1 of a line (T terms each) in
// their lanes, each formed term by term as a row alone would form it.
template <int T, ExchangeLines::Rates R>
[[gnu::always_inline]] inline Lanes lineLanes(const int* off, LineRates<R> rates, const double* own, int j) {
  const Lanes c = loadLanes(own + j);
  Lanes sum = broadcast(0.0);
  if constexpr (R != ExchangeLines::Rates::PerTerm) {
    const Lanes k = rates.lanes(0, j);
    unroll<T>([&](auto t) { sum += k * (loadLanes(own + j + off[t]) - c); });
  } else {
    unroll<T>([&](auto t) { sum += rates.lanes(t, j) * (loadLanes(own + j + off[t]) - c); });
  }
  return sum;
}

// One line of `length` rows from `first` with T terms each (T = 0: any
// number, `terms`). `x` is y for the right-hand side and v for J·v, whose
// exchange part has the same form. Rows are independent: two registers of
// rows are taken at a time, each row with its own sum formed in term order,
// as a row alone would be. A rate that all terms of a row share is loaded
// once for them.
template <int T, ExchangeLines::Rates R>
void lineRun(const int* offsets, LineRates<R> rates, int terms, int first, int length, const double* x,
             double* out) {
  const double* own = x + first;
  double* o = out + first;
  int j = 0;
  if constexpr (T > 0) {
    int off[T];
    unroll<T>([&](auto t) { off[t] = offsets[t]; });
    for (; j + 2 * kLanes <= length; j += 2 * kLanes) {
      const Lanes sum0 = lineLanes<T>(off, rates, own, j);
      const Lanes sum1 = lineLanes<T>(off, rates, own, j + kLanes);
      storeLanes(o + j, loadLanes(o + j) + sum0);
      storeLanes(o + j + kLanes, loadLanes(o + j + kLanes) + sum1);
    }
    for (; j + kLanes <= length; j += kLanes) storeLanes(o + j, loadLanes(o + j) + lineLanes<T>(off, rates, own, j));
    for (; j < length; ++j) {
      const double c = own[j];
      double sum = 0.0;
      unroll<T>([&](auto t) { sum += rates.at(t, j) * (own[j + off[t]] - c); });
      o[j] += sum;
    }
  } else {
    for (; j < length; ++j) {
      const double c = own[j];
      double sum = 0.0;
      for (int t = 0; t < terms; ++t) sum += rates.at(t, j) * (own[j + offsets[t]] - c);
      o[j] += sum;
    }
  }
}

// A line of T terms per row (0: any number) with the rates of its shape.
template <int T>
void lineRunWithRates(ExchangeLines::Rates form, const int* offsets, const double* rates, int columnStride, int terms,
                      int first, int length, const double* x, double* out) {
  switch (form) {
    case ExchangeLines::Rates::Shared:
      lineRun<T>(offsets, LineRates<ExchangeLines::Rates::Shared>{rates, columnStride}, terms, first, length, x, out);
      break;
    case ExchangeLines::Rates::PerRow:
      lineRun<T>(offsets, LineRates<ExchangeLines::Rates::PerRow>{rates, columnStride}, terms, first, length, x, out);
      break;
    case ExchangeLines::Rates::PerTerm:
      lineRun<T>(offsets, LineRates<ExchangeLines::Rates::PerTerm>{rates, columnStride}, terms, first, length, x,
                 out);
      break;
  }
}

// --- all participants integrated: no flag is looked at ---

// The terms of one run: out[pos[r] + shift] += part(r, flux(pos, k, shift)),
// part(r, f) being w[r] × f, in term order. The terms of a pairwise run are
// taken a register of them (kVectorRuns) or two at a time, participant by
// participant: their rows are apart, so every row receives the same
// additions in the same order, and a term's lane is computed as the term
// alone. Other runs are
// taken two terms at a time as well, the second term's rows written after
// the first's, which is the order of the terms one by one. A crossing run
// writes only the rows begin … end − 1.
template <int W, typename Flux, typename Part>
inline void addRun(const int* pos, double k, int stride, int length, bool crossing, bool pairwise, Flux& flux,
                   Part&& part, int begin, int end, double* out) {
  int j = 0, shift = 0;
  if (crossing) {
    for (; j < length; ++j, shift += stride) {
      const double f = flux(pos, k, shift);
      unroll<W>([&](auto r) {
        const int row = pos[r] + shift;
        if (row >= begin && row < end) out[row] += part(r, f);
      });
    }
    return;
  }
  if (pairwise && kVectorRuns) {
    const Lanes kk = broadcast(k);
    for (; j + kLanes <= length; j += kLanes, shift += kLanes) {
      const Lanes f = flux(pos, kk, shift);
      unroll<W>([&](auto r) {
        double* o = out + pos[r] + shift;
        storeLanes(o, loadLanes(o) + part(r, f));
      });
    }
  } else if (pairwise) {
    for (; j + 1 < length; j += 2, shift += 2) {
      const double f0 = flux(pos, k, shift), f1 = flux(pos, k, shift + 1);
      unroll<W>([&](auto r) {
        double* o = out + pos[r] + shift;
        o[0] += part(r, f0);
        o[1] += part(r, f1);
      });
    }
  } else {
    for (; j + 1 < length; j += 2, shift += 2 * stride) {
      const double f0 = flux(pos, k, shift), f1 = flux(pos, k, shift + stride);
      unroll<W>([&](auto r) { out[pos[r] + shift] += part(r, f0); });
      unroll<W>([&](auto r) { out[pos[r] + shift + stride] += part(r, f1); });
    }
  }
  for (; j < length; ++j, shift += stride) {
    const double f = flux(pos, k, shift);
    unroll<W>([&](auto r) { out[pos[r] + shift] += part(r, f); });
  }
}

// Calls body(std::integral_constant<unsigned, S>) for a signs code S of
// width W (see TermRuns::signs).
template <int W, typename Body>
inline void withSigns(unsigned code, Body&& body) {
  if constexpr (W <= 3) {
    switch (code) {
      case 0: body(std::integral_constant<unsigned, 0>()); return;
      case 1: body(std::integral_constant<unsigned, 1>()); return;
      case 2: body(std::integral_constant<unsigned, 2>()); return;
      case 3: body(std::integral_constant<unsigned, 3>()); return;
      default: break;
    }
    if constexpr (W == 3) {
      switch (code) {
        case 4: body(std::integral_constant<unsigned, 4>()); return;
        case 5: body(std::integral_constant<unsigned, 5>()); return;
        case 6: body(std::integral_constant<unsigned, 6>()); return;
        case 7: body(std::integral_constant<unsigned, 7>()); return;
        default: break;
      }
    }
  }
}

// part(r, f) of a run whose weights are +1 or −1 (signs code S).
template <unsigned S>
struct SignedPart {
  template <typename R, typename V>
  V operator()(R, V f) const {
    if constexpr (((S >> R::value) & 1u) != 0) {
      return -f;
    } else {
      return f;
    }
  }
};

// Every term of every run. A weight of +1 or −1 adds or subtracts the flux
// itself: w × f is then exactly ±f, and x + (−f) is x − f, so the sums are
// those of the weighted form.
template <int W, typename Flux>
void addRunTerms(const TermRuns& runs, Flux&& flux, int begin, int end, double* out) {
  for (int u = 0; u < runs.runCount(); ++u) {
    const auto ui = static_cast<std::size_t>(u);
    const auto first = ui * W;
    int pos[W];
    double w[W];
    unroll<W>([&](auto r) {
      pos[r] = runs.position[first + r];
      w[r] = runs.weight[first + r];
    });
    const double k = runs.rate[ui];
    const int stride = runs.stride[ui];
    const int length = runs.length[ui];
    const bool crossing = runs.crossing[ui] != 0;
    const bool pairwise = runs.pairwise[ui] != 0;
    const unsigned code = runs.signs[ui];
    if (code == TermRuns::kWeighted) {
      addRun<W>(pos, k, stride, length, crossing, pairwise, flux, [&](auto r, auto f) { return w[r] * f; }, begin,
                end, out);
      continue;
    }
    withSigns<W>(code, [&](auto signs) {
      addRun<W>(pos, k, stride, length, crossing, pairwise, flux, SignedPart<decltype(signs)::value>(), begin, end,
                out);
    });
  }
}

template <int W>
void rhsIntegrated(const KindCode& code, const TermRuns& runs, int begin, int end, const double* y, double* out) {
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      addRunTerms<W>(
          runs, [&](const int* pos, auto k, int shift) { return k * loadAs<decltype(k)>(y + pos[a] + shift); },
          begin, end, out);
      break;
    case FluxShape::SecondOrder:
      addRunTerms<W>(
          runs,
          [&](const int* pos, auto k, int shift) {
            using V = decltype(k);
            return k * loadAs<V>(y + pos[a] + shift) * loadAs<V>(y + pos[c] + shift);
          },
          begin, end, out);
      break;
    case FluxShape::Exchange:  // see ExchangeLines
      break;
  }
}

template <int W>
void jacvIntegrated(const KindCode& code, const TermRuns& runs, int begin, int end, const double* y, const double* v,
                    double* out) {
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      addRunTerms<W>(
          runs, [&](const int* pos, auto k, int shift) { return k * loadAs<decltype(k)>(v + pos[a] + shift); },
          begin, end, out);
      break;
    case FluxShape::SecondOrder:
      addRunTerms<W>(
          runs,
          [&](const int* pos, auto k, int shift) {
            using V = decltype(k);
            return k * (loadAs<V>(y + pos[a] + shift) * loadAs<V>(v + pos[c] + shift) +
                        loadAs<V>(y + pos[c] + shift) * loadAs<V>(v + pos[a] + shift));
          },
          begin, end, out);
      break;
    case FluxShape::Exchange:  // see ExchangeLines
      break;
  }
}

// --- some participant fixed: each one read and written by its own flag ---

// The terms `terms` of the kind's flagged block, each written to its local
// rows among begin … end − 1.
template <int W>
void rhsFlagged(const KindCode& code, const std::vector<int>& terms, int begin, int end, const double* y,
                const double* fixedValues, double* out) {
  const CompiledBlock& b = code.flagged;
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  for (int t : terms) {
    const auto at = static_cast<std::size_t>(t) * W;
    const int* pos = b.position.data() + at;
    const double* w = b.weight.data() + at;
    const std::uint8_t* fx = b.fixed.data() + at;
    auto x = [&](int r) { return fx[r] != 0 ? fixedValues[pos[r]] : y[pos[r]]; };
    const double f = code.shape == FluxShape::FirstOrder ? k[t] * x(a) : k[t] * x(a) * x(c);
    for (int r = 0; r < W; ++r)
      if (fx[r] == 0 && pos[r] >= begin && pos[r] < end) out[pos[r]] += w[r] * f;
  }
}

template <int W>
void jacvFlagged(const KindCode& code, const std::vector<int>& terms, int begin, int end, const double* y,
                 const double* v, const double* fixedValues, double* out) {
  const CompiledBlock& b = code.flagged;
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  for (int t : terms) {
    const auto at = static_cast<std::size_t>(t) * W;
    const int* pos = b.position.data() + at;
    const double* w = b.weight.data() + at;
    const std::uint8_t* fx = b.fixed.data() + at;
    auto x = [&](int r) { return fx[r] != 0 ? fixedValues[pos[r]] : y[pos[r]]; };
    // The columns of fixed entries are absent: v is read at local positions
    // only.
    auto dv = [&](int r) { return fx[r] != 0 ? 0.0 : v[pos[r]]; };
    const double m = code.shape == FluxShape::FirstOrder ? k[t] * dv(a) : k[t] * (x(a) * dv(c) + x(c) * dv(a));
    for (int r = 0; r < W; ++r)
      if (fx[r] == 0 && pos[r] >= begin && pos[r] < end) out[pos[r]] += w[r] * m;
  }
}

// out[r] += Σ k (x(r + offset) − x(r)) over the rows of `lines`, lines of the
// shapes of `shapes`.
void evaluateLines(const ExchangeLines& shapes, const ExchangeLines& lines, const double* x, double* out) {
  for (int u = 0; u < lines.lineCount(); ++u) {
    const auto ui = static_cast<std::size_t>(u);
    const auto s = static_cast<std::size_t>(lines.lineShape[ui]);
    const int terms = shapes.offsetStart[s + 1] - shapes.offsetStart[s];
    const int* off = shapes.offset.data() + shapes.offsetStart[s];
    const int rows = shapes.shapeRows[s];
    const ExchangeLines::Rates form = shapes.shapeRates[s];
    // A line that starts inside its shape skips the shape's first rows.
    const double* k = shapes.rate.data() + shapes.rateStart[s] + (form == ExchangeLines::Rates::Shared ? 0 : lines.lineSkip[ui]);
    const int first = lines.lineFirst[ui], length = lines.lineLength[ui];
    switch (terms) {
      case 1:
        lineRunWithRates<1>(form, off, k, rows, terms, first, length, x, out);
        break;
      case 2:
        lineRunWithRates<2>(form, off, k, rows, terms, first, length, x, out);
        break;
      case 3:
        lineRunWithRates<3>(form, off, k, rows, terms, first, length, x, out);
        break;
      case 4:
        lineRunWithRates<4>(form, off, k, rows, terms, first, length, x, out);
        break;
      case 5:
        lineRunWithRates<5>(form, off, k, rows, terms, first, length, x, out);
        break;
      case 6:
        lineRunWithRates<6>(form, off, k, rows, terms, first, length, x, out);
        break;
      default:
        lineRunWithRates<0>(form, off, k, rows, terms, first, length, x, out);
        break;
    }
  }
}

void rightHandSideOfPiece(const KindCodes& kinds, const RowPiece& rows, const double* y, const double* fixedValues,
                          double* out) {
  std::fill(out + rows.begin, out + rows.end, 0.0);
  for (const PieceKindCode& entry : rows.kinds) {
    const KindCode& code = kinds[static_cast<std::size_t>(entry.kind)];
    if (code.shape == FluxShape::Exchange) {
      evaluateLines(code.integratedLines, entry.lines, y, out);
      rhsExchange(code.flaggedRows, entry.flaggedRowBegin, entry.flaggedRowEnd, y, fixedValues, out);
      continue;
    }
    withWidth(code.width, [&](auto w) {
      constexpr int W = decltype(w)::value;
      if (entry.runs.runCount() > 0) rhsIntegrated<W>(code, entry.runs, rows.begin, rows.end, y, out);
      if (!entry.flaggedTerms.empty())
        rhsFlagged<W>(code, entry.flaggedTerms, rows.begin, rows.end, y, fixedValues, out);
    });
  }
}

void jacobianTimesOfPiece(const KindCodes& kinds, const RowPiece& rows, const double* y, const double* v,
                          const double* fixedValues, double* out) {
  std::fill(out + rows.begin, out + rows.end, 0.0);
  for (const PieceKindCode& entry : rows.kinds) {
    const KindCode& code = kinds[static_cast<std::size_t>(entry.kind)];
    if (code.shape == FluxShape::Exchange) {
      evaluateLines(code.integratedLines, entry.lines, v, out);
      jacvExchange(code.flaggedRows, entry.flaggedRowBegin, entry.flaggedRowEnd, v, out);
      continue;
    }
    withWidth(code.width, [&](auto w) {
      constexpr int W = decltype(w)::value;
      if (entry.runs.runCount() > 0) jacvIntegrated<W>(code, entry.runs, rows.begin, rows.end, y, v, out);
      if (!entry.flaggedTerms.empty())
        jacvFlagged<W>(code, entry.flaggedTerms, rows.begin, rows.end, y, v, fixedValues, out);
    });
  }
}

}  // namespace

const EvaluationKernels kKernels = {TES_KERNEL_NAME, &rightHandSideOfPiece, &jacobianTimesOfPiece, &evaluateLines};

}  // namespace TES_KERNEL_NAMESPACE
}  // namespace Tessura
