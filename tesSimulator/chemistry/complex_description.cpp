/*
 * Turns a molecule complex into one line of report text and ranks such lines. describeMolecules
 * reads names, states and bonds with the same molecule index, so these lists must run parallel and
 * hold at least nMol entries. sortedByText works on finished texts and returns indices, leaving
 * the texts in place.
 */
#include "tesSimulator/chemistry/complex_description.h"

#include "modeldb/model/model_records.h"
#include "modeldb/network/molecule_complex.h"

#include <algorithm>
#include <numeric>

namespace Tessura {

namespace {
QString stateText(int value) {
  switch (value) {
    case 0: return QStringLiteral("dont care");
    case 1: return QStringLiteral("on");
    case 2: return QStringLiteral("off");
    default: return QString();
  }
}
}  // namespace

QString describeMolecules(const MoleculeComplex& complex, const std::function<QString(int)>& label) {
  QString text;
  if (complex.name != nullptr) text += modelText(complex.name);
  text += QLatin1Char('{');
  for (int m = 0; m < complex.nMol; ++m) {
    if (m > 0) text += QStringLiteral(" | ");
    text += modelText(complex.molecules[static_cast<std::size_t>(m)]->name);
    for (const ComponentStates& component : complex.states[static_cast<std::size_t>(m)]) {
      text += QLatin1Char('<');
      for (std::size_t s = 0; s < component.names.size(); ++s) {
        if (s > 0) text += QLatin1Char(';');
        text += modelText(component.names[s]) + QLatin1Char('=') + stateText(component.values[s]);
      }
      text += QLatin1Char('>');
    }
    // The callback runs once per molecule, so it must hold a callable; an empty std::function
    // throws here.
    text += label(m);
    // An end with site -1 prints as /_:_:_, and one at molecule 1, component 0, site 2 prints as
    // /1:0:2.
    for (const auto& sites : complex.bonds[static_cast<std::size_t>(m)])
      for (const BondEnd& end : sites)
        text += end.site == -1 ? QStringLiteral("/_:_:_")
                               : QStringLiteral("/%1:%2:%3").arg(end.molecule).arg(end.component).arg(end.site);
  }
  return text;
}

std::vector<std::size_t> sortedByText(const std::vector<QString>& descriptions) {
  std::vector<std::size_t> order(descriptions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // For the texts b, a, b the result is 1, 0, 2: entry k names the text that comes k-th.
  std::stable_sort(order.begin(), order.end(),
                   [&descriptions](std::size_t a, std::size_t b) { return descriptions[a] < descriptions[b]; });
  return order;
}

}  // namespace Tessura
