/*
 * Puts a generated network into sorted lines of text, so that a test can compare it whatever order
 * the generator worked in. speciesText gives a species its label, and reactionTexts builds its
 * lines from those labels by walking the decays, transformations and bindings kept on each
 * species. Sorting happens within a label, within each side of a reaction and over the finished
 * list.
 */
#include "modeldb/tests/support/network_listing.h"

#include "modeldb/model/tes_model.h"
#include "modeldb/network/reaction_network.h"

#include <algorithm>
#include <set>

namespace tes::test {

namespace {

// The list is taken by value, so the caller's own order is left alone.
QString sortedJoin(QStringList texts, const QString& separator) {
  std::sort(texts.begin(), texts.end());
  return texts.join(separator);
}

QString reaction(const QStringList& reactants, const QStringList& products) {
  return sortedJoin(reactants, QStringLiteral(" + ")) + QStringLiteral(" -> ") +
         sortedJoin(products, QStringLiteral(" + "));
}

}  // namespace

QString speciesText(const MoleculeComplex& species) {
  QStringList molecules;
  for (int m = 0; m < species.nMol; ++m) {
    const auto molecule = static_cast<std::size_t>(m);
    QStringList on;
    // Names and values are parallel lists read with one index; a state is shown only when its
    // value is exactly 1.
    for (const ComponentStates& component : species.states[molecule])
      for (std::size_t k = 0; k < component.names.size(); ++k)
        if (component.values[k] == 1) on << QString::fromUtf8(component.names[k]);
    molecules << QString::fromUtf8(species.molecules[molecule]->name) + QLatin1Char('[') + on.join(QLatin1Char(',')) +
                     QLatin1Char(']');
  }
  return sortedJoin(molecules, QStringLiteral("-"));
}

QStringList speciesTexts(const ReactionNetwork& network) {
  QStringList texts;
  for (const MoleculeComplex* species : network.pool->allSpecies) texts << speciesText(*species);
  std::sort(texts.begin(), texts.end());
  return texts;
}

QStringList reactionTexts(const ReactionNetwork& network) {
  QStringList texts;
  // Records are told apart by address, not by text, so two separate records that read alike both
  // stay in the list.
  std::set<const BindingSynth*> listed;
  for (const MoleculeComplex* species : network.pool->allSpecies) {
    const QString reactant = speciesText(*species);
    for (const auto& decay : species->decays) {
      QStringList products{speciesText(*decay->product1)};
      if (decay->product2) products << speciesText(*decay->product2);
      texts << reaction({reactant}, products);
    }
    for (const auto& transformation : species->transformations)
      texts << reaction({reactant}, {speciesText(*transformation->product)});
    for (const auto& binding : species->bindings) {
      // Listing a binding also marks its sister: once A's record with L is written, L's record of
      // it fails to insert and is skipped.
      if (!listed.insert(binding.get()).second) continue;
      if (binding->sister) listed.insert(binding->sister);
      texts << reaction({reactant, speciesText(*binding->partner)}, {speciesText(*binding->product)});
    }
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace tes::test
