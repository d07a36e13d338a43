#pragma once
// An alias's state code as the alias page writes it: one "mol" element per
// molecule of the complex and one "mcp" element per component, positions
// counted from 1, each component's "states" its entries joined by ";".

#include <QList>
#include <QString>
#include <QStringList>

namespace tes::test {

inline QString aliasStateCode(const QList<QStringList>& componentStatesPerMolecule) {
  QString code = QStringLiteral("<cpx>");
  for (int mol = 0; mol < componentStatesPerMolecule.size(); ++mol) {
    code += QStringLiteral("<mol pos=\"%1\">").arg(mol + 1);
    const QStringList& components = componentStatesPerMolecule[mol];
    for (int mcp = 0; mcp < components.size(); ++mcp)
      code += QStringLiteral("<mcp pos=\"%1\" states=\"%2\"/>").arg(mcp + 1).arg(components[mcp]);
    code += QStringLiteral("</mol>");
  }
  return code + QStringLiteral("</cpx>");
}

}  // namespace tes::test
