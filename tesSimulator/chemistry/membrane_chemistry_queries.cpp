// Concentration sums of a membrane chemistry (mol/m^2, over all rows).

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "modeldb/model/model_records.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/membrane_element.h"

#include <cstring>

namespace Tessura {

double MembraneChemistry::rowSum(const MembraneInstance& instance) const {
  double sum = 0.0;
  for (int r = 0; r < instance.rowCount(); ++r)
    sum += concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
  return sum;
}

double MembraneChemistry::getMoleculeComplexConc(const MoleculeComplex* complex) const {
  if (complex == nullptr || owner->odeSystem == nullptr) return 0.0;
  const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
  if (node == nullptr) return 0.0;
  const int index = findInstance(node);
  return index < 0 ? 0.0 : rowSum(instances[static_cast<std::size_t>(index)]);
}

double MembraneChemistry::getPatternConc(const char* patternName) const {
  if (patternName == nullptr || owner->odeSystem == nullptr || owner->odeSystem->network() == nullptr) return 0.0;
  const ComplexList* list = owner->odeSystem->network()->patternList(patternName);
  if (list == nullptr) return 0.0;
  double sum = 0.0;
  for (MoleculeComplex* complex : *list) {
    const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
    if (node == nullptr) continue;
    const int index = node->localIndexAt(owner->slot);
    if (index >= 0) sum += rowSum(instances[static_cast<std::size_t>(index)]);
  }
  return sum;
}

double MembraneChemistry::getComplexesWithMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances)
    if (instance.node->complex->countMol(typeName) > 0) sum += rowSum(instance);
  return sum;
}

double MembraneChemistry::getMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances)
    sum += instance.node->complex->countMol(typeName) * rowSum(instance);
  return sum;
}

double MembraneChemistry::getLocalMoleculeConc(const char* typeName) const {
  double sum = 0.0;
  for (const MembraneInstance& instance : instances) {
    const MoleculeComplex& complex = *instance.node->complex;
    if (complex.countMol(typeName) == 0) continue;
    for (int r = 0; r < instance.rowCount(); ++r) {
      if (instance.isFreeRow(r)) continue;
      int local = 0;
      for (int m = 0; m < complex.nMol; ++m)
        if (std::strcmp(complex.molecules[static_cast<std::size_t>(m)]->name, typeName) == 0 &&
            instance.positionRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)] == owner->id)
          ++local;
      sum += local * concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])];
    }
  }
  return sum;
}

}  // namespace Tessura
