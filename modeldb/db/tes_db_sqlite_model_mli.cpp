// Molecule interactions (table mli): two binding sites that bind, with their
// rates. The site pair is unordered for every lookup.
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <utility>

using tes::db::Statement;
using namespace tes::db::entity;

namespace {

// Fixed pieces of the relation queries. A bond of a complex (cpxBstBst row)
// realises the interaction when it joins the same two sites in either
// order; molecules and positions are not compared.
const QString kBondsOfInteraction = QStringLiteral(
    " from mli inner join cpxBstBst on "
    "((cpxBstBst.bst1OrvixId = mli.bst1OrvixId and cpxBstBst.bst2OrvixId = mli.bst2OrvixId) "
    "or (cpxBstBst.bst1OrvixId = mli.bst2OrvixId and cpxBstBst.bst2OrvixId = mli.bst1OrvixId))");
// Reaches from the bonds to the aliases of their complexes. It names cpxBstBst, so it has to
// follow kBondsOfInteraction in a statement. As an inner join it drops a complex that has no
// alias.
const QString kAliasesOfBonds =
    QStringLiteral(" inner join cpxAlias on cpxAlias.cpxOrvixId = cpxBstBst.cpxOrvixId");
// Closes each relation query, after the last join, and holds its single placeholder: the
// interaction id.
const QString kOfInteraction = QStringLiteral(" where mli.orvixId = ?");

}  // namespace

// The selected columns and the TesDbField keys run in parallel, shortName first and graphicsInfo
// last, so a column added to one list needs its partner at the same place in the other. The id is
// not selected; it is handed over separately. An empty id gives an empty record without running a
// statement.
QHash<int, QString> TesDbSqliteModel::mliHashInfo(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return entityRecord(
      statement(QStringLiteral("select shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, "
                               "orientation, assocRate, dissocRate, annotation, graphicsInfo from mli where orvixId = ?"))
          .bind(orvixId),
      orvixId,
      {TesDbField::shortName, TesDbField::fullName, TesDbField::mol1OrvixId, TesDbField::bst1OrvixId,
       TesDbField::mol2OrvixId, TesDbField::bst2OrvixId, TesDbField::orientation, TesDbField::assocRate,
       TesDbField::dissocRate, TesDbField::annotation, TesDbField::graphicsInfo});
}

// Bonds store site ids and not the interaction's id, so the complexes are found by comparing site
// pairs. A complex with two bonds between the same sites joins twice, and the distinct brings it
// down to one id.
QStringList TesDbSqliteModel::mliGetCpxOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(
      statement(QStringLiteral("select distinct cpxBstBst.cpxOrvixId") + kBondsOfInteraction + kOfInteraction)
          .bind(orvixId)
          .firstColumn());
}

// Goes one join further than mliGetCpxOrvixIds: every alias of a complex with a matching bond is
// returned, since aliases refer to the complex and hold no bonds of their own here.
QStringList TesDbSqliteModel::mliGetCpaOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cpxAlias.orvixId") + kBondsOfInteraction +
                             kAliasesOfBonds + kOfInteraction)
                       .bind(orvixId)
                       .firstColumn());
}

// A rule is found through either end. If both its aliases belong to complexes with such a bond,
// the join yields the rule twice and the distinct keeps one.
QStringList TesDbSqliteModel::mliGetTrnOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct trn.orvixId") + kBondsOfInteraction + kAliasesOfBonds +
                             QStringLiteral(" inner join trn on (trn.fromCpxAliasOrvixId = cpxAlias.orvixId "
                                            "or trn.toCpxAliasOrvixId = cpxAlias.orvixId)") +
                             kOfInteraction)
                       .bind(orvixId)
                       .firstColumn());
}

// Follows the same path as mliGetTrnOrvixIds, but a cxi row has three alias columns, two numbered
// ones and a result. A match in one of them is enough.
QStringList TesDbSqliteModel::mliGetCaiOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cxi.orvixId") + kBondsOfInteraction + kAliasesOfBonds +
                             QStringLiteral(" inner join cxi on (cxi.cpxAlias1OrvixId = cpxAlias.orvixId "
                                            "or cxi.cpxAlias2OrvixId = cpxAlias.orvixId "
                                            "or cxi.cpxAliasResultOrvixId = cpxAlias.orvixId)") +
                             kOfInteraction)
                       .bind(orvixId)
                       .firstColumn());
}

// The three alias columns of cad are the source and R1 and R2. As above, one match is enough and
// repeated matches fold into one id.
QStringList TesDbSqliteModel::mliGetCadOrvixIds(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return uniqueIds(statement(QStringLiteral("select distinct cad.orvixId") + kBondsOfInteraction + kAliasesOfBonds +
                             QStringLiteral(" inner join cad on (cad.cpxAliasSrcOrvixId = cpxAlias.orvixId "
                                            "or cad.cpxAliasR1OrvixId = cpxAlias.orvixId "
                                            "or cad.cpxAliasR2OrvixId = cpxAlias.orvixId)") +
                             kOfInteraction)
                       .bind(orvixId)
                       .firstColumn());
}

// Needs no join, because the interaction's own record names both molecules. For a molecule that
// binds itself the two values are equal, which is why they pass through uniqueIds.
QStringList TesDbSqliteModel::mliGetMolOrvixIds(const QString& orvixId) {
  const QHash<int, QString> record = mliHashInfo(orvixId);
  return uniqueIds({record.value(TesDbField::mol1OrvixId), record.value(TesDbField::mol2OrvixId)});
}

// Used means that some complex has a bond between the two sites. As bonds do not name the
// interaction, two interactions stored for the same site pair both count as used through one bond.
bool TesDbSqliteModel::mliIsUsed(const QString& orvixId) { return !mliGetCpxOrvixIds(orvixId).isEmpty(); }

// Does not consult mliIsUsed, so a caller that wants to keep used interactions has to ask before
// deleting.
bool TesDbSqliteModel::mliDelete(const QString& orvixId) { return deleteByOrvixId(QStringLiteral("mli"), orvixId); }

// Stops at the first failure and opens no transaction of its own, so deletions made before that
// point are not undone here. An empty list succeeds.
bool TesDbSqliteModel::mliDeleteList(const QStringList& orvixIds) {
  for (const QString& orvixId : orvixIds)
    if (!mliDelete(orvixId)) return false;
  return true;
}

// Saves an interaction under its id. Both possible writes are handed over as lambdas that capture
// the arguments by reference, so they may run only while this call lasts.
bool TesDbSqliteModel::mliInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& mol1OrvixId, const QString& bst1OrvixId, const QString& mol2OrvixId,
                                 const QString& bst2OrvixId, const QString& orientation, const QString& assocRate,
                                 const QString& dissocRate, const QString& annotation, const QString& graphicsInfo) {
  return insertOrUpdate(
      *this, QStringLiteral("mli"), orvixId,
      QStringLiteral("Error: multiple records find in table moleculeInteraction with orvixId ") + orvixId,
      [&] {
        // The twelve values are bound by position and must keep the order of the column list.
        return statement(QStringLiteral("insert into mli (orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, "
                                        "mol2OrvixId, bst2OrvixId, orientation, assocRate, dissocRate, annotation, "
                                        "graphicsInfo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation,
                      assocRate, dissocRate, annotation, graphicsInfo})
            .run();
      },
      [&] {
        return mliUpdate(orvixId, shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId,
                         orientation, assocRate, dissocRate, annotation, graphicsInfo);
      });
}

// The annotation's assignment comes from annotationAssignment() and fills %1. It has to bring
// exactly one placeholder, because the values are bound by position: annotation is the tenth,
// graphicsInfo the eleventh and the id for the where clause the twelfth.
bool TesDbSqliteModel::mliUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& mol1OrvixId, const QString& bst1OrvixId, const QString& mol2OrvixId,
                                 const QString& bst2OrvixId, const QString& orientation, const QString& assocRate,
                                 const QString& dissocRate, const QString& annotation, const QString& graphicsInfo) {
  return statement(QStringLiteral("update mli set shortName = ?, fullName = ?, mol1OrvixId = ?, bst1OrvixId = ?, "
                                  "mol2OrvixId = ?, bst2OrvixId = ?, orientation = ?, assocRate = ?, "
                                  "dissocRate = ?, %1, graphicsInfo = ? where orvixId = ?")
                       .arg(annotationAssignment()))
      .bindAll({shortName, fullName, mol1OrvixId, bst1OrvixId, mol2OrvixId, bst2OrvixId, orientation, assocRate,
                dissocRate, annotation, graphicsInfo, orvixId})
      .run();
}

// True when the lookup settles on one interaction, so the answer does not depend on the order of
// the two sites.
bool TesDbSqliteModel::mliExistsOfBstPair(const QString& bstA, const QString& bstB) {
  return !mliGetOrvixIdOfBstPair(bstA, bstB).isEmpty();
}

QString TesDbSqliteModel::mliGetOrvixIdOfBstPair(const QString& bstA, const QString& bstB) {
  // The order asked for wins when exactly one interaction has it; otherwise
  // the swapped order decides the same way. A failed statement ends the search.
  for (const auto& [first, second] : {std::pair(bstA, bstB), std::pair(bstB, bstA)}) {
    // Each order gets a statement of its own, so no binding of the first pass carries over to the
    // second.
    Statement select = statement(QStringLiteral("select orvixId from mli where bst1OrvixId = ? and bst2OrvixId = ?"));
    QStringList row;
    // The break leaves the switch and not the loop, so none and many both go on to the swapped
    // order. With two rows (A, B) and one row (B, A), asking for A, B finds many, then returns the
    // id of the (B, A) row.
    switch (select.bind(first).bind(second).singleRow(&row)) {
      case Statement::Outcome::failed: return QString();
      case Statement::Outcome::one: return row.value(0);
      case Statement::Outcome::none:
      case Statement::Outcome::many: break;
    }
  }
  // Reached when neither order had exactly one row.
  return QString();
}

// A pair without a settled interaction passes an empty id on, and mliHashInfo answers that with an
// empty record.
QHash<int, QString> TesDbSqliteModel::mliHashInfoOfBstPair(const QString& bstA, const QString& bstB) {
  return mliHashInfo(mliGetOrvixIdOfBstPair(bstA, bstB));
}

// The id is bound twice, once for each side, as the molecule may be stored as either partner. The
// rows hold id, short name and full name.
QList<QStringList> TesDbSqliteModel::molGetMliList(const QString& molOrvixId) {
  return statement(QStringLiteral("select distinct orvixId, shortName, fullName from mli "
                                  "where mol1OrvixId = ? or mol2OrvixId = ?"))
      .bind(molOrvixId)
      .bind(molOrvixId)
      .rows();
}

QList<QStringList> TesDbSqliteModel::mliGetList() {
  return statement(QStringLiteral("select distinct orvixId, shortName, mol1OrvixId, bst1OrvixId, mol2OrvixId, "
                                  "bst2OrvixId from mli"))
      .rows();
}

// A site may be stored on either side of an interaction, so both columns are searched and the
// opposite one is collected. A site that binds itself turns up in both passes as its own partner.
QStringList TesDbSqliteModel::bstGetPartnerBstOrvixIds(const QString& bstOrvixId) {
  QStringList partners;
  Statement asSite1 = statement(QStringLiteral("select bst2OrvixId from mli where bst1OrvixId = ?"));
  if (!asSite1.bind(bstOrvixId).run()) return partners;
  while (asSite1.next()) partners << asSite1.text(0);
  Statement asSite2 = statement(QStringLiteral("select bst1OrvixId from mli where bst2OrvixId = ?"));
  if (asSite2.bind(bstOrvixId).run())
    while (asSite2.next()) partners << asSite2.text(0);
  return uniqueIds(partners);
}

QList<QStringList> TesDbSqliteModel::mliGetBstBstList(const QString& orvixId) {
  // The site pairs of the oldest model files; current files have no such
  // table, so this reports the failed statement and gives no rows.
  Statement select = statement(QStringLiteral("select orvixId, bst1MolPosIndex, bst1OrvixId, bst2MolPosIndex, "
                                              "bst2OrvixId from bstbstmli where mliOrvixId = ?"));
  QList<QStringList> rows;
  if (!select.bind(orvixId).run()) return rows;
  // The id asked for is put in as the second field, so a row has six fields although five columns
  // are selected.
  while (select.next())
    rows << QStringList{select.text(0), orvixId, select.text(1), select.text(2), select.text(3), select.text(4)};
  return rows;
}
