// Row searches and the translation of a neighbour's row to this element.

#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/molecule_complex.h"
#include "tesSimulator/ode/species_node.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace Tessura {

int MembraneChemistry::findPositionRow(const MembraneInstance& instance, const std::vector<int>& row,
                                       bool exact) const {
  const MoleculeComplex& complex = *instance.node->complex;
  const int n = complex.nMol;
  for (int r = 0; r < instance.rowCount(); ++r) {
    if (instance.isFreeRow(r)) continue;
    const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(r)];
    bool matches = true;
    for (int k = 0; k < n && matches; ++k) {
      const int code = codes[static_cast<std::size_t>(k)];
      if (exact) {
        matches = row[static_cast<std::size_t>(k)] == code;
        continue;
      }
      // Molecule k may be matched by itself or by a molecule equivalent to it.
      bool found = row[static_cast<std::size_t>(k)] == code;
      const auto& ties = complex.ties[static_cast<std::size_t>(k)];
      for (int t = 0; t < complex.tieCounts[static_cast<std::size_t>(k)] && !found; ++t)
        found = row[static_cast<std::size_t>(ties[static_cast<std::size_t>(t)])] == code;
      matches = found;
    }
    if (matches) return r;
  }
  return -1;
}

namespace {
// The translation of a source owner's own codes to the target owner's; an
// outer code has none when the target lacks an outer element.
struct CodeTranslation {
  const MembraneElement& from;
  const MembraneElement& to;

  std::optional<int> operator()(int code) const {
    if (code == from.id) return to.id;
    if (from.innerElement != nullptr && code == from.innerElement->id)
      return to.innerElement != nullptr ? std::optional<int>(to.innerElement->id) : std::nullopt;
    if (from.outerElement != nullptr && code == from.outerElement->id) {
      if (to.outerElement != nullptr) return to.outerElement->id;
      return std::nullopt;
    }
    return std::nullopt;
  }
};
}  // namespace

int createOwnInstanceOf(MembraneChemistry& target, const MembraneChemistry& source, int sourceInstance,
                        int sourceRow) {
  const MembraneInstance& from = source.instances[static_cast<std::size_t>(sourceInstance)];
  const std::vector<int>& sourceCodes = from.positionRows[static_cast<std::size_t>(sourceRow)];
  const CodeTranslation translate{*source.owner, *target.owner};
  const VolumeElement* sourceOuter = source.owner->outerElement;
  if (sourceOuter != nullptr && target.owner->outerElement == nullptr &&
      std::find(sourceCodes.begin(), sourceCodes.end(), sourceOuter->id) != sourceCodes.end()) {
    std::printf("\n error in createOwnInstanceOf...: no outer found while neighbor does have outer.");
    std::fflush(stdout);
  }
  std::vector<std::optional<int>> translated;
  translated.reserve(sourceCodes.size());
  for (int code : sourceCodes) translated.push_back(translate(code));

  MembraneInstance& instance = target.instances[static_cast<std::size_t>(target.findOrAddInstance(from.node))];
  for (int r = 0; r < instance.rowCount(); ++r) {
    if (instance.isFreeRow(r)) continue;
    const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(r)];
    bool corresponds = true;
    for (std::size_t m = 0; m < translated.size() && corresponds; ++m)
      corresponds = !translated[m] || codes[m] == *translated[m];
    if (corresponds) return instance.concIndex[static_cast<std::size_t>(r)];
  }
  // Codes without a translation keep their source value.
  std::vector<int> codes(sourceCodes.size());
  for (std::size_t m = 0; m < codes.size(); ++m) codes[m] = translated[m] ? *translated[m] : sourceCodes[m];
  return target.findOrAddRow(from.node, codes);
}

}  // namespace Tessura
