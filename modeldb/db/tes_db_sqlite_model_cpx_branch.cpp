// Branch codes: a text for the part of a complex reachable from one binding
// site of one of its molecules, used to find the same molecule in another
// complex (the result of an association, the products of a dissociation).
#include "modeldb/db/stored_position.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_model_xml.h"

#include <algorithm>

namespace {

using tes::db::indexAtPosition;

// Bond rows as cpxGetBondSites gives them: a site is (id, position).
constexpr int kSite1Position = 1;
constexpr int kSite1 = 2;
constexpr int kSite2Position = 3;
constexpr int kSite2 = 4;

// The molecule of each of the complex's molecule rows (id, position) as
// every reader takes it: a row of an earlier version names none, and the
// complex's drawing names the one at the row's position.
QList<QStringList> moleculeRowsAsRead(TesDbSqliteModel& db, const QString& cpxOrvixId) {
  QList<QStringList> rows = db.cpxGetMolRows(cpxOrvixId);
  QStringList ids, positions;
  for (const QStringList& row : rows) {
    ids << row.value(0);
    positions << row.value(1);
  }
  if (!ids.contains(QString())) return rows;
  const QString drawing = db.statement(QStringLiteral("select graphicsInfo from cpx where orvixId = ?"))
                              .bind(cpxOrvixId)
                              .firstColumn()
                              .value(0);
  const QStringList drawn = TesModelXml::complexMoleculeIds(drawing, ids, positions);
  for (int i = 0; i < rows.size(); ++i) rows[i][0] = drawn.value(i);
  return rows;
}

QStringList positionsOf(const QList<QStringList>& molecules) {
  QStringList positions;
  for (const QStringList& molecule : molecules) positions << molecule.value(1);
  return positions;
}

// A stored position that names the molecule at `index` as every reader
// takes it (indexAtPosition): its own, or, where another molecule stands at
// the same number, its index; empty when neither names it.
QString positionNaming(const QStringList& positions, int index) {
  for (const QString& position : {positions.value(index), QString::number(index)})
    if (indexAtPosition(positions, position) == index) return position;
  return QString();
}

}  // namespace

QString TesDbSqliteModel::cpxBuildBranchCode(const QString& cpxOrvixId, const QString& bstOrvixId,
                                             const QString& molPosIndex, QList<QStringList>* bonds) {
  QList<QStringList> noBonds;
  QList<QStringList>& remaining = bonds ? *bonds : noBonds;

  // The molecule and the bonds at the position as every reader takes them
  // (stored_position.h): positions stored twice or with gaps name the same
  // molecule here as in the loader.
  const QList<QStringList> molecules = moleculeRowsAsRead(*this, cpxOrvixId);
  const QStringList positions = positionsOf(molecules);
  const int index = indexAtPosition(positions, molPosIndex);
  const QString molOrvixId = index >= 0 && index < molecules.size() ? molecules.at(index).value(0) : QString();
  const auto isHere = [&](const QString& position) {
    return index >= 0 && indexAtPosition(positions, position) == index;
  };
  QString code = QStringLiteral("[(") + molOrvixId + QLatin1Char(':') + bstOrvixId + QLatin1Char(')');

  QStringList otherSites = molGetBstOrvixIds(molOrvixId);
  otherSites.removeAll(bstOrvixId);
  std::sort(otherSites.begin(), otherSites.end());  // by character code

  for (const QString& site : otherSites) {
    code += QStringLiteral("  (") + site;
    const auto bond = std::find_if(remaining.cbegin(), remaining.cend(), [&](const QStringList& row) {
      return (row.value(kSite1) == site && isHere(row.value(kSite1Position))) ||
             (row.value(kSite2) == site && isHere(row.value(kSite2Position)));
    });
    if (bond != remaining.cend()) {
      const QStringList followed = *bond;
      const bool fromSide1 = followed.value(kSite1) == site && isHere(followed.value(kSite1Position));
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
  // first; the position is given as the target stores it, or as its index
  // where another molecule stands at the same number.
  const QList<QStringList> molecules = moleculeRowsAsRead(*this, targetCpxOrvixId);
  const QStringList positions = positionsOf(molecules);
  for (int index = 0; index < molecules.size(); ++index) {
    const QString position = positionNaming(positions, index);
    if (position.isEmpty()) continue;
    for (const QString& site : molGetBstOrvixIds(molecules.at(index).value(0)))
      if (cpxGetBranchCode(targetCpxOrvixId, site, position) == code) return position;
  }
  return QString();
}
