#include "tesSimulator/ode/code_tables.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "common/diagnostics.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tesRowmap/worker_team.h"

namespace Tessura {

void CompiledBlock::clear() {
  position.clear();
  weight.clear();
  rate.clear();
  fixed.clear();
}

void ExchangeRows::clear() {
  own.clear();
  start.assign(1, 0);
  other.clear();
  rate.clear();
  otherFixed.clear();
}

void ExchangeRows::gather(const CompiledBlock& block, int ownAt, bool flagged) {
  clear();
  const int otherAt = 1 - ownAt;
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(block.count()));
  for (int t = 0; t < block.count(); ++t)
    if (!flagged || block.fixed[static_cast<std::size_t>(2 * t + ownAt)] == 0) order.push_back(t);
  auto ownOf = [&](int t) { return block.position[static_cast<std::size_t>(2 * t + ownAt)]; };
  // Terms of one row keep their list order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ownOf(a) < ownOf(b); });
  other.reserve(order.size());
  rate.reserve(order.size());
  for (int t : order) {
    if (own.empty() || own.back() != ownOf(t)) {
      if (!own.empty()) start.push_back(static_cast<int>(other.size()));
      own.push_back(ownOf(t));
    }
    const auto i = static_cast<std::size_t>(2 * t + otherAt);
    other.push_back(block.position[i]);
    rate.push_back(block.rate[static_cast<std::size_t>(t)]);
    if (flagged) otherFixed.push_back(block.fixed[i]);
  }
  if (!own.empty()) start.push_back(static_cast<int>(other.size()));
}

void TermRuns::clear() {
  position.clear();
  weight.clear();
  rate.clear();
  stride.clear();
  length.clear();
  pairwise.clear();
  crossing.clear();
}

void TermRuns::appendPart(const TermRuns& from, int width, int u, int first, int count, bool crosses) {
  const auto w = static_cast<std::size_t>(width);
  const auto at = static_cast<std::size_t>(u) * w;
  const int step = from.stride[static_cast<std::size_t>(u)];
  const int shift = first * step;
  for (std::size_t r = 0; r < w; ++r) {
    position.push_back(from.position[at + r] + shift);
    weight.push_back(from.weight[at + r]);
  }
  rate.push_back(from.rate[static_cast<std::size_t>(u)]);
  stride.push_back(count > 1 ? step : 0);
  length.push_back(count);
  pairwise.push_back(count > 1 && !crosses ? from.pairwise[static_cast<std::size_t>(u)] : 0);
  crossing.push_back(crosses ? 1 : 0);
}

namespace {

// Whether evaluating the terms of a block in `order` adds to every row in
// the block's own term order.
bool keepsRowOrder(const std::vector<int>& order, const CompiledBlock& block, int width, int rows) {
  const auto w = static_cast<std::size_t>(width);
  std::vector<int> lastTerm(static_cast<std::size_t>(rows), -1);
  for (int t : order)
    for (std::size_t r = 0; r < w; ++r) {
      int& last = lastTerm[static_cast<std::size_t>(block.position[static_cast<std::size_t>(t) * w + r])];
      if (last > t) return false;
      last = t;
    }
  return true;
}

}  // namespace

void TermRuns::gather(const CompiledBlock& block, int width) {
  clear();
  const auto w = static_cast<std::size_t>(width);
  const int count = block.count();
  if (count == 0) return;
  // The pattern of a term: its rate, weights and positions relative to its
  // first one. Terms of one pattern whose first positions advance by a
  // common stride form a run.
  using Key = std::vector<std::uint64_t>;
  std::map<Key, int> patternOf;
  std::vector<int> pattern(static_cast<std::size_t>(count));
  Key key;
  int rows = 0;
  for (int t = 0; t < count; ++t) {
    const auto at = static_cast<std::size_t>(t) * w;
    key.assign(1 + 2 * w, 0);
    std::memcpy(&key[0], &block.rate[static_cast<std::size_t>(t)], sizeof(double));
    for (std::size_t r = 0; r < w; ++r) {
      std::memcpy(&key[1 + r], &block.weight[at + r], sizeof(double));
      key[1 + w + r] = static_cast<std::uint64_t>(static_cast<std::int64_t>(block.position[at + r]) - block.position[at]);
      rows = std::max(rows, block.position[at + r] + 1);
    }
    auto found = patternOf.find(key);
    if (found == patternOf.end()) found = patternOf.emplace(key, static_cast<int>(patternOf.size())).first;
    pattern[static_cast<std::size_t>(t)] = found->second;
  }
  auto firstOf = [&](int t) { return block.position[static_cast<std::size_t>(t) * w]; };

  // The terms of a kind usually come element by element, several patterns
  // in turn; taken pattern by pattern they form long runs. That order is
  // used only when every row still receives its terms in list order, so
  // that each sum is the same.
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int t = 0; t < count; ++t) order[static_cast<std::size_t>(t)] = t;
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const int px = pattern[static_cast<std::size_t>(x)], py = pattern[static_cast<std::size_t>(y)];
    return px != py ? px < py : firstOf(x) < firstOf(y);
  });
  if (!keepsRowOrder(order, block, width, rows))
    for (int t = 0; t < count; ++t) order[static_cast<std::size_t>(t)] = t;

  for (std::size_t i = 0; i < order.size();) {
    const int t = order[i];
    const int p = pattern[static_cast<std::size_t>(t)];
    std::size_t end = i + 1;
    long long step = 0;
    if (end < order.size() && pattern[static_cast<std::size_t>(order[end])] == p) {
      step = static_cast<long long>(firstOf(order[end])) - firstOf(t);
      while (end < order.size() && pattern[static_cast<std::size_t>(order[end])] == p &&
             firstOf(order[end]) == firstOf(t) + static_cast<long long>(end - i) * step)
        ++end;
    }
    const auto at = static_cast<std::size_t>(t) * w;
    position.insert(position.end(), block.position.begin() + static_cast<std::ptrdiff_t>(at),
                    block.position.begin() + static_cast<std::ptrdiff_t>(at + w));
    weight.insert(weight.end(), block.weight.begin() + static_cast<std::ptrdiff_t>(at),
                  block.weight.begin() + static_cast<std::ptrdiff_t>(at + w));
    rate.push_back(block.rate[static_cast<std::size_t>(t)]);
    stride.push_back(end - i > 1 ? static_cast<int>(step) : 0);
    length.push_back(static_cast<int>(end - i));
    bool apart = stride.back() == 1;
    for (std::size_t r = 0; r < w && apart; ++r)
      for (std::size_t q = 0; q < w && apart; ++q) {
        const long long gap = static_cast<long long>(block.position[at + r]) - block.position[at + q];
        apart = gap == 0 || gap >= length.back() || gap <= -length.back();
      }
    pairwise.push_back(apart ? 1 : 0);
    crossing.push_back(0);
    i = end;
  }
}

void ExchangeStencils::clear() {
  patternStart.assign(1, 0);
  offset.clear();
  rate.clear();
  runFirst.clear();
  runStride.clear();
  runLength.clear();
  runPattern.clear();
  runLanes.clear();
}

void ExchangeStencils::copyPatterns(const ExchangeStencils& from) {
  clear();
  patternStart = from.patternStart;
  offset = from.offset;
  rate = from.rate;
}

void ExchangeStencils::gather(const ExchangeRows& rows) {
  clear();
  using Entry = std::pair<int, std::uint64_t>;  // offset, rate bits
  std::map<std::vector<Entry>, int> patternOf;
  std::vector<std::pair<int, int>> byPattern;  // pattern, own row
  byPattern.reserve(static_cast<std::size_t>(rows.rowCount()));
  std::vector<Entry> key;
  for (int r = 0; r < rows.rowCount(); ++r) {
    const int own = rows.own[static_cast<std::size_t>(r)];
    key.clear();
    for (int t = rows.start[static_cast<std::size_t>(r)]; t < rows.start[static_cast<std::size_t>(r) + 1]; ++t) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &rows.rate[static_cast<std::size_t>(t)], sizeof bits);
      key.emplace_back(rows.other[static_cast<std::size_t>(t)] - own, bits);
    }
    auto found = patternOf.find(key);
    if (found == patternOf.end()) {
      found = patternOf.emplace(key, patternCount()).first;
      for (const Entry& e : key) {
        offset.push_back(e.first);
        double k = 0.0;
        std::memcpy(&k, &e.second, sizeof k);
        rate.push_back(k);
      }
      patternStart.push_back(static_cast<int>(offset.size()));
    }
    byPattern.emplace_back(found->second, own);
  }
  // Like rows together, the rows of each pattern in row order.
  std::sort(byPattern.begin(), byPattern.end());
  std::vector<int> own;
  for (std::size_t i = 0; i < byPattern.size();) {
    const int pattern = byPattern[i].first;
    own.clear();
    for (; i < byPattern.size() && byPattern[i].first == pattern; ++i) own.push_back(byPattern[i].second);
    addRuns(pattern, own);
  }
}

void ExchangeStencils::addRun(int pattern, int first, int stride, int length, int lanes) {
  runFirst.push_back(first);
  runStride.push_back(length > 1 ? stride : 0);
  runLength.push_back(length);
  runPattern.push_back(pattern);
  runLanes.push_back(static_cast<std::uint8_t>(lanes));
}

void ExchangeStencils::addRuns(int pattern, const std::vector<int>& own) {
  const std::size_t count = own.size();
  // Rows of one pattern often interleave at a common stride: with the
  // variables numbered element by element, several species of an element
  // share a pattern, so the rows that follow one another come at irregular
  // gaps while each species' rows advance by the element's variable count.
  // The stride most rows have a successor at (among their next few rows of
  // the pattern) gives runs as long as the numbering allows.
  constexpr std::size_t kLookahead = 8;
  std::map<long long, std::size_t> successors;
  for (std::size_t j = 0; j < count; ++j)
    for (std::size_t k = j + 1; k < count && k <= j + kLookahead; ++k)
      ++successors[static_cast<long long>(own[k]) - own[j]];
  long long stride = 0;
  std::size_t best = 0;
  for (const auto& [step, n] : successors)
    if (n > best) {
      stride = step;
      best = n;
    }
  // Chains at that stride from the lowest row not yet taken; what is left
  // forms runs as it follows in row order.
  std::vector<std::uint8_t> taken(count, 0);
  std::vector<int> rest;
  std::vector<std::pair<int, int>> chains;  // first row, length
  std::vector<std::size_t> chain;
  for (std::size_t j = 0; j < count; ++j) {
    if (taken[j] != 0) continue;
    chain.assign(1, j);
    if (stride > 0) {
      auto from = own.begin() + static_cast<std::ptrdiff_t>(j) + 1;
      for (long long next = own[j] + stride;; next += stride) {
        from = std::lower_bound(from, own.end(), next);
        if (from == own.end() || *from != next || taken[static_cast<std::size_t>(from - own.begin())] != 0) break;
        chain.push_back(static_cast<std::size_t>(from - own.begin()));
      }
    }
    if (chain.size() == 1) {
      rest.push_back(own[j]);
      continue;
    }
    for (std::size_t c : chain) taken[c] = 1;
    chains.emplace_back(own[j], static_cast<int>(chain.size()));
  }
  // Chains of neighbouring rows (two species of an element with one
  // pattern) side by side; their rows are apart as the stride is at least 2.
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const bool paired = stride >= 2 && c + 1 < chains.size() && chains[c + 1].first == chains[c].first + 1 &&
                        chains[c + 1].second == chains[c].second;
    addRun(pattern, chains[c].first, static_cast<int>(stride), chains[c].second, paired ? 2 : 1);
    if (paired) ++c;
  }
  for (std::size_t i = 0; i < rest.size();) {
    const int first = rest[i];
    std::size_t end = i + 1;
    long long step = 0;
    if (end < rest.size()) {
      step = static_cast<long long>(rest[end]) - first;
      while (end < rest.size() && rest[end] == first + static_cast<long long>(end - i) * step) ++end;
    }
    addRun(pattern, first, static_cast<int>(step), static_cast<int>(end - i));
    i = end;
  }
}

namespace {

int resolutionPositionOf(const TermKind& kind, int field) {
  for (int r = 0; r < kind.compiledCount; ++r)
    if (kind.fixedOrder[static_cast<std::size_t>(r)] == field) return r;
  return 0;
}

KindCode codeFor(const TermKind& kind) {
  KindCode code;
  code.shape = kind.shape;
  code.width = kind.compiledCount;
  int readers[2] = {0, 0};
  int found = 0;
  for (int f = 0; f < kind.participantCount && found < 2; ++f) {
    const TermParticipant& role = kind.participants[static_cast<std::size_t>(f)];
    // An exchange lists its gaining own row first, then the row it reads.
    if (role.readsFlux) readers[found++] = f;
  }
  code.first = resolutionPositionOf(kind, readers[0]);
  code.second = resolutionPositionOf(kind, found > 1 ? readers[1] : readers[0]);
  return code;
}

double signOf(TermEffect effect) {
  switch (effect) {
    case TermEffect::Loses:
      return -1.0;
    case TermEffect::Gains:
      return 1.0;
    case TermEffect::None:
      break;
  }
  return 0.0;
}

const std::vector<int>* variableIndexOf(TermPlace place, const Term& term, int field, void* own, bool ownIsVolume) {
  void* chemistry = place == TermPlace::Own ? own : term.chemistry[static_cast<std::size_t>(field)];
  if (chemistry == nullptr && !ownIsVolume && (place == TermPlace::Inner || place == TermPlace::Outer)) {
    const MembraneElement* owner = static_cast<MembraneChemistry*>(own)->owner;
    const VolumeElement* side = place == TermPlace::Inner ? owner->innerElement : owner->outerElement;
    chemistry = side != nullptr ? side->chemistry() : nullptr;
  }
  if (chemistry == nullptr) return nullptr;
  const bool isVolume = place == TermPlace::Own ? ownIsVolume : isVolumePlace(place);
  return isVolume ? &static_cast<VolumeChemistry*>(chemistry)->variableIndex
                  : &static_cast<MembraneChemistry*>(chemistry)->variableIndex;
}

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

// Exchange rows of the flagged path (the integrated ones are stencils): the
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
inline void unrolled(F&& f, std::integer_sequence<int, I...>) {
  (f(std::integral_constant<int, I>()), ...);
}
template <int N, typename F>
inline void unroll(F&& f) {
  unrolled(f, std::make_integer_sequence<int, N>());
}

// One run of rows of a pattern of P terms (P = 0: any number, read from
// `terms`); `x` is y for the right-hand side and v for J·v, whose exchange
// part has the same form.
template <int P>
void exchangeRun(const int* offsets, const double* rates, int terms, int own, int stride, int length, int lanes,
                 const double* x, double* out) {
  if constexpr (P > 0) {
    int off[P];
    double k[P];
    unroll<P>([&](auto t) {
      off[t] = offsets[t];
      k[t] = rates[t];
    });
    int j = 0;
    if (lanes == 2) {
      // Rows own and own + 1 side by side, as below.
      for (; j < length; ++j, own += stride) {
        const double* at = x + own;
        const double xo0 = at[0], xo1 = at[1];
        double sum0 = 0.0, sum1 = 0.0;
        unroll<P>([&](auto t) {
          sum0 += k[t] * (at[off[t]] - xo0);
          sum1 += k[t] * (at[off[t] + 1] - xo1);
        });
        out[own] += sum0;
        out[own + 1] += sum1;
      }
      return;
    }
    if (stride == 1) {
      // Two neighbouring rows side by side, each with its own sum, so that
      // the compiler can pair them.
      for (; j + 1 < length; j += 2, own += 2) {
        const double* at = x + own;
        const double xo0 = at[0], xo1 = at[1];
        double sum0 = 0.0, sum1 = 0.0;
        unroll<P>([&](auto t) {
          sum0 += k[t] * (at[off[t]] - xo0);
          sum1 += k[t] * (at[off[t] + 1] - xo1);
        });
        out[own] += sum0;
        out[own + 1] += sum1;
      }
    }
    for (; j < length; ++j, own += stride) {
      const double* at = x + own;
      const double xo = *at;
      double sum = 0.0;
      unroll<P>([&](auto t) { sum += k[t] * (at[off[t]] - xo); });
      out[own] += sum;
    }
  } else {
    for (int lane = 0; lane < lanes; ++lane)
      for (int j = 0, row = own + lane; j < length; ++j, row += stride) {
        const double xo = x[row];
        double sum = 0.0;
        for (int t = 0; t < terms; ++t) sum += rates[t] * (x[row + offsets[t]] - xo);
        out[row] += sum;
      }
  }
}

void exchangeStencils(const ExchangeStencils& s, const double* x, double* out) {
  for (int u = 0; u < s.runCount(); ++u) {
    const auto ui = static_cast<std::size_t>(u);
    const int p = s.runPattern[ui];
    const int begin = s.patternStart[static_cast<std::size_t>(p)];
    const int terms = s.patternStart[static_cast<std::size_t>(p) + 1] - begin;
    const int* off = s.offset.data() + begin;
    const double* k = s.rate.data() + begin;
    const int own = s.runFirst[ui], stride = s.runStride[ui], length = s.runLength[ui], lanes = s.runLanes[ui];
    switch (terms) {
      case 1:
        exchangeRun<1>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      case 2:
        exchangeRun<2>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      case 3:
        exchangeRun<3>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      case 4:
        exchangeRun<4>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      case 5:
        exchangeRun<5>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      case 6:
        exchangeRun<6>(off, k, terms, own, stride, length, lanes, x, out);
        break;
      default:
        exchangeRun<0>(off, k, terms, own, stride, length, lanes, x, out);
        break;
    }
  }
}

// --- all participants integrated: no flag is looked at ---

// out[pos[r] + shift] += w[r] × flux(pos, k, shift) for every term of every
// run, in term order. The terms of a pairwise run are taken two at a time,
// participant by participant: their rows are apart, so every row receives
// the same additions in the same order. A crossing run writes only the rows
// begin … end − 1.
template <int W, typename Flux>
void addRunTerms(const TermRuns& runs, Flux&& flux, int begin, int end, double* out) {
  for (int u = 0; u < runs.runCount(); ++u) {
    const auto first = static_cast<std::size_t>(u) * W;
    int pos[W];
    double w[W];
    unroll<W>([&](auto r) {
      pos[r] = runs.position[first + r];
      w[r] = runs.weight[first + r];
    });
    const double k = runs.rate[static_cast<std::size_t>(u)];
    const int stride = runs.stride[static_cast<std::size_t>(u)];
    const int length = runs.length[static_cast<std::size_t>(u)];
    int j = 0, shift = 0;
    if (runs.crossing[static_cast<std::size_t>(u)] != 0) {
      for (; j < length; ++j, shift += stride) {
        const double f = flux(pos, k, shift);
        unroll<W>([&](auto r) {
          const int row = pos[r] + shift;
          if (row >= begin && row < end) out[row] += w[r] * f;
        });
      }
      continue;
    }
    if (runs.pairwise[static_cast<std::size_t>(u)] != 0) {
      for (; j + 1 < length; j += 2, shift += 2) {
        const double f0 = flux(pos, k, shift), f1 = flux(pos, k, shift + 1);
        unroll<W>([&](auto r) {
          double* o = out + pos[r] + shift;
          o[0] += w[r] * f0;
          o[1] += w[r] * f1;
        });
      }
    }
    for (; j < length; ++j, shift += stride) {
      const double f = flux(pos, k, shift);
      unroll<W>([&](auto r) { out[pos[r] + shift] += w[r] * f; });
    }
  }
}

template <int W>
void rhsIntegrated(const KindCode& code, const TermRuns& runs, int begin, int end, const double* y, double* out) {
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      addRunTerms<W>(runs, [&](const int* pos, double k, int shift) { return k * y[pos[a] + shift]; }, begin, end,
                     out);
      break;
    case FluxShape::SecondOrder:
      addRunTerms<W>(
          runs, [&](const int* pos, double k, int shift) { return k * y[pos[a] + shift] * y[pos[c] + shift]; },
          begin, end, out);
      break;
    case FluxShape::Exchange:  // see ExchangeStencils
      break;
  }
}

template <int W>
void jacvIntegrated(const KindCode& code, const TermRuns& runs, int begin, int end, const double* y, const double* v,
                    double* out) {
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      addRunTerms<W>(runs, [&](const int* pos, double k, int shift) { return k * v[pos[a] + shift]; }, begin, end,
                     out);
      break;
    case FluxShape::SecondOrder:
      addRunTerms<W>(
          runs,
          [&](const int* pos, double k, int shift) {
            return k * (y[pos[a] + shift] * v[pos[c] + shift] + y[pos[c] + shift] * v[pos[a] + shift]);
          },
          begin, end, out);
      break;
    case FluxShape::Exchange:  // see ExchangeStencils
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

}  // namespace

CodeTables::CodeTables() {
  for (int k = 0; k < kTermKindCount; ++k)
    kinds_[static_cast<std::size_t>(k)] = codeFor(termKind(static_cast<TermKindId>(k)));
}

void CodeTables::clear() {
  for (KindCode& code : kinds_) {
    code.integrated.clear();
    code.flagged.clear();
    code.integratedCount = 0;
    code.integratedRuns.clear();
    code.integratedStencils.clear();
    code.flaggedRows.clear();
  }
  pieces_.clear();
  sources_.clear();
  withoutLists_.clear();
  refused_ = 0;
}

void CodeTables::build(OdePartition& partition, bool allThroughFlags, int rowsPerPiece) {
  clear();
  allThroughFlags_ = allThroughFlags;
  reserveFor(partition);
  for (MembraneChemistry* chemistry : partition.membraneChemistries) {
    if (chemistry == nullptr) continue;
    for (int l = 0; l < kMembraneListCount; ++l)
      compile(chemistry->terms(static_cast<TermKindId>(kFirstMembraneKind + l)), chemistry, false, partition);
  }
  // The volume lists in the order decay, binding, transformation, diffusion.
  static constexpr VolumeList kVolumeOrder[] = {
      VolumeList::Decay,     VolumeList::HeldDecay,     VolumeList::Binding,  VolumeList::HeldBinding,
      VolumeList::Transform, VolumeList::HeldTransform, VolumeList::Diffusion};
  for (VolumeChemistry* chemistry : partition.volumeChemistries) {
    if (chemistry == nullptr) continue;
    if (!chemistry->hasTermLists()) {
      withoutLists_.push_back(chemistry);
      continue;
    }
    for (VolumeList list : kVolumeOrder) compile(chemistry->terms(list), chemistry, true, partition);
  }
  for (KindCode& code : kinds_) {
    code.integratedCount = code.integrated.count();
    if (code.shape == FluxShape::Exchange) {
      ExchangeRows rows;
      rows.gather(code.integrated, code.first, false);
      code.integrated = CompiledBlock();  // not needed beside the rows
      code.integratedStencils.gather(rows);
      code.flaggedRows.gather(code.flagged, code.first, true);
    } else {
      code.integratedRuns.gather(code.integrated, code.width);
    }
    // Evaluated through the runs or stencils only.
    code.integrated = CompiledBlock();
  }
  if (rowsPerPiece > 0) {
    splitIntoPieces(partition.size, rowsPerPiece);
  } else {
    long terms = 0;
    for (const KindCode& code : kinds_)
      if (code.shape != FluxShape::Exchange) terms += code.integratedCount + code.flagged.count();
    // Terms evaluated twice or more cost more than the pieces gain.
    if (4 * (splitIntoPieces(partition.size, kRowsPerPiece) - terms) > terms)
      splitIntoPieces(partition.size, std::max(partition.size, 1));
  }
  for (KindCode& code : kinds_) {
    // The pieces hold their own share (and copies of the patterns).
    code.integratedRuns = TermRuns();
    code.integratedStencils = ExchangeStencils();
  }
}

long CodeTables::splitIntoPieces(int rows, int rowsPerPiece) {
  rowsPerPiece_ = std::max(rowsPerPiece, 1);
  const int count = rows <= 0 ? 1 : (rows - 1) / rowsPerPiece_ + 1;
  pieces_.assign(static_cast<std::size_t>(count), RowPiece());
  for (int q = 0; q < count; ++q) {
    RowPiece& piece = pieces_[static_cast<std::size_t>(q)];
    piece.begin = static_cast<int>(static_cast<long long>(q) * rowsPerPiece_);
    piece.end = static_cast<int>(std::min<long long>(rows, static_cast<long long>(q + 1) * rowsPerPiece_));
  }
  // Kind by kind, so that every piece lists its kinds in kind order.
  for (int k = 0; k < kTermKindCount; ++k) {
    const KindCode& code = kinds_[static_cast<std::size_t>(k)];
    if (code.shape == FluxShape::Exchange) {
      splitStencils(k, code);
    } else {
      splitRuns(k, code);
    }
    splitFlagged(k, code);
  }
  long evaluated = 0;
  for (const RowPiece& piece : pieces_)
    for (const PieceKindCode& entry : piece.kinds) {
      for (int length : entry.runs.length) evaluated += length;
      evaluated += static_cast<long>(entry.flaggedTerms.size());
    }
  return evaluated;
}

PieceKindCode& CodeTables::pieceEntry(int piece, int kind) {
  std::vector<PieceKindCode>& entries = pieces_[static_cast<std::size_t>(piece)].kinds;
  if (entries.empty() || entries.back().kind != kind) {
    entries.emplace_back();
    entries.back().kind = kind;
    const KindCode& code = kinds_[static_cast<std::size_t>(kind)];
    if (code.shape == FluxShape::Exchange) entries.back().stencils.copyPatterns(code.integratedStencils);
  }
  return entries.back();
}

void CodeTables::splitRuns(int kind, const KindCode& code) {
  const TermRuns& runs = code.integratedRuns;
  const int width = code.width;
  const auto w = static_cast<std::size_t>(width);
  // The piece of each row of a term; consecutive terms of a run whose rows
  // lie in the same pieces stay together.
  std::array<int, kMaxTermParticipants> open{}, at{};
  for (int u = 0; u < runs.runCount(); ++u) {
    const int* pos = runs.position.data() + static_cast<std::size_t>(u) * w;
    const int stride = runs.stride[static_cast<std::size_t>(u)];
    const int length = runs.length[static_cast<std::size_t>(u)];
    int first = 0, count = 0;
    auto flush = [&] {
      if (count == 0) return;
      const bool crosses = std::any_of(open.begin(), open.begin() + width, [&](int q) { return q != open[0]; });
      for (std::size_t r = 0; r < w; ++r) {
        const int q = open[r];
        // Each piece once, at its first participant.
        if (std::find(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(r), q) != open.begin() + static_cast<std::ptrdiff_t>(r)) continue;
        pieceEntry(q, kind).runs.appendPart(runs, width, u, first, count, crosses);
      }
      count = 0;
    };
    for (int j = 0; j < length; ++j) {
      const int shift = j * stride;
      for (std::size_t r = 0; r < w; ++r) at[r] = pieceOfRow(pos[r] + shift);
      if (count > 0 && std::equal(at.begin(), at.begin() + width, open.begin())) {
        ++count;
        continue;
      }
      flush();
      open = at;
      first = j;
      count = 1;
    }
    flush();
  }
}

void CodeTables::splitStencils(int kind, const KindCode& code) {
  const ExchangeStencils& s = code.integratedStencils;
  for (int u = 0; u < s.runCount(); ++u) {
    const auto ui = static_cast<std::size_t>(u);
    const int pattern = s.runPattern[ui], first = s.runFirst[ui], stride = s.runStride[ui];
    const int length = s.runLength[ui], lanes = s.runLanes[ui];
    int openPiece = -1, openFirst = 0, count = 0;
    auto flush = [&] {
      if (count > 0) pieceEntry(openPiece, kind).stencils.addRun(pattern, first + openFirst * stride, stride, count, lanes);
      count = 0;
    };
    for (int j = 0; j < length; ++j) {
      const int own = first + j * stride;
      const int q = pieceOfRow(own);
      if (lanes == 2 && pieceOfRow(own + 1) != q) {
        // A pair of rows across the pieces' border: one row each.
        flush();
        pieceEntry(q, kind).stencils.addRun(pattern, own, 0, 1);
        pieceEntry(pieceOfRow(own + 1), kind).stencils.addRun(pattern, own + 1, 0, 1);
        continue;
      }
      if (count > 0 && q == openPiece) {
        ++count;
        continue;
      }
      flush();
      openPiece = q;
      openFirst = j;
      count = 1;
    }
    flush();
  }
}

void CodeTables::splitFlagged(int kind, const KindCode& code) {
  if (code.shape == FluxShape::Exchange) {
    // Flagged rows are in row order: each piece takes a range of them.
    const std::vector<int>& own = code.flaggedRows.own;
    for (int q = 0; q < pieceCount(); ++q) {
      const RowPiece& piece = pieces_[static_cast<std::size_t>(q)];
      const auto from = std::lower_bound(own.begin(), own.end(), piece.begin);
      const auto to = std::lower_bound(from, own.end(), piece.end);
      if (from == to) continue;
      PieceKindCode& entry = pieceEntry(q, kind);
      entry.flaggedRowBegin = static_cast<int>(from - own.begin());
      entry.flaggedRowEnd = static_cast<int>(to - own.begin());
    }
    return;
  }
  const CompiledBlock& b = code.flagged;
  const auto w = static_cast<std::size_t>(code.width);
  std::array<int, kMaxTermParticipants> pieces{};
  for (int t = 0; t < b.count(); ++t) {
    // The pieces of the term's local rows; a fixed entry has no row.
    int count = 0;
    for (std::size_t r = 0; r < w; ++r) {
      const std::size_t i = static_cast<std::size_t>(t) * w + r;
      if (b.fixed[i] != 0) continue;
      const int q = pieceOfRow(b.position[i]);
      if (std::find(pieces.begin(), pieces.begin() + count, q) == pieces.begin() + count) pieces[static_cast<std::size_t>(count++)] = q;
    }
    for (int i = 0; i < count; ++i) pieceEntry(pieces[static_cast<std::size_t>(i)], kind).flaggedTerms.push_back(t);
  }
}

void CodeTables::compile(TermList& list, void* ownChemistry, bool ownIsVolume, OdePartition& partition) {
  // Empty lists are watched too: a term added later must be compiled.
  sources_.push_back({&list, list.revision(), list.count()});
  if (list.empty()) return;
  const TermKind& kind = list.kind();
  KindCode& code = kinds_[static_cast<std::size_t>(list.kindId())];
  const int width = kind.compiledCount;
  std::array<int, kMaxTermParticipants> positions{};
  std::array<int, kMaxTermParticipants> flags{};
  for (int t = 0; t < list.count(); ++t) {
    // A copy: a compact list has no full record; only the compiled fields
    // go back (setCompiled).
    Term term = list.entry(t);
    bool resolved = true;
    for (int r = 0; r < width && resolved; ++r) {
      const int field = kind.fixedOrder[static_cast<std::size_t>(r)];
      const TermParticipant& role = kind.participants[static_cast<std::size_t>(field)];
      const std::vector<int>* table = variableIndexOf(role.place, term, field, ownChemistry, ownIsVolume);
      const int index = term.index[static_cast<std::size_t>(field)];
      const int global =
          table != nullptr && index >= 0 && index < static_cast<int>(table->size()) ? (*table)[index] : -1;
      if (global < 0 || global >= partition.variableCount) {
        tes::diag::errorAt(Q_FUNC_INFO, QString("%1: the position of %2 in term %3 (index %4) is not in the "
                                                "variable map; the term is left out")
                                            .arg(kind.list)
                                            .arg(role.field)
                                            .arg(t)
                                            .arg(index));
        resolved = false;
      }
      positions[static_cast<std::size_t>(r)] = global;
    }
    if (!resolved) {
      term.allIntegrated = false;
      term.variable.fill(-1);
      list.setCompiled(t, term);
      ++refused_;
      continue;
    }
    unsigned char allIntegrated = 0;
    partition.resolveVariables(&allIntegrated, flags.data(), positions.data(), width);
    term.allIntegrated = allIntegrated != 0;
    CompiledBlock& block = term.allIntegrated && !allThroughFlags_ ? code.integrated : code.flagged;
    for (int r = 0; r < width; ++r) {
      const auto ri = static_cast<std::size_t>(r);
      const int field = kind.fixedOrder[ri];
      const TermParticipant& role = kind.participants[static_cast<std::size_t>(field)];
      term.variable[static_cast<std::size_t>(field)] = positions[ri];
      term.fixed[ri] = static_cast<std::uint8_t>(flags[ri]);
      const double factor = kind.hasFactors ? term.factor[static_cast<std::size_t>(field)] : 1.0;
      block.position.push_back(positions[ri]);
      // Exchanges are gathered into rows and stencils, which need no
      // weights (the own row gains, the other is only read).
      if (code.shape != FluxShape::Exchange) block.weight.push_back(signOf(role.effect) * factor);
      if (&block == &code.flagged) block.fixed.push_back(static_cast<std::uint8_t>(flags[ri]));
    }
    block.rate.push_back(kind.usesScaledRate ? term.scaledRate : term.rate);
    list.setCompiled(t, term);
  }
}

void CodeTables::reserveFor(const OdePartition& partition) {
  // Sized once: grown list by list, the arrays of a large grid would be
  // copied again and again.
  std::array<std::size_t, kTermKindCount> terms{};
  std::size_t lists = 0;
  for (const MembraneChemistry* chemistry : partition.membraneChemistries) {
    if (chemistry == nullptr) continue;
    lists += kMembraneListCount;
    for (int l = 0; l < kMembraneListCount; ++l) {
      const TermList& list = chemistry->terms(static_cast<TermKindId>(kFirstMembraneKind + l));
      terms[static_cast<std::size_t>(list.kindId())] += static_cast<std::size_t>(list.count());
    }
  }
  for (const VolumeChemistry* chemistry : partition.volumeChemistries) {
    if (chemistry == nullptr || !chemistry->hasTermLists()) continue;
    for (int l = 0; l < kVolumeListCount; ++l) {
      const TermList& list = chemistry->terms(static_cast<VolumeList>(l));
      terms[static_cast<std::size_t>(list.kindId())] += static_cast<std::size_t>(list.count());
      ++lists;
    }
  }
  sources_.reserve(lists);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    CompiledBlock& block = (allThroughFlags_ ? kinds_[k].flagged : kinds_[k].integrated);
    const std::size_t w = static_cast<std::size_t>(kinds_[k].width);
    block.position.reserve(terms[k] * w);
    if (kinds_[k].shape != FluxShape::Exchange) block.weight.reserve(terms[k] * w);
    block.rate.reserve(terms[k]);
  }
}

bool CodeTables::changedSinceCompiled() const {
  for (const Source& source : sources_)
    if (source.list->revision() != source.revision || source.list->count() != source.count) return true;
  for (const VolumeChemistry* chemistry : withoutLists_)
    if (chemistry->hasTermLists()) return true;
  return false;
}

void CodeTables::rightHandSideOfPiece(int piece, const double* y, const double* fixedValues, double* out) const {
  const RowPiece& rows = pieces_[static_cast<std::size_t>(piece)];
  std::fill(out + rows.begin, out + rows.end, 0.0);
  for (const PieceKindCode& entry : rows.kinds) {
    const KindCode& code = kinds_[static_cast<std::size_t>(entry.kind)];
    if (code.shape == FluxShape::Exchange) {
      exchangeStencils(entry.stencils, y, out);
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

void CodeTables::jacobianTimesOfPiece(int piece, const double* y, const double* v, const double* fixedValues,
                                      double* out) const {
  const RowPiece& rows = pieces_[static_cast<std::size_t>(piece)];
  std::fill(out + rows.begin, out + rows.end, 0.0);
  for (const PieceKindCode& entry : rows.kinds) {
    const KindCode& code = kinds_[static_cast<std::size_t>(entry.kind)];
    if (code.shape == FluxShape::Exchange) {
      exchangeStencils(entry.stencils, v, out);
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

namespace {

// One evaluation handed to the thread team piece by piece.
struct PieceJob {
  const CodeTables* tables;
  const double* y;
  const double* v;  // null for the right-hand side
  const double* fixedValues;
  double* out;

  static void run(void* context, int piece) {
    const PieceJob& job = *static_cast<const PieceJob*>(context);
    if (job.v == nullptr) {
      job.tables->rightHandSideOfPiece(piece, job.y, job.fixedValues, job.out);
    } else {
      job.tables->jacobianTimesOfPiece(piece, job.y, job.v, job.fixedValues, job.out);
    }
  }
};

}  // namespace

void CodeTables::rightHandSide(const double* y, const double* fixedValues, double* out, int threads) const {
  PieceJob job{this, y, nullptr, fixedValues, out};
  tes::rowmapkernels::runOnTeam(pieceCount(), threads, &PieceJob::run, &job);
}

void CodeTables::jacobianTimes(const double* y, const double* v, const double* fixedValues, double* out,
                               int threads) const {
  PieceJob job{this, y, v, fixedValues, out};
  tes::rowmapkernels::runOnTeam(pieceCount(), threads, &PieceJob::run, &job);
}

int CodeTables::compiledTermCount() const {
  int total = 0;
  for (const KindCode& code : kinds_) total += code.integratedCount + code.flagged.count();
  return total;
}

}  // namespace Tessura
