// The variable map: global numbering of every concentration the groups
// reach, held variables, one partition per group with terms, and the
// refresh of the values the partitions read between renumberings.

#include <algorithm>
#include <atomic>
#include <utility>

#include "tesSimulator/chemistry/membrane_chemistry.h"
#include "tesSimulator/chemistry/volume_chemistry.h"
#include "tesSimulator/ode/element_walk.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/concentration_rule.h"
#include "tesSimulator/tesRowmap/rowmap_vector_kernels.h"

namespace Tessura {

int OdeSystem::rebuildVariables(const RegionGroup* groups, int groupCount) {
  // Kept terms are exactly what an assembly would find unchanged: it would
  // return false and leave every term list as it is.
  const bool keepTerms = std::exchange(keepTermsOnce_, false) && termAssemblies_ > 0 && !dirty &&
                         !numberedChemistryMarkedChanged();
  bool changed = dirty;
  if (!keepTerms) {
    ++termAssemblies_;
    changed = assembleTerms(groups, groupCount) || dirty;
  }
  int numbered = 0;
  if (changed && termCount_ > 0) {
    renumber(groups, groupCount);
    numbered = variableCount_;
  }
  const bool concentrationsChanged = refreshFixedValues();
  if (numbered > 0 || concentrationsChanged) std::fill(skippedTime_.begin(), skippedTime_.end(), 0.0);
  return numbered;
}

void OdeSystem::renumber(const RegionGroup* groups, int groupCount) {
  // The state before the last step is numbered as it was then.
  stepToTakeBack_ = false;
  numberedVolumes_.clear();
  numberedWithoutChemistry_.clear();
  numberedMembranes_.clear();
  numberedMembranesWithoutChemistry_.clear();
  int i = 0;
  // A chemistry that gained entries since assembly counted them must not
  // be written beyond the arrays.
  auto reserveVariable = [this](int index) {
    if (index + 1 >= static_cast<int>(state.size())) {
      state.resize(static_cast<std::size_t>(index) + 2, 0.0);
      variables.resize(static_cast<std::size_t>(index) + 2);
    }
  };
  ElementMarks seen(groups, groupCount);
  for (int g = 0; g < groupCount; ++g)
    walkGroup(
        groups[g], seen,
        [&](SpatialRegion&, VolumeElement* element, int kind, int position) {
          VolumeChemistry* c = element->existingChemistry();
          if (c == nullptr) {
            numberedWithoutChemistry_.push_back(element);
            return;
          }
          numberedVolumes_.push_back(c);
          c->freeVariableCount = 0;
          c->variableIndex.assign(c->instances.size(), -1);
          for (std::size_t m = 0; m < c->instances.size(); ++m, ++i) {
            reserveVariable(i);
            // Held where a region of the element itself has a rule for the
            // species, as the term builders decide it.
            const int held = c->hasConcentrationRule(c->instances[m].node) ? 1 : 0;
            state[static_cast<std::size_t>(i)] = c->concentrations[m];
            c->variableIndex[m] = i;
            variables[static_cast<std::size_t>(i)] = {kind, static_cast<int>(m), position, held, nullptr, element};
            if (held == 0) ++c->freeVariableCount;
          }
        },
        [&](SpatialRegion&, MembraneElement* element, int position) {
          MembraneChemistry* c = element->existingChemistry();
          if (c == nullptr) {
            numberedMembranesWithoutChemistry_.push_back(element);
            return;
          }
          numberedMembranes_.push_back(c);
          c->variableCount = 0;
          c->variableIndex.assign(c->concentrations.size(), -1);
          for (const MembraneInstance& instance : c->instances)
            for (int slot : instance.concIndex) {
              reserveVariable(i);
              const auto r = static_cast<std::size_t>(slot);
              state[static_cast<std::size_t>(i)] = c->concentrations[r];
              c->variableIndex[r] = i;
              // Membrane variables are never held.
              variables[static_cast<std::size_t>(i)] = {0, slot, position, 0, element, nullptr};
              ++c->variableCount;
              ++i;
            }
        });
  if (i != variableCount_) {
    variableCount_ = i;
    resizeWork(81 * i + 5190);
  }

  partitions.clear();
  rhsModules.clear();
  jacvModules.clear();
  rhsOutputs.clear();
  jacvOutputs.clear();
  for (int g = 0; g < groupCount; ++g) buildPartition(groups[g]);
}

void OdeSystem::buildPartition(const RegionGroup& group) {
  auto partition = std::make_unique<OdePartition>(variableCount_);
  int terms = 0;
  ElementMarks seen(&group, 1);
  walkGroup(
      group, seen,
      [&](SpatialRegion&, VolumeElement* element, int, int) {
        // An element without chemistry has neither terms nor variables.
        VolumeChemistry* c = element->existingChemistry();
        if (c == nullptr) return;
        terms += c->termCount;
        partition->volumeChemistries.push_back(c);
        for (int v : c->variableIndex)
          if (v >= 0 && variables[static_cast<std::size_t>(v)].held == 0) partition->addLocal(v);
      },
      [&](SpatialRegion&, MembraneElement* element, int) {
        MembraneChemistry* c = element->existingChemistry();
        if (c == nullptr) return;
        terms += c->termCount;
        partition->membraneChemistries.push_back(c);
        for (const MembraneInstance& instance : c->instances)
          for (int slot : instance.concIndex) {
            const int v = c->variableIndex[static_cast<std::size_t>(slot)];
            if (v >= 0) partition->addLocal(v);
          }
      });
  // Grown entry by entry during the walk; kept at their size for the run.
  partition->y.shrink_to_fit();
  partition->globalOfLocal.shrink_to_fit();
  partition->volumeChemistries.shrink_to_fit();
  partition->membraneChemistries.shrink_to_fit();
  // A group without terms is not integrated: its variables keep their values.
  if (terms == 0) return;
  buildCodeTables(group, *partition);
  const int chemistries = static_cast<int>(partition->volumeChemistries.size() + partition->membraneChemistries.size());
  const int size = partition->size;
  rhsOutputs.emplace_back(static_cast<std::size_t>(size), 0.0);
  jacvOutputs.emplace_back(static_cast<std::size_t>(size), 0.0);
  auto rhs = std::make_unique<RightHandModule>(structure_, 0, chemistries, size);
  auto jacv = std::make_unique<JacVModule>(structure_, 0, chemistries, size);
  rhs->output = rhsOutputs.back().data();
  jacv->output = jacvOutputs.back().data();
  rhs->partition = jacv->partition = partition.get();
  rhsModules.push_back(std::move(rhs));
  jacvModules.push_back(std::move(jacv));
  partitions.push_back(std::move(partition));
}

void OdeSystem::buildCodeTables(const RegionGroup&, OdePartition& partition) {
  // The partition's own chemistry lists are compiled, so exactly the
  // chemistries the evaluators walk have compiled terms.
  partition.codeTables.build(partition);
}

bool OdeSystem::numberedChemistryMarkedChanged() const {
  return std::any_of(numberedVolumes_.begin(), numberedVolumes_.end(),
                     [](const VolumeChemistry* c) { return c->dirty; }) ||
         std::any_of(numberedWithoutChemistry_.begin(), numberedWithoutChemistry_.end(),
                     [](const VolumeElement* e) { return e->isChemistryMarkedChanged(); }) ||
         std::any_of(numberedMembranes_.begin(), numberedMembranes_.end(),
                     [](const MembraneChemistry* c) { return c->dirty; }) ||
         std::any_of(numberedMembranesWithoutChemistry_.begin(), numberedMembranesWithoutChemistry_.end(),
                     [](const MembraneElement* e) { return e->isChemistryMarkedChanged(); });
}

bool OdeSystem::refreshFixedValues() {
  // The chemistries hold the current concentrations (set between steps by
  // the elements' operations); the state follows them.
  // After an assembly that was not followed by a renumbering (no terms)
  // the old numbering may reach beyond the new state: such entries are skipped.
  const int stateSize = static_cast<int>(state.size());
  // Each chemistry has its own variables: the pieces write apart.
  auto take = [&](const std::vector<int>& index, const auto& values) {
    bool changed = false;
    for (std::size_t k = 0; k < index.size() && k < values.size(); ++k) {
      if (index[k] < 0 || index[k] >= stateSize) continue;
      double& entry = state[static_cast<std::size_t>(index[k])];
      changed = changed || entry != values[k];
      entry = values[k];
    }
    return changed;
  };
  std::atomic<bool> volumesChanged{false};
  tes::rowmapkernels::forPieces(static_cast<int>(numberedVolumes_.size()), [&](int begin, int end) {
    bool changed = false;
    for (int v = begin; v < end; ++v) {
      const VolumeChemistry* c = numberedVolumes_[static_cast<std::size_t>(v)];
      changed = take(c->variableIndex, c->concentrations) || changed;
    }
    if (changed) volumesChanged.store(true, std::memory_order_relaxed);
  });
  bool changed = volumesChanged.load(std::memory_order_relaxed);
  for (MembraneChemistry* c : numberedMembranes_) changed = take(c->variableIndex, c->concentrations) || changed;
  for (const std::unique_ptr<OdePartition>& p : partitions) {
    if (p->codeTables.changedSinceCompiled()) p->codeTables.build(*p);
    for (int j = 0; j < p->fixedCount; ++j) {
      const int global = p->fixedGlobal[static_cast<std::size_t>(j)];
      if (global < stateSize) p->fixedValues[static_cast<std::size_t>(j)] = state[static_cast<std::size_t>(global)];
    }
  }
  return changed;
}

}  // namespace Tessura
