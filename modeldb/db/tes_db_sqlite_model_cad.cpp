// Dissociation rules (table cad): a source complex alias loses one bond and
// falls apart into two product aliases.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_row_helpers.h"

using tes::db::Statement;
using namespace tes::db::entity;

// Keeps bond-breaking rules as rows keyed by orvixId and finds them again by id, by content, or
// through the aliases and complexes they touch. Inserting falls through to updating when the id is
// already stored, while cadGetOrvixId goes the other way and derives the id from what a rule says.
// Lists for an alias match its id directly, and lists for a complex join cpxAlias to reach its
// aliases. The closing lookups build on each other: cadHashInfo gives the alias ids, those give
// complexes, and these give molecules and interactions.
bool TesDbSqliteModel::cadInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId,
                                 const QString& bst1MolPosIndex, const QString& cpxAliasR1OrvixId,
                                 const QString& cpx1MolMapCode, const QString& cpxAliasR2OrvixId,
                                 const QString& cpx2MolMapCode, const QString& dissocRate,
                                 const QString& dissocType, const QString& orientation, const QString& annotation) {
  // Unlike the other rules, several rows with the id are all updated.
  if (recordCount(QStringLiteral("cad"), orvixId) != 0)
    return cadUpdate(orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex,
                     cpxAliasR1OrvixId, cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType,
                     orientation, annotation);
  // Reached only when the count is exactly zero. The fourteen columns, the placeholders and the
  // bound values pair up by position alone, so a new column has to be added at the same place in
  // all three.
  return statement(QStringLiteral("insert into cad (orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, "
                                  "bst1MolPosIndex, cpxAliasR1OrvixId, cpx1MolMapCode, cpxAliasR2OrvixId, "
                                  "cpx2MolMapCode, dissocRate, dissocType, orientation, annotation) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
      .bindAll({orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId,
                cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType, orientation, annotation})
      .run();
}

// The id is bound last because its placeholder stands in the where clause, after the thirteen
// assignments. The id itself is not assigned, so this cannot rename a rule.
bool TesDbSqliteModel::cadUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& cpxAliasSrcOrvixId, const QString& bst1OrvixId,
                                 const QString& bst1MolPosIndex, const QString& cpxAliasR1OrvixId,
                                 const QString& cpx1MolMapCode, const QString& cpxAliasR2OrvixId,
                                 const QString& cpx2MolMapCode, const QString& dissocRate,
                                 const QString& dissocType, const QString& orientation, const QString& annotation) {
  // A value read missing and written back empty stays missing.
  return statement(QStringLiteral("update cad set %1 where orvixId = ?")
                       .arg(assignmentsKeepingMissing(
                           {"shortName", "fullName", "cpxAliasSrcOrvixId", "bst1OrvixId", "bst1MolPosIndex",
                            "cpxAliasR1OrvixId", "cpx1MolMapCode", "cpxAliasR2OrvixId", "cpx2MolMapCode", "dissocRate",
                            "dissocType", "orientation", "annotation"})))
      .bindAll({shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, bst1MolPosIndex, cpxAliasR1OrvixId,
                cpx1MolMapCode, cpxAliasR2OrvixId, cpx2MolMapCode, dissocRate, dissocType, orientation, annotation,
                orvixId})
      .run();
}

// Gives the stored texts keyed by TesDbField. cadGetCpaOrvixIds reads its three alias ids from
// this record, so those keys must stay in it.
QHash<int, QString> TesDbSqliteModel::cadHashInfo(const QString& orvixId) {
  // The field list passed to record follows the order of the selected columns; swapping two
  // entries in just one of them would file values under the wrong key.
  return statement(QStringLiteral("select orvixId, shortName, fullName, cpxAliasSrcOrvixId, bst1OrvixId, "
                                  "bst1MolPosIndex, cpxAliasR1OrvixId, cpx1MolMapCode, cpxAliasR2OrvixId, "
                                  "cpx2MolMapCode, dissocRate, dissocType, orientation, annotation "
                                  "from cad where orvixId = ?"))
      .bind(orvixId)
      .record({TesDbField::orvixId, TesDbField::shortName, TesDbField::fullName, TesDbField::cpxAliasSrcOrvixId,
               TesDbField::bst1OrvixId, TesDbField::bst1MolPosIndex, TesDbField::cpxAliasR1OrvixId,
               TesDbField::cpx1MolMapCode, TesDbField::cpxAliasR2OrvixId, TesDbField::cpx2MolMapCode,
               TesDbField::dissocRate, TesDbField::dissocType, TesDbField::orientation, TesDbField::annotation});
}

// Finds a rule by what it does, with the two products in either order: a rule stored with R1 = A
// and R2 = B is also found when asked for B and A. An empty result means either no match or
// several, and only the diagnostic line tells the two apart.
QString TesDbSqliteModel::cadGetOrvixId(const QString& cpxAliasSrcOrvixId, const QString& cpxAliasR1OrvixId,
                                        const QString& cpxAliasR2OrvixId, const QString& dissocType,
                                        const QString& orientation) {
  // Only source, products, type and orientation make two dissociations equal:
  // breaking another bond of the same source into the same products is the
  // same rule. Type and orientation compare as plain texts, a missing
  // (NULL) value as the empty text.
  Statement lookup = statement(QStringLiteral(
      "select orvixId from cad where ifnull(cpxAliasSrcOrvixId, '') = ? and ifnull(dissocType, '') = ? "
      "and ifnull(orientation, '') = ? "
      "and ((ifnull(cpxAliasR1OrvixId, '') = ? and ifnull(cpxAliasR2OrvixId, '') = ?) "
      "or (ifnull(cpxAliasR1OrvixId, '') = ? and ifnull(cpxAliasR2OrvixId, '') = ?))"));
  // The product ids are bound twice, the second time swapped, to fill the two halves of the or.
  // Two ids are enough to tell a unique match from an ambiguous one.
  const QStringList ids = firstTwoIds(lookup.bindAll({cpxAliasSrcOrvixId, dissocType, orientation,
                                                             cpxAliasR1OrvixId, cpxAliasR2OrvixId,
                                                             cpxAliasR2OrvixId, cpxAliasR1OrvixId}));
  // With several equal rules no choice is made between them; two of the ids are logged and the
  // caller gets an empty id.
  if (ids.size() > 1) {
    tes::diag::line(QStringLiteral("Error found at %1 %2 %3").arg(QString::fromUtf8(Q_FUNC_INFO), ids.at(0), ids.at(1)));
    return QString();
  }
  // value(0) gives an empty string on an empty list, which covers the case without a match; at(0)
  // would need a size check first.
  return ids.value(0);
}

// The shared helper serves both directions: false starts from a dissociation, and
// caiGetReverseCadOrvixId passes true to start from an association. Q_FUNC_INFO hands the helper
// this method's signature.
QString TesDbSqliteModel::cadGetReverseCaiOrvixId(const QString& cadOrvixId) {
  return reverseRuleId(*this, Q_FUNC_INFO, cadOrvixId, false);
}

// Matches one exact alias as the source; cadGetListOfSrcCpx widens this to the aliases of a whole
// complex.
QList<QStringList> TesDbSqliteModel::cadGetListOfSrcCpa(const QString& cpaOrvixId) {
  return select({QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")},
                QStringLiteral("cad"), {{QStringLiteral("cpxAliasSrcOrvixId"), cpaOrvixId}});
}

// Goes through cpxAlias because a rule stores alias ids, not complex ids. A rule is listed
// whichever alias of the complex is its source.
QList<QStringList> TesDbSqliteModel::cadGetListOfSrcCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select cad.orvixId, cad.shortName, cad.fullName from cad, cpxAlias where cpxAlias.cpxOrvixId = ? "
      "and cad.cpxAliasSrcOrvixId = cpxAlias.orvixId"));
  // Rows come back in ascending id order with one row for each id, the last one if an id repeats.
  return onePerIdAscending(join.bind(cpxOrvixId));
}

// Queries each product slot separately and merges the results. A rule whose two products are both
// this alias turns up in both queries, and sortUniqueRows reduces it to one row.
QList<QStringList> TesDbSqliteModel::cadGetListOfProductCpa(const QString& cpaOrvixId) {
  const QStringList fields{QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")};
  QList<QStringList> rows = select(fields, QStringLiteral("cad"), {{QStringLiteral("cpxAliasR1OrvixId"), cpaOrvixId}});
  rows += select(fields, QStringLiteral("cad"), {{QStringLiteral("cpxAliasR2OrvixId"), cpaOrvixId}});
  return tes::sortUniqueRows(rows);
}

// If the products are two different aliases of this complex, the join yields the rule twice, once
// for each alias; onePerIdAscending then leaves a single row.
QList<QStringList> TesDbSqliteModel::cadGetListOfProductCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select cad.orvixId, cad.shortName, cad.fullName from cad, cpxAlias where cpxAlias.cpxOrvixId = ? "
      "and (cad.cpxAliasR1OrvixId = cpxAlias.orvixId or cad.cpxAliasR2OrvixId = cpxAlias.orvixId)"));
  return onePerIdAscending(join.bind(cpxOrvixId));
}

// Here distinct works on the whole row, so rows sharing an id but differing in another selected
// column all stay. The query sets no order.
QList<QStringList> TesDbSqliteModel::cadGetList() {
  return statement(QStringLiteral("select distinct orvixId, shortName, cpxAliasSrcOrvixId, cpxAliasR1OrvixId, "
                                  "cpxAliasR2OrvixId from cad"))
      .rows();
}

bool TesDbSqliteModel::cadDelete(const QString& orvixId) { return deleteByOrvixId(QStringLiteral("cad"), orvixId); }

// Deletes one by one and stops at the first failure, leaving later ids untouched. No transaction
// is opened here, so undoing the earlier deletions is up to a caller that has one open.
bool TesDbSqliteModel::cadDeleteList(const QStringList& orvixIds) {
  for (const QString& orvixId : orvixIds)
    if (!cadDelete(orvixId)) return false;
  // Also reached for an empty list, which counts as success.
  return true;
}

// Collects source and both products, naming an alias once even if it fills several roles. A field
// absent from the record reads as an empty string, so no key check is made.
QStringList TesDbSqliteModel::cadGetCpaOrvixIds(const QString& orvixId) {
  const QHash<int, QString> record = cadHashInfo(orvixId);
  return uniqueIds({record.value(TesDbField::cpxAliasSrcOrvixId),
                               record.value(TesDbField::cpxAliasR1OrvixId),
                               record.value(TesDbField::cpxAliasR2OrvixId)});
}

// Two aliases may be states of the same complex, so the result can be shorter than the alias list.
QStringList TesDbSqliteModel::cadGetCpxOrvixIds(const QString& orvixId) {
  return complexesOfAliases(cadGetCpaOrvixIds(orvixId));
}

// Third step of the chain from rule to aliases to complexes to molecules; a change in
// cadGetCpaOrvixIds shows up here too.
QStringList TesDbSqliteModel::cadGetMolOrvixIds(const QString& orvixId) {
  return moleculesOfComplexes(cadGetCpxOrvixIds(orvixId));
}

// Starts from the same complexes as cadGetMolOrvixIds but asks for their interactions instead of
// their molecules.
QStringList TesDbSqliteModel::cadGetMliOrvixIds(const QString& orvixId) {
  return interactionsOfComplexes(cadGetCpxOrvixIds(orvixId));
}
