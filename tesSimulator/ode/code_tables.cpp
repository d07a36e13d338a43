#include "tesSimulator/ode/code_tables.h"

#include <QString>
#include <algorithm>
#include <type_traits>

#include "common/diagnostics.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/ode_records.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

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

void rhsExchange(const ExchangeRows& rows, const double* y, const double* fixedValues, double* out) {
  const int* other = rows.other.data();
  const double* k = rows.rate.data();
  const std::uint8_t* fixed = rows.otherFixed.data();
  const bool flagged = !rows.otherFixed.empty();
  for (int r = 0; r < rows.rowCount(); ++r) {
    const int o = rows.own[static_cast<std::size_t>(r)];
    const double yo = y[o];
    double sum = 0.0;
    const int end = rows.start[static_cast<std::size_t>(r) + 1];
    if (!flagged) {
      for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t) sum += k[t] * (y[other[t]] - yo);
    } else {
      for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t)
        sum += k[t] * ((fixed[t] != 0 ? fixedValues[other[t]] : y[other[t]]) - yo);
    }
    out[o] += sum;
  }
}

void jacvExchange(const ExchangeRows& rows, const double* v, double* out) {
  const int* other = rows.other.data();
  const double* k = rows.rate.data();
  const std::uint8_t* fixed = rows.otherFixed.data();
  const bool flagged = !rows.otherFixed.empty();
  for (int r = 0; r < rows.rowCount(); ++r) {
    const int o = rows.own[static_cast<std::size_t>(r)];
    const double vo = v[o];
    double sum = 0.0;
    const int end = rows.start[static_cast<std::size_t>(r) + 1];
    if (!flagged) {
      for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t) sum += k[t] * (v[other[t]] - vo);
    } else {
      // A fixed other row has no column: only the own row's part counts.
      for (int t = rows.start[static_cast<std::size_t>(r)]; t < end; ++t)
        sum += k[t] * ((fixed[t] != 0 ? 0.0 : v[other[t]]) - vo);
    }
    out[o] += sum;
  }
}

// --- all participants integrated: no flag is looked at ---

template <int W>
void rhsIntegrated(const KindCode& code, const double* y, double* out) {
  const CompiledBlock& b = code.integrated;
  const int count = b.count();
  const int* pos = b.position.data();
  const double* w = b.weight.data();
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      for (int t = 0; t < count; ++t, pos += W, w += W) {
        const double f = k[t] * y[pos[a]];
        for (int r = 0; r < W; ++r) out[pos[r]] += w[r] * f;
      }
      break;
    case FluxShape::SecondOrder:
      for (int t = 0; t < count; ++t, pos += W, w += W) {
        const double f = k[t] * y[pos[a]] * y[pos[c]];
        for (int r = 0; r < W; ++r) out[pos[r]] += w[r] * f;
      }
      break;
    case FluxShape::Exchange:  // by row, see ExchangeRows
      break;
  }
}

template <int W>
void jacvIntegrated(const KindCode& code, const double* y, const double* v, double* out) {
  const CompiledBlock& b = code.integrated;
  const int count = b.count();
  const int* pos = b.position.data();
  const double* w = b.weight.data();
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  switch (code.shape) {
    case FluxShape::FirstOrder:
      for (int t = 0; t < count; ++t, pos += W, w += W) {
        const double m = k[t] * v[pos[a]];
        for (int r = 0; r < W; ++r) out[pos[r]] += w[r] * m;
      }
      break;
    case FluxShape::SecondOrder:
      for (int t = 0; t < count; ++t, pos += W, w += W) {
        const double m = k[t] * (y[pos[a]] * v[pos[c]] + y[pos[c]] * v[pos[a]]);
        for (int r = 0; r < W; ++r) out[pos[r]] += w[r] * m;
      }
      break;
    case FluxShape::Exchange:  // by row, see ExchangeRows
      break;
  }
}

// --- some participant fixed: each one read and written by its own flag ---

template <int W>
void rhsFlagged(const KindCode& code, const double* y, const double* fixedValues, double* out) {
  const CompiledBlock& b = code.flagged;
  const int count = b.count();
  const int* pos = b.position.data();
  const double* w = b.weight.data();
  const std::uint8_t* fx = b.fixed.data();
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  for (int t = 0; t < count; ++t, pos += W, w += W, fx += W) {
    auto x = [&](int r) { return fx[r] != 0 ? fixedValues[pos[r]] : y[pos[r]]; };
    const double f = code.shape == FluxShape::FirstOrder ? k[t] * x(a) : k[t] * x(a) * x(c);
    for (int r = 0; r < W; ++r)
      if (fx[r] == 0) out[pos[r]] += w[r] * f;
  }
}

template <int W>
void jacvFlagged(const KindCode& code, const double* y, const double* v, const double* fixedValues, double* out) {
  const CompiledBlock& b = code.flagged;
  const int count = b.count();
  const int* pos = b.position.data();
  const double* w = b.weight.data();
  const std::uint8_t* fx = b.fixed.data();
  const double* k = b.rate.data();
  const int a = code.first, c = code.second;
  for (int t = 0; t < count; ++t, pos += W, w += W, fx += W) {
    auto x = [&](int r) { return fx[r] != 0 ? fixedValues[pos[r]] : y[pos[r]]; };
    // The columns of fixed entries are absent: v is read at local positions
    // only.
    auto dv = [&](int r) { return fx[r] != 0 ? 0.0 : v[pos[r]]; };
    const double m = code.shape == FluxShape::FirstOrder ? k[t] * dv(a) : k[t] * (x(a) * dv(c) + x(c) * dv(a));
    for (int r = 0; r < W; ++r)
      if (fx[r] == 0) out[pos[r]] += w[r] * m;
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
    code.integratedRows.clear();
    code.flaggedRows.clear();
  }
  sources_.clear();
  refused_ = 0;
}

void CodeTables::build(OdePartition& partition, bool allThroughFlags) {
  clear();
  allThroughFlags_ = allThroughFlags;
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
    for (VolumeList list : kVolumeOrder) compile(chemistry->terms(list), chemistry, true, partition);
  }
  for (KindCode& code : kinds_) {
    if (code.shape != FluxShape::Exchange) continue;
    code.integratedRows.gather(code.integrated, code.first, false);
    code.flaggedRows.gather(code.flagged, code.first, true);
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
    Term& term = list.compiledEntry(t);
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
      term.fixed[ri] = flags[ri];
      const double factor = kind.hasFactors ? term.factor[static_cast<std::size_t>(field)] : 1.0;
      block.position.push_back(positions[ri]);
      block.weight.push_back(signOf(role.effect) * factor);
      if (&block == &code.flagged) block.fixed.push_back(static_cast<std::uint8_t>(flags[ri]));
    }
    block.rate.push_back(kind.usesScaledRate ? term.scaledRate : term.rate);
  }
}

bool CodeTables::changedSinceCompiled() const {
  for (const Source& source : sources_)
    if (source.list->revision() != source.revision || source.list->count() != source.count) return true;
  return false;
}

void CodeTables::addRightHandSide(const double* y, const double* fixedValues, double* out) const {
  for (const KindCode& code : kinds_) {
    if (code.shape == FluxShape::Exchange) {
      rhsExchange(code.integratedRows, y, fixedValues, out);
      rhsExchange(code.flaggedRows, y, fixedValues, out);
      continue;
    }
    withWidth(code.width, [&](auto w) {
      constexpr int W = decltype(w)::value;
      if (code.integrated.count() > 0) rhsIntegrated<W>(code, y, out);
      if (code.flagged.count() > 0) rhsFlagged<W>(code, y, fixedValues, out);
    });
  }
}

void CodeTables::addJacobianTimes(const double* y, const double* v, const double* fixedValues, double* out) const {
  for (const KindCode& code : kinds_) {
    if (code.shape == FluxShape::Exchange) {
      jacvExchange(code.integratedRows, v, out);
      jacvExchange(code.flaggedRows, v, out);
      continue;
    }
    withWidth(code.width, [&](auto w) {
      constexpr int W = decltype(w)::value;
      if (code.integrated.count() > 0) jacvIntegrated<W>(code, y, v, out);
      if (code.flagged.count() > 0) jacvFlagged<W>(code, y, v, fixedValues, out);
    });
  }
}

int CodeTables::compiledTermCount() const {
  int total = 0;
  for (const KindCode& code : kinds_) total += code.integrated.count() + code.flagged.count();
  return total;
}

}  // namespace Tessura
