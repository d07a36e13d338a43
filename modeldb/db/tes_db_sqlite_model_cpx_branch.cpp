// Branch codes: a text for the part of a complex reachable from one binding
// site of one of its molecules, used to find the same molecule in another
// complex (the result of an association, the products of a dissociation).
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <algorithm>

namespace {

using tes::db::samePosition;

// Bond rows as cpxGetBondSites gives them: a site is (id, position).
constexpr int kSite1Position = 1;
constexpr int kSite1 = 2;
constexpr int kSite2Position = 3;
constexpr int kSite2 = 4;

}  // namespace

QString TesDbSqliteModel::cpxBuildBranchCode(const QString& cpxOrvixId, const QString& bstOrvixId,
                                             const QString& molPosIndex, QList<QStringList>* bonds) {
  QList<QStringList> noBonds;
  QList<QStringList>& remaining = bonds ? *bonds : noBonds;

  const QString molOrvixId = getMolOrvixIdFromMolPosIndex_Cpx(cpxOrvixId, molPosIndex);
  QString code = QStringLiteral("[(") + molOrvixId + QLatin1Char(':') + bstOrvixId + QLatin1Char(')');

  QStringList otherSites = molGetBstOrvixIds(molOrvixId);
  otherSites.removeAll(bstOrvixId);
  std::sort(otherSites.begin(), otherSites.end());  // by character code

  for (const QString& site : otherSites) {
    code += QStringLiteral("  (") + site;
    const auto bond = std::find_if(remaining.cbegin(), remaining.cend(), [&](const QStringList& row) {
      return (row.value(kSite1) == site && samePosition(row.value(kSite1Position), molPosIndex)) ||
             (row.value(kSite2) == site && samePosition(row.value(kSite2Position), molPosIndex));
    });
    if (bond != remaining.cend()) {
      const QStringList followed = *bond;
      const bool fromSide1 = followed.value(kSite1) == site && samePosition(followed.value(kSite1Position), molPosIndex);
      // Taken out before the walk goes on, so no bond is followed twice and
      // a ring ends at the bond that closes it.
      remaining.removeAll(followed);
      code += QStringLiteral("--");
      code += fromSide1 ? cpxBuildBranchCode(cpxOrvixId, followed.value(kSite2), followed.value(kSite2Position), &remaining)
                        : cpxBuildBranchCode(cpxOrvixId, followed.value(kSite1), followed.value(kSite1Position), &remaining);
    }
    code += QLatin1Char(')');
  }
  return code + QLatin1Char(']');
}

QString TesDbSqliteModel::cpxGetBranchCode(const QString& cpxOrvixId, const QString& bstOrvixId,
                                           const QString& molPosIndex) {
  QList<QStringList> bonds = cpxGetBondSites(cpxOrvixId);
  return cpxBuildBranchCode(cpxOrvixId, bstOrvixId, molPosIndex, &bonds);
}

QString TesDbSqliteModel::cpxMapMolPosIndexAcrossBond(const QString& sourceCpxOrvixId, const QString& bstOrvixId,
                                                      const QString& molPosIndex, const QString& targetCpxOrvixId) {
  const QString code = cpxGetBranchCode(sourceCpxOrvixId, bstOrvixId, molPosIndex);
  const QList<QStringList> targetBonds = cpxGetBondSites(targetCpxOrvixId);
  // Cut each bond of the target in turn; the source is the part on one side.
  for (const QStringList& cut : targetBonds) {
    QList<QStringList> side1Bonds = targetBonds;
    side1Bonds.removeAll(cut);
    QList<QStringList> side2Bonds = side1Bonds;
    if (cpxBuildBranchCode(targetCpxOrvixId, cut.value(kSite1), cut.value(kSite1Position), &side1Bonds) == code)
      return cut.value(kSite1Position);
    if (cpxBuildBranchCode(targetCpxOrvixId, cut.value(kSite2), cut.value(kSite2Position), &side2Bonds) == code)
      return cut.value(kSite2Position);
  }
  return QString();
}

QString TesDbSqliteModel::cpxMapMolPosIndex(const QString& sourceCpxOrvixId, const QString& bstOrvixId,
                                            const QString& molPosIndex, const QString& targetCpxOrvixId) {
  QList<QStringList> sourceBonds = cpxGetBondSites(sourceCpxOrvixId);
  const QString code = cpxBuildBranchCode(sourceCpxOrvixId, bstOrvixId, molPosIndex, &sourceBonds);
  // The lowest matching position wins, so of interchangeable molecules the
  // first; the position is given as the target stores it.
  for (const QStringList& molecule : cpxGetMolRows(targetCpxOrvixId)) {
    const QString position = molecule.value(1);
    for (const QString& site : molGetBstOrvixIds(molecule.value(0)))
      if (cpxGetBranchCode(targetCpxOrvixId, site, position) == code) return position;
  }
  return QString();
}
