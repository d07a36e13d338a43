// The text reports of a volume chemistry: the complexes matching a pattern,
// ranked by concentration, and every local complex with its reactions.

#include "tesSimulator/chemistry/volume_chemistry.h"

#include "tesSimulator/chemistry/complex_description.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/complex_list.h"
#include "modeldb/network/molecule_complex.h"
#include "modeldb/network/reaction_network.h"
#include "tesSimulator/ode/ode_system.h"
#include "tesSimulator/spatial/volume_element.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace Tessura {

namespace {
const QString kRankLine = QStringLiteral("\n") + QString(88, QLatin1Char('*'));
}  // namespace

// Every molecule gets an empty label here, so two complexes of the same make-up differ in their
// text only by the reported concentration. The index is not checked: it must be that of a present
// instance.
QString VolumeChemistry::describeComplex(const SpeciesNode* node, int concIndex) const {
  return describeMolecules(*node->complex, [](int) { return QString(); }) + QStringLiteral("  concentration: ") +
         reportNumber(concentrations[static_cast<std::size_t>(concIndex)]) + QStringLiteral(" mol per liter.") +
         QLatin1Char('}');
}

// The ranking is optional, the reaction report is not: without any match the text is the reaction
// report alone.
QString* VolumeChemistry::patternReport(const QString& pattern) const {
  auto* text = new QString;
  const ComplexList* list = nullptr;
  // An empty pattern, or an element without ODE system or network, leaves the list null and skips
  // the ranking.
  if (!pattern.isEmpty() && owner->odeSystem != nullptr && owner->odeSystem->network() != nullptr)
    list = owner->odeSystem->network()->patternList(pattern);
  struct Entry {
    QString description;
    double concentration;
  };
  std::vector<Entry> entries;
  double total = 0.0;
  if (list != nullptr) {
    for (MoleculeComplex* complex : *list) {
      const SpeciesNode* node = owner->odeSystem->speciesNode(complex);
      // The slot table gives the instance's position, which serves directly as concentration index
      // because the two are equal for every instance. Listed species without a node or without an
      // instance here are passed over.
      const int index = node != nullptr ? node->localIndexAt(owner->slot) : -1;
      if (index < 0) continue;
      const double concentration = concentrations[static_cast<std::size_t>(index)];
      entries.push_back({describeComplex(node, index), concentration});
      total += concentration;
    }
  }
  if (!entries.empty()) {
    // Ascending; equal concentrations keep the pattern list's order.
    std::vector<std::size_t> order(entries.size());
    // Positions are sorted, not the entries, so the texts stay where they are.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
      return entries[a].concentration < entries[b].concentration;
    });
    *text += kRankLine +
             QStringLiteral("\nConcentration-ranked (from low to high) complexes matching the selected complex pattern:") +
             kRankLine;
    // The percentage is the share among the matching complexes, not among all in the element:
    // matches of 1e-6 and 3e-6 mol/l show as 25 % and 75 %.
    for (std::size_t i : order)
      *text += QStringLiteral("\n\n") + entries[i].description + QLatin1Char('(') +
               reportNumber(entries[i].concentration * 100 / total) + QStringLiteral(" %)");
  }
  // The report comes back as a new text owned by its caller; the pointer frees it once it is
  // appended.
  std::unique_ptr<QString> reactions(reactionReport());
  *text += *reactions;
  return text;
}

// Terms name species by concentration index, while the reader sees numbers in text order, so each
// index is translated before it is printed. Diffusion terms are left out.
QString* VolumeChemistry::reactionReport() const {
  const std::size_t count = instances.size();
  std::vector<QString> descriptions(count);
  for (std::size_t i = 0; i < count; ++i) descriptions[i] = describeComplex(instances[i].node, instances[i].concIndex);
  const std::vector<std::size_t> sorted = sortedByText(descriptions);
  // Equal descriptions all take the position of the first of them.
  std::vector<int> positionOfIndex(concentrations.size(), -1);
  // Sorted texts A, B, B, C give the positions 0, 1, 1, 3: a reaction naming the second B refers
  // to (1), though its own heading below is (2).
  for (std::size_t p = 0; p < count; ++p) {
    std::size_t first = p;
    while (first > 0 && descriptions[sorted[first - 1]] == descriptions[sorted[p]]) --first;
    positionOfIndex[static_cast<std::size_t>(instances[sorted[p]].concIndex)] = static_cast<int>(first);
  }
  const auto position = [&positionOfIndex](int index) {
    return QString::number(positionOfIndex[static_cast<std::size_t>(index)]);
  };
  // An instance without terms still shows this heading.
  std::vector<QString> reactions(concentrations.size(), QStringLiteral("\nReactions:"));
  // Participant 0 is the source in all three reaction kinds, so a term is reported under its
  // source.
  const auto textOf = [&reactions](const Term& term) -> QString& {
    return reactions[static_cast<std::size_t>(term.index[0])];
  };
  // Held terms print their plain rate; their zero factors are not shown.
  for (VolumeList list : {VolumeList::Transform, VolumeList::HeldTransform})
    for (const Term& term : terms(list).entries())
      textOf(term) += QStringLiteral("\ntransforms into: (") + position(term.index[VolumeTransformField::Product]) +
                      QStringLiteral("). Rate: ") + reportNumber(term.rate);
  // A binding of two different species stands under both with half the rate each: a rate of 4
  // shows as 2 and 2. A species binding itself shows the full 4 once.
  for (VolumeList list : {VolumeList::Binding, VolumeList::HeldBinding})
    for (const Term& term : terms(list).entries())
      textOf(term) += QStringLiteral("\nbinds to: (") + position(term.index[VolumeBindingField::Partner]) +
                      QStringLiteral(") to form (") + position(term.index[VolumeBindingField::Product]) +
                      QStringLiteral("). Rate: ") + reportNumber(term.rate);
  for (VolumeList list : {VolumeList::Decay, VolumeList::HeldDecay})
    for (const Term& term : terms(list).entries())
      textOf(term) += QStringLiteral("\ndecay into: (") + position(term.index[VolumeDecayField::Product1]) +
                      QStringLiteral(") and (") + position(term.index[VolumeDecayField::Product2]) +
                      QStringLiteral("). Rate: ") + reportNumber(term.rate);
  const QString stars(23, QLatin1Char('*'));
  auto* text = new QString(QStringLiteral("\n\n") + stars + QStringLiteral("\nComplexes and Reactions\n") + stars);
  for (std::size_t p = 0; p < count; ++p) {
    // Descriptions are stored by instance position, reactions by concentration index.
    const std::size_t instance = sorted[p];
    *text += QStringLiteral("\n(%1): ").arg(p) + descriptions[instance] +
             reactions[static_cast<std::size_t>(instances[instance].concIndex)];
  }
  *text += QLatin1Char('\n');
  return text;
}

}  // namespace Tessura
