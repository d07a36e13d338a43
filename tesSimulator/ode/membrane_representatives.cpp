#include "tesSimulator/ode/membrane_representatives.h"

#include "common/diagnostics.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"
#include "tesSimulator/spatial/volume_interface.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace Tessura {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Relative codes: 0 the inner volume element, 1 the membrane element, 2 the
// outer volume element; -1 a place outside this frame.
int relativeCode(const MembraneElement& element, int code) {
  if (element.innerElement != nullptr && code == element.innerElement->id) return 0;
  if (code == element.id) return 1;
  if (element.outerElement != nullptr && code == element.outerElement->id) return 2;
  return -1;
}

int absoluteCode(const MembraneElement& element, int relative) {
  switch (relative) {
    case 0: return element.innerElement->id;
    case 1: return element.id;
    default: return element.outerElement->id;
  }
}

std::vector<int> relativeRow(const MembraneElement& element, const std::vector<int>& codes) {
  std::vector<int> row;
  row.reserve(codes.size());
  for (int code : codes) row.push_back(relativeCode(element, code));
  return row;
}

// Every row of the chemistry lies within the element's frame (no free rows,
// no molecule on a contact element).
bool expressible(const MembraneChemistry& chemistry) {
  for (const MembraneInstance& instance : chemistry.instances)
    for (const std::vector<int>& codes : instance.positionRows)
      for (int code : codes)
        if (relativeCode(*chemistry.owner, code) < 0) return false;
  return true;
}

constexpr int kFirstReactionKind = static_cast<int>(TermKindId::LocalDecay);
constexpr int kLastReactionKind = static_cast<int>(TermKindId::SharedTransform);
constexpr int kReactionListCount = kLastReactionKind - kFirstReactionKind + 1;

// Each row of the chemistry gives its value to the recorded row of its
// species placed alike (`relativeRowOf` turns its codes into the record's
// frame). The key holds the rows as placed and a build only adds rows, so
// every row has its counterpart; a miss would lose the value and is reported.
template <class RecordedInstances, class RelativeRowOf>
std::vector<double> carryOver(const MembraneChemistry& chemistry, const RecordedInstances& recorded, int count,
                              RelativeRowOf relativeRowOf) {
  std::vector<double> carried(at(count), 0.0);
  for (const MembraneInstance& instance : chemistry.instances) {
    const auto result = std::find_if(recorded.begin(), recorded.end(),
                                     [&instance](const auto& r) { return r.node == instance.node; });
    for (int r = 0; r < instance.rowCount(); ++r) {
      const std::vector<int> row = relativeRowOf(instance.positionRows[at(r)]);
      int found = -1;
      if (result != recorded.end())
        for (std::size_t b = 0; b < result->relativeRows.size() && found < 0; ++b)
          if (result->relativeRows[b] == row) found = result->concIndex[b];
      if (found < 0) {
        tes::diag::errorAt(Q_FUNC_INFO, QStringLiteral("a row of the representative has no recorded concentration"));
        continue;
      }
      carried[at(found)] = chemistry.concentrations[at(instance.concIndex[at(r)])];
    }
  }
  return carried;
}

}  // namespace

struct MembraneRepresentatives::Rep {
  struct Instance {
    SpeciesNode* node = nullptr;
    std::vector<int> concIndex;
    std::vector<std::vector<int>> relativeRows;
  };
  // Key: the species with their rows placed relative to the element (sorted,
  // so that the row order does not matter), the volume species.
  std::vector<std::pair<SpeciesNode*, std::vector<std::vector<int>>>> key;
  std::vector<SpeciesNode*> keyInner;
  std::vector<SpeciesNode*> keyOuter;
  // Result.
  std::vector<Instance> instances;
  int termCount = 0;
  std::vector<TermList> lists;
  std::vector<VolumeInstance> resultInner;
  std::vector<VolumeInstance> resultOuter;
  // Which volume species were held by a concentration rule: the terms carry
  // factor 0 for them, so an element held otherwise needs its own build.
  std::vector<bool> heldInner;
  std::vector<bool> heldOuter;
  int concentrationCount = 0;
};

MembraneRepresentatives::MembraneRepresentatives() = default;
MembraneRepresentatives::~MembraneRepresentatives() = default;

namespace {

std::vector<SpeciesNode*> volumeKey(const VolumeElement* element) {
  std::vector<SpeciesNode*> nodes;
  if (element != nullptr && element->chemistry() != nullptr)
    for (const VolumeInstance& instance : element->chemistry()->instances) nodes.push_back(instance.node);
  return nodes;
}

bool volumeMatches(const VolumeElement* element, const std::vector<SpeciesNode*>& key) {
  if (element == nullptr || element->chemistry() == nullptr) return key.empty();
  if (element->chemistry()->instances.size() != key.size()) return false;
  return std::all_of(key.begin(), key.end(), [element](const SpeciesNode* node) {
    return node->localIndexAt(element->slot) >= 0;
  });
}

std::vector<std::vector<int>> sortedRelativeRows(const MembraneElement& element, const MembraneInstance& instance) {
  std::vector<std::vector<int>> rows;
  for (const std::vector<int>& codes : instance.positionRows) rows.push_back(relativeRow(element, codes));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The species of a volume element as they are now (none without a chemistry).
std::vector<VolumeInstance> instancesOf(const VolumeElement* element) {
  if (element == nullptr || element->chemistry() == nullptr) return {};
  const auto& instances = element->chemistry()->instances;
  return std::vector<VolumeInstance>(instances.begin(), instances.end());
}

std::vector<bool> heldOf(const std::vector<VolumeInstance>& recorded, const VolumeElement* element) {
  std::vector<bool> held;
  for (const VolumeInstance& entry : recorded)
    held.push_back(element != nullptr && element->chemistry() != nullptr &&
                   element->chemistry()->hasConcentrationRule(entry.node));
  return held;
}

enum class VolumeMarking { Always, WhenChanged };

// The map of recorded volume indices to the target's, adding missing species.
// A volume chemistry that gained a species is always marked changed, so
// that its own terms for the species are built.
std::vector<int> volumeMap(const std::vector<VolumeInstance>& recorded, VolumeElement* element,
                           VolumeMarking marking = VolumeMarking::Always) {
  std::vector<int> map;
  if (recorded.empty() || element == nullptr) return map;
  if (element->chemistry() == nullptr) element->createChemistry();
  VolumeChemistry& chemistry = *element->chemistry();
  bool changed = false;
  for (const VolumeInstance& entry : recorded) {
    if (at(entry.concIndex) >= map.size()) map.resize(at(entry.concIndex) + 1, -1);
    const int position = entry.node->localIndexAt(element->slot);
    const int index = position >= 0 ? chemistry.instances[at(position)].concIndex : chemistry.addInstance(entry.node);
    changed = changed || position < 0 || index != entry.concIndex;
    map[at(entry.concIndex)] = index;
  }
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] < 0) map[i] = static_cast<int>(i);
  if (marking == VolumeMarking::Always || changed) chemistry.setDirty();
  return map;
}

}  // namespace

const MembraneRepresentatives::Rep* MembraneRepresentatives::findMatch(const MembraneChemistry& chemistry) const {
  const MembraneElement& element = *chemistry.owner;
  for (const auto& rep : reps_) {
    if (chemistry.instances.size() != rep->key.size()) continue;
    if (!volumeMatches(element.innerElement, rep->keyInner) || !volumeMatches(element.outerElement, rep->keyOuter))
      continue;
    if (heldOf(rep->resultInner, element.innerElement) != rep->heldInner ||
        heldOf(rep->resultOuter, element.outerElement) != rep->heldOuter)
      continue;
    // The rows must be placed alike, not merely be as many: a row placed
    // otherwise would find no counterpart and would lose its concentration.
    const bool same = std::all_of(rep->key.begin(), rep->key.end(), [&](const auto& entry) {
      const int position = entry.first->localIndexAt(element.slot);
      if (position < 0 || position >= static_cast<int>(chemistry.instances.size())) return false;
      const MembraneInstance& instance = chemistry.instances[at(position)];
      return instance.node == entry.first && sortedRelativeRows(element, instance) == entry.second;
    });
    if (same) return rep.get();
  }
  return nullptr;
}

void MembraneRepresentatives::assembleMembraneTerms(MembraneChemistry& chemistry) {
  const MembraneElement& element = *chemistry.owner;
  if (!enabled_ || !element.contactPartners.empty() || !expressible(chemistry)) {
    chemistry.buildReactionTerms();
    return;
  }
  if (const Rep* rep = findMatch(chemistry)) {
    transfer(*rep, chemistry);
    return;
  }
  auto rep = std::make_unique<Rep>();
  for (const MembraneInstance& instance : chemistry.instances)
    rep->key.emplace_back(instance.node, sortedRelativeRows(element, instance));
  rep->keyInner = volumeKey(element.innerElement);
  rep->keyOuter = volumeKey(element.outerElement);
  chemistry.buildReactionTerms();
  if (!expressible(chemistry)) return;
  record(chemistry, *rep);
  reps_.push_back(std::move(rep));
}

void MembraneRepresentatives::record(const MembraneChemistry& chemistry, Rep& rep) const {
  const MembraneElement& element = *chemistry.owner;
  for (const MembraneInstance& instance : chemistry.instances) {
    Rep::Instance copy;
    copy.node = instance.node;
    copy.concIndex = instance.concIndex;
    for (const std::vector<int>& codes : instance.positionRows) copy.relativeRows.push_back(relativeRow(element, codes));
    rep.instances.push_back(std::move(copy));
  }
  rep.termCount = chemistry.termCount;
  for (int id = kFirstReactionKind; id <= kLastReactionKind; ++id)
    rep.lists.push_back(chemistry.terms(static_cast<TermKindId>(id)));
  rep.resultInner = instancesOf(element.innerElement);
  rep.resultOuter = instancesOf(element.outerElement);
  rep.heldInner = heldOf(rep.resultInner, element.innerElement);
  rep.heldOuter = heldOf(rep.resultOuter, element.outerElement);
  rep.concentrationCount = chemistry.concentrationCount();
}

void MembraneRepresentatives::transfer(const Rep& rep, MembraneChemistry& chemistry) const {
  MembraneElement& element = *chemistry.owner;
  const std::vector<int> innerMap = volumeMap(rep.resultInner, element.innerElement);
  const std::vector<int> outerMap = volumeMap(rep.resultOuter, element.outerElement);

  // Carry the concentrations over to the recorded slots.
  const std::vector<double> carried =
      carryOver(chemistry, rep.instances, rep.concentrationCount,
                [&element](const std::vector<int>& codes) { return relativeRow(element, codes); });

  // Replace the tables.
  for (const MembraneInstance& instance : chemistry.instances) instance.node->localIndex[at(element.slot)] = -1;
  chemistry.instances.clear();
  for (const Rep::Instance& recorded : rep.instances) {
    MembraneInstance instance;
    instance.node = recorded.node;
    instance.concIndex = recorded.concIndex;
    for (const std::vector<int>& relative : recorded.relativeRows) {
      std::vector<int> codes;
      for (int code : relative) codes.push_back(absoluteCode(element, code));
      instance.positionRows.push_back(std::move(codes));
    }
    recorded.node->localIndex[at(element.slot)] = static_cast<int>(chemistry.instances.size());
    chemistry.instances.push_back(std::move(instance));
  }
  chemistry.concentrations = std::move(carried);
  if (chemistry.variableIndex.size() < chemistry.concentrations.size())
    chemistry.variableIndex.resize(chemistry.concentrations.size(), 0);
  chemistry.termCount = rep.termCount;

  void* inner = element.innerElement != nullptr ? element.innerElement->chemistry() : nullptr;
  void* outer = element.outerElement != nullptr ? element.outerElement->chemistry() : nullptr;
  for (int l = 0; l < kReactionListCount; ++l) {
    const TermList& recorded = rep.lists[at(l)];
    TermList& list = chemistry.terms(static_cast<TermKindId>(kFirstReactionKind + l));
    list.clearKeepingStorage();
    const TermKind& kind = recorded.kind();
    for (Term term : recorded.entries()) {
      for (int p = 0; p < kind.participantCount; ++p) {
        const TermPlace place = kind.participants[at(p)].place;
        if (place != TermPlace::Inner && place != TermPlace::Outer) continue;
        const std::vector<int>& map = place == TermPlace::Inner ? innerMap : outerMap;
        int& index = term.index[at(p)];
        if (index >= 0 && at(index) < map.size()) index = map[at(index)];
        term.chemistry[at(p)] = place == TermPlace::Inner ? inner : outer;
      }
      list.append(term);
    }
  }
}

// --- contact pairs ---
//
// Both sides of a pair are described in one frame, that of the first side:
// 0 its inner volume element, 1 its membrane element, 2 the gap between the
// two, 3 the second side's membrane element, 4 the second side's inner
// volume element. A row of either side and every chemistry or element a
// term names is recorded by its code in this frame.

namespace {

constexpr int kPairFrameSize = 5;
constexpr int kFirstInner = 0, kFirst = 1, kGap = 2, kSecond = 3, kSecondInner = 4;

struct PairFrame {
  PairFrame(MembraneChemistry& first, MembraneChemistry& second)
      : elements{first.owner, second.owner},
        volumes{first.owner->innerElement, first.owner->outerElement, second.owner->innerElement} {}

  MembraneElement* element(int code) const { return elements[code == kFirst ? 0 : 1]; }
  VolumeElement* volume(int code) const { return volumes[at(code / 2)]; }
  bool isVolume(int code) const { return code == kFirstInner || code == kGap || code == kSecondInner; }
  int id(int code) const { return isVolume(code) ? volume(code)->id : element(code)->id; }
  int relative(int id) const {
    for (int code = 0; code < kPairFrameSize; ++code)
      if (this->id(code) == id) return code;
    return -1;
  }
  std::vector<int> relativeRow(const std::vector<int>& codes) const {
    std::vector<int> row;
    row.reserve(codes.size());
    for (int code : codes) row.push_back(relative(code));
    return row;
  }
  // The code of a chemistry or element a term names; -1 for none, -2 for
  // one outside the frame.
  int codeOfChemistry(const void* chemistry) const {
    if (chemistry == nullptr) return -1;
    for (int code = 0; code < kPairFrameSize; ++code) {
      const void* here = isVolume(code) ? static_cast<const void*>(volume(code)->chemistry())
                                        : static_cast<const void*>(element(code)->chemistry());
      if (here == chemistry) return code;
    }
    return -2;
  }
  int codeOfElement(const MembraneElement* element) const {
    if (element == nullptr) return -1;
    return element == elements[0] ? kFirst : element == elements[1] ? kSecond : -2;
  }
  void* chemistryOf(int code) const {
    if (code < 0) return nullptr;
    return isVolume(code) ? static_cast<void*>(volume(code)->chemistry())
                          : static_cast<void*>(element(code)->chemistry());
  }
  MembraneElement* elementOf(int code) const { return code < 0 ? nullptr : element(code); }

  std::array<MembraneElement*, 2> elements;
  std::array<VolumeElement*, 3> volumes;  // first inner, gap, second inner
};

// Two membrane elements that only face each other across one gap, with five
// distinct places around them.
bool isCleanPair(const MembraneChemistry& a, const MembraneChemistry& b) {
  const MembraneElement& x = *a.owner;
  const MembraneElement& y = *b.owner;
  if (x.contactPartners.size() != 1 || y.contactPartners.size() != 1) return false;
  if (x.contactPartners.front().partner != &y || y.contactPartners.front().partner != &x) return false;
  if (x.outerElement == nullptr || x.outerElement != y.outerElement) return false;
  if (x.innerElement == nullptr || y.innerElement == nullptr || x.innerElement == y.innerElement) return false;
  if (x.sourceInterface == nullptr || y.sourceInterface == nullptr) return false;
  return x.id != y.id && x.innerElement->id != y.innerElement->id;
}

// Every row of the chemistry lies in the frame (no free rows, no third place).
bool expressibleIn(const PairFrame& frame, const MembraneChemistry& chemistry) {
  for (const MembraneInstance& instance : chemistry.instances)
    for (const std::vector<int>& codes : instance.positionRows)
      for (int code : codes)
        if (frame.relative(code) < 0) return false;
  return true;
}

using InstanceKey = std::vector<std::pair<SpeciesNode*, std::vector<std::vector<int>>>>;

std::vector<std::vector<int>> sortedRows(const PairFrame& frame, const MembraneInstance& instance) {
  std::vector<std::vector<int>> rows;
  for (const std::vector<int>& codes : instance.positionRows) rows.push_back(frame.relativeRow(codes));
  std::sort(rows.begin(), rows.end());
  return rows;
}

InstanceKey instanceKey(const PairFrame& frame, const MembraneChemistry& chemistry) {
  InstanceKey key;
  for (const MembraneInstance& instance : chemistry.instances)
    key.emplace_back(instance.node, sortedRows(frame, instance));
  return key;
}

// The same species with their rows placed alike in the frame.
bool instancesMatch(const PairFrame& frame, const MembraneChemistry& chemistry, const InstanceKey& key) {
  if (chemistry.instances.size() != key.size()) return false;
  const int slot = chemistry.owner->slot;
  return std::all_of(key.begin(), key.end(), [&](const auto& entry) {
    const int position = entry.first->localIndexAt(slot);
    if (position < 0 || position >= static_cast<int>(chemistry.instances.size())) return false;
    const MembraneInstance& instance = chemistry.instances[at(position)];
    return instance.node == entry.first && sortedRows(frame, instance) == entry.second;
  });
}

}  // namespace

struct MembraneRepresentatives::PairRep {
  // What a term names besides indices, by frame code (-1 none).
  struct Links {
    std::array<int, kMaxTermParticipants> chemistry{};
    int contactElement = -1;
    int product1Element = -1;
    int product2Element = -1;
  };
  struct Side {
    InstanceKey key;
    std::vector<SpeciesNode*> keyInner;
    std::vector<Rep::Instance> instances;
    int termCount = 0;
    // Per reaction list: its entries with the frame's pointers cleared, and their links.
    std::vector<TermList> lists;
    std::vector<std::vector<Links>> links;
    std::vector<VolumeInstance> resultInner;
    std::vector<bool> heldInner;
    int concentrationCount = 0;
  };
  Side first;
  Side second;
  std::vector<SpeciesNode*> keyGap;
  std::vector<VolumeInstance> resultGap;
  std::vector<bool> heldGap;
  // Bindings across the gap scale with its thickness, a factor that the
  // geometry update leaves alone.
  double thickness = 0.0;

  bool matches(const PairFrame& frame, const MembraneChemistry& x, const MembraneChemistry& y) const;
  // False when a term names something outside the frame.
  bool record(const PairFrame& frame, const MembraneChemistry& chemistry, Side& side);
};

namespace {

double thicknessOf(const MembraneChemistry& chemistry) { return chemistry.owner->sourceInterface->thickness; }

}  // namespace

bool MembraneRepresentatives::PairRep::matches(const PairFrame& frame, const MembraneChemistry& x,
                                               const MembraneChemistry& y) const {
  if (thicknessOf(x) != thickness || thicknessOf(y) != thickness) return false;
  if (x.instances.size() != first.key.size() || y.instances.size() != second.key.size()) return false;
  if (!volumeMatches(frame.volume(kFirstInner), first.keyInner) || !volumeMatches(frame.volume(kGap), keyGap) ||
      !volumeMatches(frame.volume(kSecondInner), second.keyInner))
    return false;
  if (heldOf(first.resultInner, frame.volume(kFirstInner)) != first.heldInner ||
      heldOf(resultGap, frame.volume(kGap)) != heldGap ||
      heldOf(second.resultInner, frame.volume(kSecondInner)) != second.heldInner)
    return false;
  return instancesMatch(frame, x, first.key) && instancesMatch(frame, y, second.key);
}

bool MembraneRepresentatives::PairRep::record(const PairFrame& frame, const MembraneChemistry& chemistry,
                                              Side& side) {
  if (!expressibleIn(frame, chemistry)) return false;
  for (const MembraneInstance& instance : chemistry.instances) {
    Rep::Instance copy;
    copy.node = instance.node;
    copy.concIndex = instance.concIndex;
    for (const std::vector<int>& codes : instance.positionRows) copy.relativeRows.push_back(frame.relativeRow(codes));
    side.instances.push_back(std::move(copy));
  }
  side.termCount = chemistry.termCount;
  for (int id = kFirstReactionKind; id <= kLastReactionKind; ++id) {
    const TermList& list = chemistry.terms(static_cast<TermKindId>(id));
    TermList copy(list.kindId());
    std::vector<Links> links;
    for (Term term : list.entries()) {
      Links named;
      for (std::size_t p = 0; p < term.chemistry.size(); ++p) {
        named.chemistry[p] = frame.codeOfChemistry(term.chemistry[p]);
        term.chemistry[p] = nullptr;
      }
      named.contactElement = frame.codeOfElement(term.contactElement);
      named.product1Element = frame.codeOfElement(term.product1Element);
      named.product2Element = frame.codeOfElement(term.product2Element);
      term.contactElement = term.product1Element = term.product2Element = nullptr;
      const auto outside = [](int code) { return code < -1; };
      if (std::any_of(named.chemistry.begin(), named.chemistry.end(), outside) || outside(named.contactElement) ||
          outside(named.product1Element) || outside(named.product2Element))
        return false;
      copy.append(term);
      links.push_back(named);
    }
    side.lists.push_back(std::move(copy));
    side.links.push_back(std::move(links));
  }
  side.concentrationCount = chemistry.concentrationCount();
  return true;
}

void MembraneRepresentatives::transferPair(const PairRep& rep, MembraneChemistry& first,
                                           MembraneChemistry& second) const {
  const PairFrame frame(first, second);
  // By frame code: the recorded volume indices of the three volume elements
  // to the target's. A pair marks a volume changed only when it changed.
  std::array<std::vector<int>, kPairFrameSize> maps;
  maps[kFirstInner] = volumeMap(rep.first.resultInner, frame.volume(kFirstInner), VolumeMarking::WhenChanged);
  maps[kGap] = volumeMap(rep.resultGap, frame.volume(kGap), VolumeMarking::WhenChanged);
  maps[kSecondInner] = volumeMap(rep.second.resultInner, frame.volume(kSecondInner), VolumeMarking::WhenChanged);

  const auto replaceSide = [&](const PairRep::Side& side, MembraneChemistry& chemistry) {
    const int slot = chemistry.owner->slot;
    // Each existing row keeps its value in the recorded row placed alike.
    const std::vector<double> carried =
        carryOver(chemistry, side.instances, side.concentrationCount,
                  [&frame](const std::vector<int>& codes) { return frame.relativeRow(codes); });

    for (const MembraneInstance& instance : chemistry.instances) instance.node->localIndex[at(slot)] = -1;
    chemistry.instances.clear();
    for (const Rep::Instance& recorded : side.instances) {
      MembraneInstance instance;
      instance.node = recorded.node;
      instance.concIndex = recorded.concIndex;
      for (const std::vector<int>& relative : recorded.relativeRows) {
        std::vector<int> codes;
        for (int code : relative) codes.push_back(frame.id(code));
        instance.positionRows.push_back(std::move(codes));
      }
      recorded.node->localIndex[at(slot)] = static_cast<int>(chemistry.instances.size());
      chemistry.instances.push_back(std::move(instance));
    }
    chemistry.concentrations = std::move(carried);
    if (chemistry.variableIndex.size() < chemistry.concentrations.size())
      chemistry.variableIndex.resize(chemistry.concentrations.size(), 0);
    chemistry.termCount = side.termCount;
  };
  // Both tables first: the terms name the other side's chemistry.
  replaceSide(rep.first, first);
  replaceSide(rep.second, second);

  const auto copyTerms = [&](const PairRep::Side& side, MembraneChemistry& chemistry) {
    for (int l = 0; l < kReactionListCount; ++l) {
      const TermList& recorded = side.lists[at(l)];
      const std::vector<PairRep::Links>& links = side.links[at(l)];
      TermList& list = chemistry.terms(static_cast<TermKindId>(kFirstReactionKind + l));
      list.clearKeepingStorage();
      for (int e = 0; e < recorded.count(); ++e) {
        Term term = recorded[e];
        const PairRep::Links& named = links[at(e)];
        for (std::size_t p = 0; p < term.chemistry.size(); ++p) {
          const int code = named.chemistry[p];
          term.chemistry[p] = frame.chemistryOf(code);
          if (code >= 0 && frame.isVolume(code)) {
            const std::vector<int>& map = maps[at(code)];
            int& index = term.index[p];
            if (index >= 0 && at(index) < map.size()) index = map[at(index)];
          }
        }
        term.contactElement = frame.elementOf(named.contactElement);
        term.product1Element = frame.elementOf(named.product1Element);
        term.product2Element = frame.elementOf(named.product2Element);
        list.append(term);
      }
    }
  };
  copyTerms(rep.first, first);
  copyTerms(rep.second, second);
}

namespace {

// The configuration of a pair seen from one side, comparable across
// networks: species by pool index with their rows in the frame, and per
// volume its species with whether a rule holds them.
using PairView = std::tuple<std::vector<std::pair<int, std::vector<std::vector<int>>>>,
                            std::vector<std::pair<int, std::vector<std::vector<int>>>>,
                            std::array<std::vector<std::pair<int, bool>>, 3>>;

PairView pairView(const PairFrame& frame, const MembraneChemistry& first, const MembraneChemistry& second) {
  PairView view;
  const auto rows = [&frame](const MembraneChemistry& chemistry) {
    std::vector<std::pair<int, std::vector<std::vector<int>>>> list;
    for (const MembraneInstance& instance : chemistry.instances)
      list.emplace_back(instance.node->complex->poolIndex, sortedRows(frame, instance));
    std::sort(list.begin(), list.end());
    return list;
  };
  std::get<0>(view) = rows(first);
  std::get<1>(view) = rows(second);
  for (int v = 0; v < 3; ++v) {
    std::vector<std::pair<int, bool>>& species = std::get<2>(view)[at(v)];
    if (const VolumeChemistry* chemistry = frame.volumes[at(v)]->chemistry())
      for (const VolumeInstance& instance : chemistry->instances)
        species.emplace_back(instance.node->complex->poolIndex, chemistry->hasConcentrationRule(instance.node));
    std::sort(species.begin(), species.end());
  }
  return view;
}

}  // namespace

void MembraneRepresentatives::assembleContactPairTerms(MembraneChemistry& a, MembraneChemistry& b) {
  // Building one side can add rows to the other through the contact: both
  // are built again until neither changes.
  const auto buildTogether = [](MembraneChemistry& x, MembraneChemistry& y) {
    do {
      x.buildReactionTerms();
      x.dirty = false;
      y.buildReactionTerms();
      y.dirty = false;
    } while (x.dirty || y.dirty);
  };
  const bool clean = isCleanPair(a, b) && expressibleIn(PairFrame(a, b), a) && expressibleIn(PairFrame(a, b), b);
  // The side built first decides, among other things, the order of the
  // equivalent molecules in a row that bridges the gap. It follows from the
  // configuration alone (b on a tie), so that a pair copied in either
  // orientation is the pair its own build would give.
  const bool aFirst = clean && pairView(PairFrame(a, b), a, b) < pairView(PairFrame(b, a), b, a);
  MembraneChemistry& first = aFirst ? a : b;
  MembraneChemistry& second = aFirst ? b : a;
  if (!enabled_ || !clean) {
    buildTogether(first, second);
    return;
  }
  for (const auto& rep : pairReps_) {
    if (rep->matches(PairFrame(b, a), b, a)) {
      transferPair(*rep, b, a);
      return;
    }
    if (rep->matches(PairFrame(a, b), a, b)) {
      transferPair(*rep, a, b);
      return;
    }
  }
  const PairFrame frame(first, second);
  auto rep = std::make_unique<PairRep>();
  rep->first.key = instanceKey(frame, first);
  rep->second.key = instanceKey(frame, second);
  rep->first.keyInner = volumeKey(frame.volume(kFirstInner));
  rep->keyGap = volumeKey(frame.volume(kGap));
  rep->second.keyInner = volumeKey(frame.volume(kSecondInner));
  rep->thickness = thicknessOf(first);
  buildTogether(first, second);
  if (thicknessOf(second) != rep->thickness) return;
  if (!rep->record(frame, first, rep->first) || !rep->record(frame, second, rep->second)) return;
  rep->first.resultInner = instancesOf(frame.volume(kFirstInner));
  rep->resultGap = instancesOf(frame.volume(kGap));
  rep->second.resultInner = instancesOf(frame.volume(kSecondInner));
  rep->first.heldInner = heldOf(rep->first.resultInner, frame.volume(kFirstInner));
  rep->heldGap = heldOf(rep->resultGap, frame.volume(kGap));
  rep->second.heldInner = heldOf(rep->second.resultInner, frame.volume(kSecondInner));
  pairReps_.push_back(std::move(rep));
}

}  // namespace Tessura
