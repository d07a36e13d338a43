// The text reports of a membrane chemistry: one line per row, with where
// each molecule sits, concentrations shown per square micron.

#include "tesSimulator/chemistry/complex_description.h"
#include "tesSimulator/chemistry/membrane_chemistry.h"

#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/avogadro.h"
#include "tesSimulator/spatial/membrane_element.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace Tessura {

namespace {
const QString kRankLine = QStringLiteral("\n") + QString(88, QLatin1Char('*'));
constexpr double kSquareMicronsPerSquareMetre = 1e12;

QString locationLabel(const MembraneElement& owner, int code) {
  if (code == owner.id) return QStringLiteral("(on membrane)");
  if (owner.innerElement != nullptr && code == owner.innerElement->id) return QStringLiteral("(inner leaflet)");
  if (owner.outerElement != nullptr && code == owner.outerElement->id) return QStringLiteral("(outer leaflet)");
  for (const ContactPartner& contact : owner.contactPartners) {
    const MembraneElement& partner = *contact.partner;
    if (code == partner.id) return QStringLiteral("(on contact membrane)");
    if (partner.innerElement != nullptr && code == partner.innerElement->id)
      return QStringLiteral("(inner leaflet of contact membrane)");
    if (partner.outerElement != nullptr && code == partner.outerElement->id)
      return QStringLiteral("(outer leaflet of contact membrane)");
  }
  return QString();
}
}  // namespace

QString MembraneChemistry::describeRow(int instanceIndex, int row) const {
  const MembraneInstance& instance = instances[static_cast<std::size_t>(instanceIndex)];
  const std::vector<int>& codes = instance.positionRows[static_cast<std::size_t>(row)];
  const double value = concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(row)])];
  // Shown per square micron, converted with the elements' constant.
  return describeMolecules(*instance.node->complex,
                           [&](int m) { return locationLabel(*owner, codes[static_cast<std::size_t>(m)]); }) +
         QStringLiteral("}\nconcentration: ") + reportNumber(value * kAvogadroElement / kSquareMicronsPerSquareMetre) +
         QStringLiteral(" per square micron.");
}

QString* MembraneChemistry::patternReport(const QString& pattern) const {
  auto* text = new QString;
  const ComplexList* list = nullptr;
  if (!pattern.isEmpty() && owner->odeSystem != nullptr && owner->odeSystem->network() != nullptr)
    list = owner->odeSystem->network()->patternList(pattern.toLatin1().constData());
  std::vector<QString> descriptions;
  std::vector<double> values;
  double total = 0.0;
  if (list != nullptr) {
    for (MoleculeComplex* complex : *list) {
      const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
      const int index = node != nullptr ? node->localIndexAt(owner->slot) : -1;
      if (index < 0) continue;
      const MembraneInstance& instance = instances[static_cast<std::size_t>(index)];
      for (int r = 0; r < instance.rowCount(); ++r) {
        if (instance.isFreeRow(r)) continue;
        descriptions.push_back(describeRow(index, r));
        values.push_back(concentrations[static_cast<std::size_t>(instance.concIndex[static_cast<std::size_t>(r)])]);
        total += values.back();
      }
    }
  }
  if (!values.empty()) {
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&values](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    *text += kRankLine +
             QStringLiteral("\nConcentration-ranked (from low to high) complexes matching the selected complex pattern:") +
             kRankLine;
    for (std::size_t i : order)
      *text += QStringLiteral("\n\n") + descriptions[i] + QLatin1Char('(') + reportNumber(values[i] * 100 / total) +
               QStringLiteral(" %)");
  }
  std::unique_ptr<QString> reactions(reactionReport());
  *text += *reactions;
  return text;
}

QString* MembraneChemistry::reactionReport() const {
  std::vector<QString> descriptions;
  for (int p = 0; p < static_cast<int>(instances.size()); ++p)
    for (int r = 0; r < instances[static_cast<std::size_t>(p)].rowCount(); ++r)
      if (!instances[static_cast<std::size_t>(p)].isFreeRow(r)) descriptions.push_back(describeRow(p, r));
  const std::vector<std::size_t> sorted = sortedByText(descriptions);
  const QString stars(10, QLatin1Char('*'));
  auto* text = new QString(QStringLiteral("\n\n") + stars + QStringLiteral("\nComplexes:\n") + stars);
  for (std::size_t i = 0; i < sorted.size(); ++i) *text += QStringLiteral("\n(%1): ").arg(i) + descriptions[sorted[i]];
  *text += QStringLiteral("\n\n") + stars + QStringLiteral("\nReactions:\n") + stars;
  // The reactions of each row follow its line once the term lists exist.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    *text += QStringLiteral("\n(%1): ").arg(i) + descriptions[sorted[i]] + QLatin1Char('\n');
  return text;
}

}  // namespace Tessura
