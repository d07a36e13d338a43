#include "modeldb/db/complex_branches.h"

#include <algorithm>

namespace tes::db {

QString branchCode(const reading::Complex& complex, const reading::BondEnd& entry,
                   Bonds& bonds, const SitesOfMolecule& sitesOf) {
  const int index = entry.molecule;
  const QString molecule = index >= 0 && index < complex.molecules.size() ? complex.molecules.at(index) : QString();
  QString code = QStringLiteral("[(") + molecule + QLatin1Char(':') + entry.site + QLatin1Char(')');
  QStringList otherSites = sitesOf(molecule);
  otherSites.removeAll(entry.site);
  std::sort(otherSites.begin(), otherSites.end());  // by character code
  for (const QString& site : std::as_const(otherSites)) {
    code += QStringLiteral("  (") + site;
    const reading::BondEnd here{index, site};
    const auto bond = std::find_if(bonds.cbegin(), bonds.cend(), [&](const auto& pair) {
      return index >= 0 && (pair.first == here || pair.second == here);
    });
    if (bond != bonds.cend()) {
      const auto followed = *bond;
      // Taken out before the walk goes on, so no bond is followed twice and
      // a ring ends at the bond that closes it.
      bonds.erase(std::remove(bonds.begin(), bonds.end(), followed), bonds.end());
      code += QStringLiteral("--");
      code += branchCode(complex, followed.first == here ? followed.second : followed.first, bonds, sitesOf);
    }
    code += QLatin1Char(')');
  }
  return code + QLatin1Char(']');
}

int indexAcrossBond(const reading::Complex& source, const reading::BondEnd& entry, const reading::Complex& target,
                    const SitesOfMolecule& sitesOf) {
  auto sourceBonds = source.bonds;
  const QString code = branchCode(source, entry, sourceBonds, sitesOf);
  // Cut each bond of the target in turn; the source is the part on one side.
  for (const auto& cut : target.bonds) {
    auto side1 = target.bonds;
    side1.erase(std::remove(side1.begin(), side1.end(), cut), side1.end());
    auto side2 = side1;
    if (branchCode(target, cut.first, side1, sitesOf) == code) return cut.first.molecule;
    if (branchCode(target, cut.second, side2, sitesOf) == code) return cut.second.molecule;
  }
  return -1;
}

int indexOfSameBranch(const reading::Complex& source, const reading::BondEnd& entry, const reading::Complex& target,
                      const SitesOfMolecule& sitesOf) {
  auto sourceBonds = source.bonds;
  const QString code = branchCode(source, entry, sourceBonds, sitesOf);
  // The lowest matching index wins, so of interchangeable molecules the first.
  for (int index = 0; index < target.molecules.size(); ++index)
    for (const QString& site : sitesOf(target.molecules.at(index))) {
      auto targetBonds = target.bonds;
      if (branchCode(target, {index, site}, targetBonds, sitesOf) == code) return index;
    }
  return -1;
}

}  // namespace tes::db
