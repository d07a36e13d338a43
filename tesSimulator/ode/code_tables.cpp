/*
 * Compiles the term lists of a partition's membrane and volume chemistries into flat arrays from
 * which the right-hand side of the equations and its product with a vector are evaluated. Each
 * term's participants are looked up in the variable maps, and the term goes to the integrated
 * block of its kind or to the flagged one. Integrated terms are then packed into runs of like
 * terms, or into lines of neighbouring rows for exchanges, and all of it is cut into pieces of
 * consecutive rows. A thread team evaluates the pieces through the kernels. Tables must be built
 * before they are evaluated, and built again once a digest of the source lists no longer matches.
 */
#include "tesSimulator/ode/code_tables.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "common/diagnostics.h"
#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/evaluation_kernels.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/tesRowmap/worker_team.h"

namespace Tessura {

void CompiledBlock::clear() {
  position.clear();
  weight.clear();
  rate.clear();
  fixed.clear();
  listPosition.clear();
}

void ExchangeRows::clear() {
  own.clear();
  // The row bounds begin with a leading 0, so that the terms of row i are those from start[i] up
  // to, but not including, start[i + 1].
  start.assign(1, 0);
  other.clear();
  rate.clear();
  otherFixed.clear();
}

// Sorts the two-participant terms of a block by their own row and packs them row by row. ownAt, 0
// or 1, says which of a term's two positions is its own row. Own rows 5, 2, 5 give own = {2, 5}
// and start = {0, 1, 3}. With `flagged`, terms whose own entry is fixed are left out, since there
// is no row for them to add to.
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
    // A new row closes the one before it; the last row has no successor and is closed after the
    // loop. Without terms, own stays empty and start stays {0}.
    if (own.empty() || own.back() != ownOf(t)) {
      if (!own.empty()) start.push_back(static_cast<int>(other.size()));
      own.push_back(ownOf(t));
    }
    const auto i = static_cast<std::size_t>(2 * t + otherAt);
    other.push_back(block.position[i]);
    rate.push_back(block.rate[static_cast<std::size_t>(t)]);
    // Only a flagged block has entries in `fixed`, so otherFixed is filled, and may be read, for
    // flagged rows alone.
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
  signs.clear();
}

// Appends `count` terms of run u, from its term `first` on, as a run of its own. Only the first
// term's positions are stored, so they move along by the stride: with stride 2, positions 10 and
// 14 and first = 3, the part begins at 16 and 20.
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
  // A run of one term has stride 0, the same convention as in gather().
  stride.push_back(count > 1 ? step : 0);
  length.push_back(count);
  // A part is no longer than its run, so participants that lay apart over the whole run lie apart
  // over the part too. The mark is dropped for single terms and for parts that cross pieces.
  pairwise.push_back(count > 1 && !crosses ? from.pairwise[static_cast<std::size_t>(u)] : 0);
  crossing.push_back(crosses ? 1 : 0);
  signs.push_back(from.signs[static_cast<std::size_t>(u)]);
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
      // Comparing with the latest term on the row is enough. If terms 0 and 2 share row 7 and come
      // in the order 2, 0, the row holds 2 when 0 arrives, and the order is rejected. A term that
      // names one row twice meets itself, which is allowed.
      if (last > t) return false;
      last = t;
    }
  return true;
}

// The depth of each term among the terms of its rows: 0 for a term that is
// the first on each of its rows, else one more than the deepest term before
// it on one of them. A term comes after every earlier term of its rows in
// any order by depth first.
std::vector<int> rowDepths(const CompiledBlock& block, int width, int rows) {
  const auto w = static_cast<std::size_t>(width);
  std::vector<int> depth(block.rate.size(), 0);
  std::vector<int> rowDepth(static_cast<std::size_t>(rows), -1);  // of the last term on the row
  for (std::size_t t = 0; t < depth.size(); ++t) {
    int d = 0;
    // The depth is taken over all rows of the term before any of them is updated; in a single loop
    // a term naming a row twice would count itself. Terms on rows (1, 2), (2, 3) and (4, 5) get
    // the depths 0, 1 and 0.
    for (std::size_t r = 0; r < w; ++r) d = std::max(d, rowDepth[static_cast<std::size_t>(block.position[t * w + r])] + 1);
    for (std::size_t r = 0; r < w; ++r) rowDepth[static_cast<std::size_t>(block.position[t * w + r])] = d;
    depth[t] = d;
  }
  return depth;
}

// The signs code of a run's weights (see TermRuns::signs): unit weights
// only, and at most three of them, for which the evaluation is specialised.
std::uint8_t signsOf(const double* weight, int width) {
  if (width > 3) return TermRuns::kWeighted;
  std::uint8_t code = 0;
  for (int r = 0; r < width; ++r) {
    // Bit r stands for a weight of -1 at participant r: weights -1, -1, 1 give 3, and all ones
    // give 0. A single weight of another size makes the whole run weighted.
    if (weight[r] == -1.0) {
      code = static_cast<std::uint8_t>(code | (1u << r));
    } else if (weight[r] != 1.0) {
      return TermRuns::kWeighted;
    }
  }
  return code;
}

}  // namespace

// Packs the terms of a block into runs in three steps: number the patterns, choose an order that
// brings like terms together without changing the order of additions on a row, and cut that order
// wherever the pattern or the stride changes. Keeping the order on each row matters because
// floating-point sums depend on it.
void TermRuns::gather(const CompiledBlock& block, int width) {
  clear();
  const auto w = static_cast<std::size_t>(width);
  const int count = block.count();
  if (count == 0) return;
  // The pattern of a term: its rate, weights and positions relative to its
  // first one, and its place in its list. Terms of one pattern whose first
  // positions advance by a common stride form a run. Without the place, an
  // element with two like terms (two reactions of one rate) would give
  // its pattern twice, and the first positions would not advance evenly.
  using Key = std::vector<std::uint64_t>;
  std::map<Key, int> patternOf;
  std::vector<int> pattern(static_cast<std::size_t>(count));
  // The places count only if every term of the block has one. Terms added through appendCompiled()
  // bring none, and then the last slot of the key is 0 for all terms.
  const bool placed = block.listPosition.size() == static_cast<std::size_t>(count);
  Key key;
  int rows = 0;
  for (int t = 0; t < count; ++t) {
    const auto at = static_cast<std::size_t>(t) * w;
    // The key holds the bits of the rate, then w weights, then w offsets from the first position,
    // then the place in the list. Rates and weights are compared by their bits, so two values that
    // differ in the last digit make two patterns.
    key.assign(2 + 2 * w, 0);
    if (placed) key[1 + 2 * w] = static_cast<std::uint64_t>(block.listPosition[static_cast<std::size_t>(t)]);
    std::memcpy(&key[0], &block.rate[static_cast<std::size_t>(t)], sizeof(double));
    for (std::size_t r = 0; r < w; ++r) {
      std::memcpy(&key[1 + r], &block.weight[at + r], sizeof(double));
      // The first offset is 0. Negative offsets wrap around in the unsigned slot but remain
      // distinct, which is all the key needs.
      key[1 + w + r] = static_cast<std::uint64_t>(static_cast<std::int64_t>(block.position[at + r]) - block.position[at]);
      // One past the highest position seen, which sizes the per-row arrays of keepsRowOrder() and
      // rowDepths().
      rows = std::max(rows, block.position[at + r] + 1);
    }
    auto found = patternOf.find(key);
    // Patterns are numbered as they first appear, so the sort below follows the order of the lists
    // and not the order of the key's bits.
    if (found == patternOf.end()) found = patternOf.emplace(key, static_cast<int>(patternOf.size())).first;
    pattern[static_cast<std::size_t>(t)] = found->second;
  }
  auto firstOf = [&](int t) { return block.position[static_cast<std::size_t>(t) * w]; };

  // The terms of a kind usually come element by element, several patterns
  // in turn; taken pattern by pattern they form long runs. That order is
  // used when every row still receives its terms in list order, so that
  // each sum is the same. Where it would not, the terms are taken by their
  // depth on their rows first, which keeps every row's order and still
  // takes the like terms of many elements one after another.
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int t = 0; t < count; ++t) order[static_cast<std::size_t>(t)] = t;
  // Stable, so that terms equal in pattern and first position keep their list order.
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const int px = pattern[static_cast<std::size_t>(x)], py = pattern[static_cast<std::size_t>(y)];
    return px != py ? px < py : firstOf(x) < firstOf(y);
  });
  if (!keepsRowOrder(order, block, width, rows)) {
    const std::vector<int> depth = rowDepths(block, width, rows);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      const auto xi = static_cast<std::size_t>(x), yi = static_cast<std::size_t>(y);
      if (depth[xi] != depth[yi]) return depth[xi] < depth[yi];
      return pattern[xi] != pattern[yi] ? pattern[xi] < pattern[yi] : firstOf(x) < firstOf(y);
    });
  }

  // The first two like terms set the stride, and the run goes on while the first positions keep to
  // it. First positions 4, 7, 10, 15 give a run of three with stride 3, and 15 opens the next run.
  for (std::size_t i = 0; i < order.size();) {
    const int t = order[i];
    const int p = pattern[static_cast<std::size_t>(t)];
    std::size_t end = i + 1;
    long long step = 0;
    if (end < order.size() && pattern[static_cast<std::size_t>(order[end])] == p) {
      // Computed in long long, since the stride times the number of terms could leave the range of
      // int.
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
    // With stride 1, participant r covers length consecutive rows from its first position. The run
    // is marked pairwise if any two participants cover either the very same rows or none in
    // common. Offsets 0 and 100 over 50 terms pass; offsets 0 and 10 do not, because term 10
    // begins on a row that term 0 ends on.
    bool apart = stride.back() == 1;
    for (std::size_t r = 0; r < w && apart; ++r)
      for (std::size_t q = 0; q < w && apart; ++q) {
        const long long gap = static_cast<long long>(block.position[at + r]) - block.position[at + q];
        apart = gap == 0 || gap >= length.back() || gap <= -length.back();
      }
    pairwise.push_back(apart ? 1 : 0);
    // Whole runs are not yet assigned to pieces; appendPart() sets the mark when splitRuns() finds
    // a term spanning several.
    crossing.push_back(0);
    signs.push_back(signsOf(block.weight.data() + at, width));
    i = end;
  }
}

void ExchangeLines::clear() {
  // Shape s has its offsets from offsetStart[s] up to offsetStart[s + 1], hence the leading 0.
  // rateStart has one entry for each shape and no closing one; the number of its rates follows
  // from the way they are stored.
  offsetStart.assign(1, 0);
  offset.clear();
  shapeRows.clear();
  rateStart.clear();
  shapeRates.clear();
  rate.clear();
  lineFirst.clear();
  lineLength.clear();
  lineShape.clear();
  lineSkip.clear();
  shapesByHash_.clear();
}

// `skip` is the number of rows of the shape that lie before the line's first row. It is 0 for a
// whole line and grows when splitLines() cuts one.
void ExchangeLines::addLine(int first, int length, int shape, int skip) {
  lineFirst.push_back(first);
  lineLength.push_back(length);
  lineShape.push_back(shape);
  lineSkip.push_back(skip);
}

// Joins neighbouring rows that read at the same offsets into lines, and lets lines with equal
// offsets and rates share one shape. If row 10 reads 9 and 11 and row 11 reads 10 and 12, both
// have the offsets -1 and +1 and form one line. Relies on the ascending rows that
// ExchangeRows::gather() leaves.
void ExchangeLines::gather(const ExchangeRows& rows) {
  clear();
  const int* start = rows.start.data();
  // Whether row i + 1 continues the line of row i: the next row, with
  // terms at the same offsets.
  auto continues = [&](int i) {
    const int own = rows.own[static_cast<std::size_t>(i)];
    // Looks at row i + 1 without a check, so the caller must first make sure that there is one.
    if (rows.own[static_cast<std::size_t>(i) + 1] != own + 1) return false;
    const int terms = start[i + 1] - start[i];
    if (start[i + 2] - start[i + 1] != terms) return false;
    for (int t = 0; t < terms; ++t)
      if (rows.other[static_cast<std::size_t>(start[i + 1] + t)] - (own + 1) !=
          rows.other[static_cast<std::size_t>(start[i] + t)] - own)
        return false;
    return true;
  };
  for (int i = 0; i < rows.rowCount();) {
    int end = i + 1;
    while (end < rows.rowCount() && continues(end - 1)) ++end;
    addLine(rows.own[static_cast<std::size_t>(i)], end - i, shapeOf(rows, i, end), 0);
    i = end;
  }
  // The lookup serves only while shapes are being collected; afterwards lines refer to shapes by
  // number.
  shapesByHash_ = {};
}

// Returns the number of the shape for rows `from` up to `to`, reusing an earlier one or appending
// a new one. The rows must already be known to have the same number of terms at the same offsets,
// so the offsets are read from the first row alone.
int ExchangeLines::shapeOf(const ExchangeRows& rows, int from, int to) {
  const int own = rows.own[static_cast<std::size_t>(from)];
  const int first = rows.start[static_cast<std::size_t>(from)];
  const int terms = rows.start[static_cast<std::size_t>(from) + 1] - first;
  const int length = to - from;
  auto rateOf = [&](int t, int j) {
    return rows.rate[static_cast<std::size_t>(first + j * terms + t)];
  };
  // A line's terms lie one row after the other: row j's term t at
  // first + j·terms + t.
  std::uint64_t hash = 1469598103934665603ull;
  // The hash only narrows the search. Different lines may share a value, so each candidate is
  // compared in full below before it is reused.
  auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(length));
  for (int t = 0; t < terms; ++t)
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(rows.other[static_cast<std::size_t>(first + t)] - own)));
  for (int j = 0; j < length; ++j)
    for (int t = 0; t < terms; ++t) {
      std::uint64_t bits = 0;
      const double k = rateOf(t, j);
      std::memcpy(&bits, &k, sizeof bits);
      mix(bits);
    }
  std::vector<int>& candidates = shapesByHash_[hash];
  for (int s : candidates) {
    const auto si = static_cast<std::size_t>(s);
    if (shapeRows[si] != length || offsetStart[si + 1] - offsetStart[si] != terms) continue;
    bool same = true;
    for (int t = 0; t < terms && same; ++t)
      same = offset[static_cast<std::size_t>(offsetStart[si] + t)] == rows.other[static_cast<std::size_t>(first + t)] - own;
    for (int t = 0; t < terms && same; ++t)
      for (int j = 0; j < length && same; ++j) {
        // The lambda above hides the member function of the same name; `this->` reaches the rates
        // already stored for shape s.
        const double stored = this->rateOf(s, t, j);
        same = std::memcmp(&stored, &rows.rate[static_cast<std::size_t>(first + j * terms + t)], sizeof(double)) == 0;
      }
    if (same) return s;
  }
  const int shape = shapeCount();
  for (int t = 0; t < terms; ++t) offset.push_back(rows.other[static_cast<std::size_t>(first + t)] - own);
  offsetStart.push_back(static_cast<int>(offset.size()));
  shapeRows.push_back(length);
  // Noted before the rates are appended, unlike offsetStart, which is extended after its offsets.
  rateStart.push_back(rate.size());
  // Rates compared bit for bit: a line reads a rate where its term's own
  // rate is the very same number.
  auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Chooses the smallest of three layouts. For 2 terms over 3 rows, one rate for the whole line
  // stores 1 number, one rate for each row stores 3, and separate rates store 6. The shared case
  // is tested only within the per-row case, as it is a special form of it.
  bool perRow = true;
  for (int j = 0; j < length && perRow; ++j)
    for (int t = 1; t < terms && perRow; ++t) perRow = sameBits(rateOf(t, j), rateOf(0, j));
  bool shared = perRow;
  for (int j = 1; j < length && shared; ++j) shared = sameBits(rateOf(0, j), rateOf(0, 0));
  if (shared) {
    shapeRates.push_back(Rates::Shared);
    rate.push_back(rateOf(0, 0));
  } else if (perRow) {
    shapeRates.push_back(Rates::PerRow);
    for (int j = 0; j < length; ++j) rate.push_back(rateOf(0, j));
  } else {
    shapeRates.push_back(Rates::PerTerm);
    // The rates arrive row by row and are stored term by term, so that one term's rates for
    // successive rows lie side by side. rateOf() depends on this order.
    for (int t = 0; t < terms; ++t)
      for (int j = 0; j < length; ++j) rate.push_back(rateOf(t, j));
  }
  candidates.push_back(shape);
  return shape;
}

// Reads the rate of term t in row j of shape s from whichever layout shapeOf() chose. j counts
// from the start of the shape, so a cut line has to add its skip.
double ExchangeLines::rateOf(int s, int t, int j) const {
  const auto si = static_cast<std::size_t>(s);
  const double* k = rate.data() + rateStart[si];
  switch (shapeRates[si]) {
    case Rates::Shared:
      return k[0];
    case Rates::PerRow:
      return k[j];
    case Rates::PerTerm:
      break;
  }
  // Term by term: with 3 rows, term 1 in row 2 is at 1 · 3 + 2 = 5.
  return k[static_cast<std::ptrdiff_t>(t) * shapeRows[si] + j];
}

namespace {

// Turns a participant's field number into its place in the compiled order, the order in which
// positions and weights are stored. A field that is not compiled gives 0.
int resolutionPositionOf(const TermKind& kind, int field) {
  for (int r = 0; r < kind.compiledCount; ++r)
    if (kind.fixedOrder[static_cast<std::size_t>(r)] == field) return r;
  return 0;
}

// Derives what the evaluation needs to know of a kind from its description alone: the shape, the
// number of compiled participants, and where the first two participants that enter the flux stand
// in the compiled order. For an exchange, `first` is the own row, which build() passes on to
// ExchangeRows::gather().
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
  // A kind with a single reader names it twice, so `second` is always a valid place.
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
      // A participant that is neither lost nor gained keeps its slot with weight 0, so the
      // positions stay w to a term.
      break;
  }
  return 0.0;
}

// Finds the map from a chemistry's own indices to variables for one participant of a term. The
// chemistry pointers are untyped, so `place` and ownIsVolume must describe the real type, or the
// casts at the end are wrong. Null means that there is no chemistry at that place, and compile()
// then refuses the term.
const std::vector<int>* variableIndexOf(TermPlace place, const Term& term, int field, void* own, bool ownIsVolume) {
  void* chemistry = place == TermPlace::Own ? own : term.chemistry[static_cast<std::size_t>(field)];
  // A membrane term may leave its inner or outer chemistry unset; it is then taken from the volume
  // element on that side of the membrane, if there is one.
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

}  // namespace

// Shape, width and readers depend on the kind only, so they are set once here and clear() leaves
// them alone.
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
    code.integratedLines.clear();
    code.flaggedRows.clear();
  }
  pieces_.clear();
  sources_.clear();
  refused_ = 0;
}

// Rebuilds everything from the partition's lists. With allThroughFlags, terms go to the flagged
// blocks even if all their variables are integrated. A positive rowsPerPiece fixes the size of the
// pieces; otherwise the size is chosen by cost.
void CodeTables::build(OdePartition& partition, bool allThroughFlags, int rowsPerPiece) {
  clear();
  // Taken before any list is read, so that a number that moves during the build already shows up
  // as a change.
  termListsMade_ = VolumeChemistry::termListsMade();
  allThroughFlags_ = allThroughFlags;
  // Needs allThroughFlags_ to be set, as this decides which block gets the room.
  reserveFor(partition);
  for (MembraneChemistry* chemistry : partition.membraneChemistries) {
    if (chemistry == nullptr) continue;
    // The digest is taken before compile() writes positions back into the lists.
    // changedSinceCompiled() therefore works only as long as setCompiled() leaves revision() and
    // count() as they are.
    sources_.push_back({chemistry, listsDigest(*chemistry), false});
    for (int l = 0; l < kMembraneListCount; ++l) {
      TermList& list = chemistry->terms(static_cast<TermKindId>(kFirstMembraneKind + l));
      compile(list, &list, chemistry, false, partition);
    }
  }
  // The volume lists in the order decay, binding, transformation, diffusion.
  static constexpr VolumeList kVolumeOrder[] = {
      VolumeList::Decay,     VolumeList::HeldDecay,     VolumeList::Binding,  VolumeList::HeldBinding,
      VolumeList::Transform, VolumeList::HeldTransform, VolumeList::Diffusion};
  for (VolumeChemistry* chemistry : partition.volumeChemistries) {
    if (chemistry == nullptr) continue;
    // A chemistry without lists is not among the sources; if it gets lists later, only the
    // comparison of termListsMade() can show it.
    if (!chemistry->hasTermLists()) continue;
    sources_.push_back({chemistry, listsDigest(*chemistry), true});
    for (VolumeList list : kVolumeOrder) {
      // Held lists are made only by their first term: reading them must not make them.
      const TermList& terms = static_cast<const VolumeChemistry*>(chemistry)->terms(list);
      if (terms.empty()) continue;
      // Lists shared by several chemistries cannot hold the positions of
      // one of them: they are compiled by reading alone.
      compile(terms, chemistry->sharesTerms(list) ? nullptr : &chemistry->terms(list), chemistry, true, partition);
    }
  }
  for (KindCode& code : kinds_) {
    // Kept because the block itself is dropped below, while the cost test and compiledTermCount()
    // still need the number.
    code.integratedCount = code.integrated.count();
    if (code.shape == FluxShape::Exchange) {
      ExchangeRows rows;
      rows.gather(code.integrated, code.first, false);
      code.integrated = CompiledBlock();  // not needed beside the rows
      code.integratedLines.gather(rows);
      // The flagged block stays beside its rows, since compiledTermCount() takes its count from
      // it.
      code.flaggedRows.gather(code.flagged, code.first, true);
    } else {
      code.integratedRuns.gather(code.integrated, code.width);
    }
    // Evaluated through the runs or lines only.
    code.integrated = CompiledBlock();
  }
  if (rowsPerPiece > 0) {
    splitIntoPieces(partition.size, rowsPerPiece);
  } else {
    // Exchanges are left out of the cost: a cut line gives each row to one piece, so nothing is
    // evaluated twice. For the other kinds, 1000 terms that become 1200 evaluations keep the
    // pieces (4 · 200 is not above 1000), while 1300 evaluations lead to a single piece for all
    // rows.
    long terms = 0;
    for (const KindCode& code : kinds_)
      if (code.shape != FluxShape::Exchange) terms += code.integratedCount + code.flagged.count();
    // Terms evaluated twice or more cost more than the pieces gain.
    if (4 * (splitIntoPieces(partition.size, kRowsPerPiece) - terms) > terms)
      splitIntoPieces(partition.size, std::max(partition.size, 1));
  }
  // Only after the last split, because a second splitIntoPieces() starts again from the whole runs
  // and lines.
  for (KindCode& code : kinds_) {
    // The pieces hold their own share of the runs and lines; the lines'
    // shapes stay here.
    code.integratedRuns = TermRuns();
    code.integratedLines.lineFirst = {};
    code.integratedLines.lineLength = {};
    code.integratedLines.lineShape = {};
    code.integratedLines.lineSkip = {};
  }
}

// Cuts the rows into pieces and hands each kind's runs, lines and flagged terms to them, replacing
// any earlier split. Returns how many term evaluations the pieces make together, exchanges aside;
// a term with rows in two pieces counts twice.
long CodeTables::splitIntoPieces(int rows, int rowsPerPiece) {
  rowsPerPiece_ = std::max(rowsPerPiece, 1);
  // Rounds up: 10 rows at 4 a piece give 3 pieces, 0 to 4, 4 to 8 and 8 to 10. Without rows there
  // is still one empty piece.
  const int count = rows <= 0 ? 1 : (rows - 1) / rowsPerPiece_ + 1;
  pieces_.assign(static_cast<std::size_t>(count), RowPiece());
  for (int q = 0; q < count; ++q) {
    RowPiece& piece = pieces_[static_cast<std::size_t>(q)];
    // Widened, since the product for the last piece could exceed int although the clipped bound
    // does not.
    piece.begin = static_cast<int>(static_cast<long long>(q) * rowsPerPiece_);
    piece.end = static_cast<int>(std::min<long long>(rows, static_cast<long long>(q + 1) * rowsPerPiece_));
  }
  // Kind by kind, so that every piece lists its kinds in kind order.
  for (int k = 0; k < kTermKindCount; ++k) {
    const KindCode& code = kinds_[static_cast<std::size_t>(k)];
    if (code.shape == FluxShape::Exchange) {
      splitLines(k, code);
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

// Returns the piece's entry for a kind, making it on first use. Only the last entry is looked at,
// so kinds must come one after the other; going back to an earlier kind would add a second entry
// for it. The reference holds until the next entry is added to the same piece.
PieceKindCode& CodeTables::pieceEntry(int piece, int kind) {
  std::vector<PieceKindCode>& entries = pieces_[static_cast<std::size_t>(piece)].kinds;
  if (entries.empty() || entries.back().kind != kind) {
    entries.emplace_back();
    entries.back().kind = kind;
  }
  return entries.back();
}

// Cuts each run where the pieces of its rows change and gives every part to each piece it touches.
// With 10 rows a piece, stride 1 and positions 8 and 20, terms 0 and 1 lie in pieces 0 and 2, and
// terms 2 and 3 in pieces 1 and 2. That makes two parts, each stored twice and marked as crossing.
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
      // `open` means something only while count is above 0, hence the order of the two tests.
      if (count > 0 && std::equal(at.begin(), at.begin() + width, open.begin())) {
        ++count;
        continue;
      }
      // flush() reads open, first and count, so the finished part must be written out before they
      // are set for the next one.
      flush();
      open = at;
      first = j;
      count = 1;
    }
    flush();
  }
}

// Cuts lines at the borders of the pieces. The parts keep the shape's number and only note how far
// into it they begin: a line of 6 rows from row 8, with 10 rows a piece, becomes 2 rows with skip
// 0 and 4 rows from row 10 with skip 2.
void CodeTables::splitLines(int kind, const KindCode& code) {
  const ExchangeLines& lines = code.integratedLines;
  for (int u = 0; u < lines.lineCount(); ++u) {
    const auto ui = static_cast<std::size_t>(u);
    const int first = lines.lineFirst[ui], length = lines.lineLength[ui];
    // A line across pieces' borders: each piece its own rows.
    for (int row = first; row < first + length;) {
      const int q = pieceOfRow(row);
      const int end = std::min(first + length, pieces_[static_cast<std::size_t>(q)].end);
      pieceEntry(q, kind).lines.addLine(row, end - row, lines.lineShape[ui], lines.lineSkip[ui] + row - first);
      row = end;
    }
  }
}

// Shares out the terms that have, or may have, fixed participants. Pieces store only row ranges or
// term numbers, so the kind's flaggedRows and flagged block must stay unchanged for as long as the
// pieces are used.
void CodeTables::splitFlagged(int kind, const KindCode& code) {
  if (code.shape == FluxShape::Exchange) {
    // Flagged rows are in row order: each piece takes a range of them.
    const std::vector<int>& own = code.flaggedRows.own;
    for (int q = 0; q < pieceCount(); ++q) {
      const RowPiece& piece = pieces_[static_cast<std::size_t>(q)];
      const auto from = std::lower_bound(own.begin(), own.end(), piece.begin);
      const auto to = std::lower_bound(from, own.end(), piece.end);
      // A piece without flagged rows gets no entry, so its range keeps the initial values if the
      // kind's lines have already made one.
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
      // A term with two rows in one piece is listed there once. The linear search covers at most
      // the participants of one term.
      if (std::find(pieces.begin(), pieces.begin() + count, q) == pieces.begin() + count) pieces[static_cast<std::size_t>(count++)] = q;
    }
    // A term whose entries are all fixed has no piece and is evaluated nowhere, as it changes no
    // row.
    for (int i = 0; i < count; ++i) pieceEntry(pieces[static_cast<std::size_t>(i)], kind).flaggedTerms.push_back(t);
  }
}

// Compiles a linked diffusion list straight from its links and species, without forming a term
// record for each pair. Terms are numbered link by link: with 3 species, species 1 of link 2 is
// term 7. Nothing is written back to the list.
void CodeTables::compileLinkedDiffusion(const TermList& list, OdePartition& partition) {
  const TermKind& kind = list.kind();
  KindCode& code = kinds_[static_cast<std::size_t>(list.kindId())];
  const auto& own = *static_cast<const VolumeChemistry*>(list.linkedOwner());
  const int links = list.linkedPartnerCount(), species = list.linkedSpeciesCount();
  std::array<double, kMaxTermParticipants> factors{};
  factors.fill(1.0);
  std::array<int, kMaxTermParticipants> positions{};
  std::array<int, kMaxTermParticipants> indices{};
  std::array<const std::vector<int>*, kMaxTermParticipants> tables{};
  // Only the local and remote tables are set. The compiled fields of the kind must be these two,
  // as the loop below follows the table pointer without a test.
  tables[VolumeDiffusionField::Local] = &own.variableIndex;
  for (int l = 0; l < links; ++l) {
    const auto& partner = *static_cast<const VolumeChemistry*>(list.linkedPartner(l));
    const double perVolume = list.linkedPerVolume(l);
    tables[VolumeDiffusionField::Remote] = &partner.variableIndex;
    for (int s = 0; s < species; ++s) {
      const int t = l * species + s;
      const int position = list.linkedPosition(s);
      const VolumeInstance& instance = own.instances[static_cast<std::size_t>(position)];
      indices[VolumeDiffusionField::Local] = instance.concIndex;
      // The same species may have another index in the partner, so the partner's index is looked
      // up for each one. An index outside the partner's map is refused below.
      indices[VolumeDiffusionField::Remote] = own.partnerIndexOf(partner, position);
      bool resolved = true;
      for (int r = 0; r < kind.compiledCount && resolved; ++r) {
        const int field = kind.fixedOrder[static_cast<std::size_t>(r)];
        const std::vector<int>& table = *tables[static_cast<std::size_t>(field)];
        const int index = indices[static_cast<std::size_t>(field)];
        const int global = index >= 0 && index < static_cast<int>(table.size()) ? table[index] : -1;
        if (global < 0 || global >= partition.variableCount) {
          tes::diag::errorAt(Q_FUNC_INFO, QString("%1: the position of %2 in term %3 (index %4) is not in the "
                                                  "variable map; the term is left out")
                                              .arg(kind.list)
                                              .arg(kind.participants[static_cast<std::size_t>(field)].field)
                                              .arg(t)
                                              .arg(index));
          resolved = false;
        }
        positions[static_cast<std::size_t>(r)] = global;
      }
      if (!resolved) {
        ++refused_;
        continue;
      }
      // The rate of a linked term is formed here from the species' diffusion coefficient and the
      // link's own value; the factors are all 1.
      appendCompiled(code, kind, factors, instance.node->complex->diffusionCoefficient * perVolume, positions,
                     partition);
    }
  }
}

// Adds one term with known global positions to the block it belongs in. resolveVariables() may
// write to `positions`, and what it leaves there is stored, so callers must fill the array anew
// for every term.
void CodeTables::appendCompiled(KindCode& code, const TermKind& kind,
                                const std::array<double, kMaxTermParticipants>& factors, double rate,
                                std::array<int, kMaxTermParticipants>& positions, OdePartition& partition) {
  const int width = kind.compiledCount;
  std::array<int, kMaxTermParticipants> flags{};
  unsigned char allIntegrated = 0;
  partition.resolveVariables(&allIntegrated, flags.data(), positions.data(), width);
  // One participant that is not integrated is enough to send the whole term to the flagged block.
  CompiledBlock& block = allIntegrated != 0 && !allThroughFlags_ ? code.integrated : code.flagged;
  for (int r = 0; r < width; ++r) {
    const auto ri = static_cast<std::size_t>(r);
    const int field = kind.fixedOrder[ri];
    const TermParticipant& role = kind.participants[static_cast<std::size_t>(field)];
    const double factor = kind.hasFactors ? factors[static_cast<std::size_t>(field)] : 1.0;
    block.position.push_back(positions[ri]);
    // The weight joins the direction and the factor: a participant that is lost with factor 2 gets
    // -2. Exchanges carry no weights, here as in compile().
    if (code.shape != FluxShape::Exchange) block.weight.push_back(signOf(role.effect) * factor);
    if (&block == &code.flagged) block.fixed.push_back(static_cast<std::uint8_t>(flags[ri]));
  }
  block.rate.push_back(rate);
}

// Compiles the terms of one list into the blocks of its kind. If compiledInto is given, it must be
// the same list, and each term's result is written back to it; null means that the list is only
// read. Terms with a participant outside the variable map are reported, counted in refused_ and
// left out.
void CodeTables::compile(const TermList& list, TermList* compiledInto, void* ownChemistry, bool ownIsVolume,
                         OdePartition& partition) {
  if (list.empty()) return;
  if (list.isLinked()) {
    compileLinkedDiffusion(list, partition);
    return;
  }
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
      // A refused term is written back with -1 throughout, so that positions from an earlier build
      // do not linger in the list.
      term.allIntegrated = false;
      term.variable.fill(-1);
      if (compiledInto != nullptr) compiledInto->setCompiled(t, term);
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
      // The two records are indexed differently: `variable` by the participant's field, `fixed` by
      // its place in the compiled order.
      term.variable[static_cast<std::size_t>(field)] = positions[ri];
      term.fixed[ri] = static_cast<std::uint8_t>(flags[ri]);
      const double factor = kind.hasFactors ? term.factor[static_cast<std::size_t>(field)] : 1.0;
      block.position.push_back(positions[ri]);
      // Exchanges are gathered into rows and lines, which need no
      // weights (the own row gains, the other is only read).
      if (code.shape != FluxShape::Exchange) block.weight.push_back(signOf(role.effect) * factor);
      if (&block == &code.flagged) block.fixed.push_back(static_cast<std::uint8_t>(flags[ri]));
    }
    // Only TermRuns::gather() uses the places, and it sees neither flagged terms nor exchanges.
    if (&block == &code.integrated && code.shape != FluxShape::Exchange) block.listPosition.push_back(t);
    block.rate.push_back(kind.usesScaledRate ? term.scaledRate : term.rate);
    if (compiledInto != nullptr) compiledInto->setCompiled(t, term);
  }
}

void CodeTables::reserveFor(const OdePartition& partition) {
  // Sized once: grown list by list, the arrays of a large grid would be
  // copied again and again.
  std::array<std::size_t, kTermKindCount> terms{};
  std::size_t chemistries = 0;
  for (const MembraneChemistry* chemistry : partition.membraneChemistries) {
    if (chemistry == nullptr) continue;
    ++chemistries;
    for (int l = 0; l < kMembraneListCount; ++l) {
      const TermList& list = chemistry->terms(static_cast<TermKindId>(kFirstMembraneKind + l));
      terms[static_cast<std::size_t>(list.kindId())] += static_cast<std::size_t>(list.count());
    }
  }
  for (const VolumeChemistry* chemistry : partition.volumeChemistries) {
    if (chemistry == nullptr || !chemistry->hasTermLists()) continue;
    ++chemistries;
    for (int l = 0; l < kVolumeListCount; ++l) {
      // Read through a const chemistry, so that counting does not make held lists.
      const TermList& list = chemistry->terms(static_cast<VolumeList>(l));
      terms[static_cast<std::size_t>(list.kindId())] += static_cast<std::size_t>(list.count());
    }
  }
  sources_.reserve(chemistries);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    // The room goes to the block where terms are expected. Terms that turn out to have fixed
    // participants still go to the flagged block, which then grows as needed.
    CompiledBlock& block = (allThroughFlags_ ? kinds_[k].flagged : kinds_[k].integrated);
    const std::size_t w = static_cast<std::size_t>(kinds_[k].width);
    block.position.reserve(terms[k] * w);
    if (kinds_[k].shape != FluxShape::Exchange) {
      block.weight.reserve(terms[k] * w);
      if (!allThroughFlags_) block.listPosition.reserve(terms[k]);
    }
    block.rate.reserve(terms[k]);
  }
}

namespace {
// Stirs a list's revision and length into the digest. The result depends on the order of the
// lists, so every digest must visit them in the same order. The terms themselves are not read: an
// edit that leaves both numbers alone goes unnoticed.
void mixDigest(std::uint64_t& digest, const TermList& list) {
  for (std::uint64_t value : {list.revision(), static_cast<std::uint64_t>(list.count())}) {
    digest = (digest ^ value) * 0x100000001b3ull;
    // A multiplication carries changes only towards the higher bits; the shift brings them back
    // down to the lower ones.
    digest ^= digest >> 31;
  }
}
}  // namespace

std::uint64_t CodeTables::listsDigest(const VolumeChemistry& chemistry) {
  std::uint64_t digest = 0xcbf29ce484222325ull;
  for (int l = 0; l < kVolumeListCount; ++l) mixDigest(digest, chemistry.terms(static_cast<VolumeList>(l)));
  return digest;
}

std::uint64_t CodeTables::listsDigest(const MembraneChemistry& chemistry) {
  std::uint64_t digest = 0xcbf29ce484222325ull;
  for (int l = 0; l < kMembraneListCount; ++l)
    mixDigest(digest, chemistry.terms(static_cast<TermKindId>(kFirstMembraneKind + l)));
  return digest;
}

// Tells whether the lists differ from those last compiled. It follows the stored chemistry
// pointers, so the chemistries must stay alive until the next build() or clear().
bool CodeTables::changedSinceCompiled() const {
  for (const Source& source : sources_) {
    const std::uint64_t now = source.volume ? listsDigest(*static_cast<const VolumeChemistry*>(source.chemistry))
                                            : listsDigest(*static_cast<const MembraneChemistry*>(source.chemistry));
    if (now != source.digest) return true;
  }
  // The digests cover only the chemistries that had lists at the time of the build; this catches
  // lists made since then.
  return VolumeChemistry::termListsMade() != termListsMade_;
}

// The loops themselves are in the evaluation kernels, built for more than
// one instruction set; the set chosen for this processor runs them.
void CodeTables::rightHandSideOfPiece(int piece, const double* y, const double* fixedValues, double* out) const {
  // The kinds go along with the piece, because the piece holds only numbers that point into their
  // shapes, rates and flagged terms.
  activeEvaluationKernels().rightHandSideOfPiece(kinds_, pieces_[static_cast<std::size_t>(piece)], y, fixedValues,
                                                 out);
}

void CodeTables::jacobianTimesOfPiece(int piece, const double* y, const double* v, const double* fixedValues,
                                      double* out) const {
  activeEvaluationKernels().jacobianTimesOfPiece(kinds_, pieces_[static_cast<std::size_t>(piece)], y, v,
                                                 fixedValues, out);
}

namespace {

// One evaluation handed to the thread team piece by piece.
struct PieceJob {
  const CodeTables* tables;
  const double* y;
  const double* v;  // null for the right-hand side
  const double* fixedValues;
  double* out;

  // A static function with an untyped context, the form in which the thread team takes its work.
  // The pieces share one read-only job and one output array.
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
  // The job lives on this stack frame, so the call below may return only when the last piece is
  // done.
  PieceJob job{this, y, nullptr, fixedValues, out};
  tes::rowmapkernels::runOnTeam(pieceCount(), threads, &PieceJob::run, &job);
}

void CodeTables::jacobianTimes(const double* y, const double* v, const double* fixedValues, double* out,
                               int threads) const {
  // v must not be null here, or PieceJob would evaluate the right-hand side instead.
  PieceJob job{this, y, v, fixedValues, out};
  tes::rowmapkernels::runOnTeam(pieceCount(), threads, &PieceJob::run, &job);
}

void ExchangeLines::evaluate(const ExchangeLines& lines, const double* x, double* out) const {
  // This object supplies the shapes and rates, `lines` the lines that refer to them by number.
  // They are separate because the pieces hold lines while the shapes stay with the kind.
  activeEvaluationKernels().evaluateLines(*this, lines, x, out);
}

namespace {
template <typename T>
std::size_t bytesOf(const std::vector<T>& v) {
  // Capacity rather than size, so that room reserved but not filled is counted too.
  return v.capacity() * sizeof(T);
}
std::size_t bytesOf(const CompiledBlock& b) {
  return bytesOf(b.position) + bytesOf(b.weight) + bytesOf(b.rate) + bytesOf(b.fixed);
}
std::size_t bytesOf(const TermRuns& r) {
  return bytesOf(r.position) + bytesOf(r.weight) + bytesOf(r.rate) + bytesOf(r.stride) + bytesOf(r.length) +
         bytesOf(r.pairwise) + bytesOf(r.crossing) + bytesOf(r.signs);
}
std::size_t bytesOf(const ExchangeLines& l) {
  return bytesOf(l.offsetStart) + bytesOf(l.offset) + bytesOf(l.shapeRows) + bytesOf(l.rateStart) +
         bytesOf(l.shapeRates) + bytesOf(l.rate) + bytesOf(l.lineFirst) + bytesOf(l.lineLength) +
         bytesOf(l.lineShape) + bytesOf(l.lineSkip);
}
std::size_t bytesOf(const ExchangeRows& r) {
  return bytesOf(r.own) + bytesOf(r.start) + bytesOf(r.other) + bytesOf(r.rate) + bytesOf(r.otherFixed);
}
}  // namespace

std::size_t CodeTables::storageBytes() const {
  // For the sources and pieces this covers the records alone; the arrays that the pieces own are
  // added one by one below.
  std::size_t bytes = bytesOf(sources_) + bytesOf(pieces_);
  for (const KindCode& code : kinds_)
    bytes += bytesOf(code.integrated) + bytesOf(code.flagged) + bytesOf(code.integratedRuns) +
             bytesOf(code.integratedLines) + bytesOf(code.flaggedRows);
  for (const RowPiece& piece : pieces_) {
    bytes += bytesOf(piece.kinds);
    for (const PieceKindCode& entry : piece.kinds)
      bytes += bytesOf(entry.runs) + bytesOf(entry.lines) + bytesOf(entry.flaggedTerms);
  }
  return bytes;
}

// Counts each compiled term once, however many pieces evaluate it; refused terms are not included.
// The integrated part comes from the saved number, because build() drops the blocks.
int CodeTables::compiledTermCount() const {
  int total = 0;
  for (const KindCode& code : kinds_) total += code.integratedCount + code.flagged.count();
  return total;
}

}  // namespace Tessura
