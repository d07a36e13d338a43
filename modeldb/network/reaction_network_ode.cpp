// The network as mass-action ODE text, the consistency report and the sort
// of the size classes by notation on which the numbering rests.

#include "modeldb/network/reaction_network.h"

#include <algorithm>
#include <unordered_map>

namespace {

QString rateText(double rate) { return QString::number(rate, 'g', 6); }

QString shortText(const MoleculeComplex* complex) { return complex ? complex->toQString(false) : QString(); }

}  // namespace

void sortByNotation(ComplexList& list) {
  // Stable, so that two equal texts both keep a place.
  std::vector<MoleculeComplex*> items = list.items();
  std::stable_sort(items.begin(), items.end(), [](const MoleculeComplex* a, const MoleculeComplex* b) {
    return a->notation < b->notation;
  });
  list.clear();
  for (MoleculeComplex* complex : items) list.push(complex);
}

QString ReactionNetwork::getOdeText() {
  std::vector<MoleculeComplex*> numbered;
  for (int size = 1; size <= maxComplexSize; ++size) {
    sortByNotation(pool->classList(size));
    for (MoleculeComplex* complex : pool->classList(size)) numbered.push_back(complex);
  }
  std::unordered_map<const MoleculeComplex*, int> numberOf;
  for (std::size_t n = 0; n < numbered.size(); ++n) numberOf[numbered[n]] = static_cast<int>(n) + 1;
  const auto y = [&](const MoleculeComplex* complex) { return QStringLiteral("y(%1)").arg(numberOf[complex]); };

  // Gain terms per product, in the order the equations list them: by the
  // number of the reactant, then decays, transformations and bindings in
  // record order. A pair of sister bindings adds one term, at whichever of
  // the two comes first.
  for (MoleculeComplex* complex : numbered)
    for (const auto& binding : complex->bindings) binding->written = false;
  std::unordered_map<const MoleculeComplex*, QString> gains;
  for (MoleculeComplex* reactant : numbered) {
    const QString source = y(reactant);
    for (const auto& decay : reactant->decays) {
      const QString term = QStringLiteral(" + ") + rateText(decay->rate) + "*" + source;
      gains[decay->product1] += term;
      if (decay->product2) gains[decay->product2] += term;
    }
    for (const auto& transformation : reactant->transformations) {
      gains[transformation->product] += QStringLiteral(" + ") + rateText(transformation->rate) + "*" + source;
    }
    for (const auto& binding : reactant->bindings) {
      if (binding->written) continue;
      binding->written = true;
      if (binding->sister) binding->sister->written = true;
      gains[binding->product] +=
          QStringLiteral(" + ") + rateText(binding->rate) + "*" + source + "*" + y(binding->partner);
    }
  }

  QString text;
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    text += QString::number(static_cast<int>(n) + 1) + ": " + QString::fromLatin1(numbered[n]->notation.c_str()) +
            "\n";
  }
  for (MoleculeComplex* complex : numbered) {
    const QString own = y(complex);
    text += QStringLiteral("\nydot(%1) = ").arg(numberOf[complex]);
    for (const auto& binding : complex->bindings) {
      text += QStringLiteral(" - ");
      if (binding->partner == complex) text += QStringLiteral("2*");
      text += rateText(binding->rate) + "*" + own + "*" + y(binding->partner);
    }
    for (const auto& transformation : complex->transformations) {
      text += QStringLiteral(" - ") + rateText(transformation->rate) + "*" + own;
    }
    for (const auto& decay : complex->decays) text += QStringLiteral(" - ") + rateText(decay->rate) + "*" + own;
    text += gains[complex];
  }
  return text;
}

void ReactionNetwork::checkConsistency() {
  for (int size = 1; size <= maxComplexSize; ++size) {
    for (MoleculeComplex* q : pool->classList(size)) {
      for (std::size_t index = 0; index < q->bindings.size(); ++index) {
        const BindingSynth& b = *q->bindings[index];
        if (b.product && b.product->forbidden) {
          reportLines << QStringLiteral("Binding of ") + shortText(q) + " to " + shortText(b.partner) +
                             " leads to forbidden complex " + shortText(b.product) + ".";
        }
        if (b.sister && b.rate != b.sister->rate) {
          QString line = QStringLiteral("symmetry violation in complex: ") + shortText(q) + "\n in synth: " +
                         QString::asprintf("%i", static_cast<int>(index)) + " with partnersynth " +
                         shortText(b.partner);
          if (b.sister->sister != &b) line += QStringLiteral("\nsynths are not sisters.");
          reportLines << line;
          break;
        }
      }
      for (const auto& decay : q->decays) {
        if (decay->product1 && decay->product1->forbidden) {
          reportLines << QStringLiteral("Decay of ") + shortText(q) + " to forbidden complex " +
                             shortText(decay->product1) + ".";
        }
        if (decay->product2 && decay->product2->forbidden) {
          reportLines << QStringLiteral("Decay of ") + shortText(q) + " to forbidden complex " +
                             shortText(decay->product2) + ".";
        }
      }
      for (const auto& transformation : q->transformations) {
        if (transformation->product && transformation->product->forbidden) {
          reportLines << QStringLiteral("Transformation of ") + shortText(q) + " to forbidden complex " +
                             shortText(transformation->product) + ".";
        }
      }
    }
  }
}
