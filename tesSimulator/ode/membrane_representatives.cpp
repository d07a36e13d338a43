#include "tesSimulator/ode/membrane_representatives.h"

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <cstdio>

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

std::vector<bool> heldOf(const std::vector<VolumeInstance>& recorded, const VolumeElement* element) {
  std::vector<bool> held;
  for (const VolumeInstance& entry : recorded)
    held.push_back(element != nullptr && element->chemistry() != nullptr &&
                   element->chemistry()->hasConcentrationRule(entry.node));
  return held;
}

// The map of recorded volume indices to the target's, adding missing species.
std::vector<int> volumeMap(const std::vector<VolumeInstance>& recorded, VolumeElement* element) {
  std::vector<int> map;
  if (recorded.empty() || element == nullptr) return map;
  if (element->chemistry() == nullptr) element->createChemistry();
  VolumeChemistry& chemistry = *element->chemistry();
  for (const VolumeInstance& entry : recorded) {
    if (at(entry.concIndex) >= map.size()) map.resize(at(entry.concIndex) + 1, -1);
    const int position = entry.node->localIndexAt(element->slot);
    map[at(entry.concIndex)] = position >= 0 ? chemistry.instances[at(position)].concIndex
                                             : chemistry.addInstance(entry.node);
  }
  for (std::size_t i = 0; i < map.size(); ++i)
    if (map[i] < 0) map[i] = static_cast<int>(i);
  chemistry.setDirty();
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
  if (!element.contactPartners.empty() || !expressible(chemistry)) {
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
  if (element.innerElement != nullptr && element.innerElement->chemistry() != nullptr)
    rep.resultInner = element.innerElement->chemistry()->instances;
  if (element.outerElement != nullptr && element.outerElement->chemistry() != nullptr)
    rep.resultOuter = element.outerElement->chemistry()->instances;
  rep.heldInner = heldOf(rep.resultInner, element.innerElement);
  rep.heldOuter = heldOf(rep.resultOuter, element.outerElement);
  rep.concentrationCount = chemistry.concentrationCount();
}

void MembraneRepresentatives::transfer(const Rep& rep, MembraneChemistry& chemistry) const {
  MembraneElement& element = *chemistry.owner;
  const std::vector<int> innerMap = volumeMap(rep.resultInner, element.innerElement);
  const std::vector<int> outerMap = volumeMap(rep.resultOuter, element.outerElement);

  // Carry the concentrations over to the recorded slots.
  std::vector<double> carried(at(rep.concentrationCount), 0.0);
  for (const MembraneInstance& instance : chemistry.instances) {
    const auto result = std::find_if(rep.instances.begin(), rep.instances.end(),
                                     [&instance](const Rep::Instance& r) { return r.node == instance.node; });
    for (int r = 0; r < instance.rowCount(); ++r) {
      const std::vector<int> row = relativeRow(element, instance.positionRows[at(r)]);
      int found = -1;
      if (result != rep.instances.end())
        for (std::size_t b = 0; b < result->relativeRows.size() && found < 0; ++b)
          if (result->relativeRows[b] == row) found = result->concIndex[b];
      if (found < 0) {
        std::printf("\n Rep transfer error");
        std::fflush(stdout);
        continue;
      }
      carried[at(found)] = chemistry.concentrations[at(instance.concIndex[at(r)])];
    }
  }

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

}  // namespace Tessura
