// Association rules (table cxi): two complex aliases bind at a pair of sites
// into a result alias.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"
#include "modeldb/share/tes_row_helpers.h"

using tes::db::Statement;
using namespace tes::db::entity;

namespace {
// Stores association rules in cxi and finds them by id, by content, or through the aliases and
// complexes that take part. caiInsert leaves the choice between a new row and caiUpdate to
// insertOrUpdate. caiGetOrvixId works in two stages: SQL narrows the rows by type, orientation and
// alias pair, then C++ compares sites and positions. The closing lookups build on one another,
// from caiHashInfo to aliases, complexes, and finally molecules or interactions. The text below
// must equal the stored assocType exactly, since it marks the type whose match stays strict even
// when the dimension is ignored.
const QString kIntraComplex = QStringLiteral("Intra Complex");
}  // namespace

// Unlike cadInsert, this hands over both ways of writing as lambdas, together with the message for
// an id that several rows share.
bool TesDbSqliteModel::caiInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId,
                                 const QString& bst1MolPosIndex, const QString& cpx1MolMapCode,
                                 const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode,
                                 const QString& assocRate, const QString& assocType,
                                 const QString& cpxAliasResultOrvixId, const QString& orientation,
                                 const QString& annotation, const QString& graphicsInfo) {
  // Both lambdas capture the parameters by reference, so they may run only while this call is
  // active.
  return insertOrUpdate(
      *this, QStringLiteral("cxi"), orvixId,
      QStringLiteral("Error: multiple records find in table complexInteraction with orvixId ") + orvixId,
      [&] {
        // Seventeen columns are matched to the bound values by position alone, so the two lists
        // have to change together.
        return statement(QStringLiteral("insert into cxi (orvixId, shortName, fullName, cpxAlias1OrvixId, "
                                        "bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode, cpxAlias2OrvixId, "
                                        "bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType, "
                                        "cpxAliasResultOrvixId, orientation, annotation, graphicsInfo) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, shortName, fullName, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode,
                      cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType,
                      cpxAliasResultOrvixId, orientation, annotation, graphicsInfo})
            .run();
      },
      [&] {
        // The arguments up to the last are all strings, so the compiler will not notice two in the
        // wrong order; the sequence must follow the signature of caiUpdate.
        return caiUpdate(orvixId, shortName, fullName, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex,
                         cpx1MolMapCode, cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType,
                         cpxAliasResultOrvixId, orientation, annotation, graphicsInfo);
      });
}

// Rewrites all columns but the id, which is bound last because the where clause follows the
// assignments. The names in the assignment list and the bound values must keep the same order.
bool TesDbSqliteModel::caiUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& cpxAlias1OrvixId, const QString& bst1OrvixId,
                                 const QString& bst1MolPosIndex, const QString& cpx1MolMapCode,
                                 const QString& cpxAlias2OrvixId, const QString& bst2OrvixId,
                                 const QString& bst2MolPosIndex, const QString& cpx2MolMapCode,
                                 const QString& assocRate, const QString& assocType,
                                 const QString& cpxAliasResultOrvixId, const QString& orientation,
                                 const QString& annotation, const QString& graphicsInfo) {
  // A value read missing and written back empty stays missing.
  return statement(QStringLiteral("update cxi set %1 where orvixId = ?")
                       .arg(assignmentsKeepingMissing(
                           {"shortName", "fullName", "cpxAlias1OrvixId", "bst1OrvixId", "bst1MolPosIndex",
                            "cpx1MolMapCode", "cpxAlias2OrvixId", "bst2OrvixId", "bst2MolPosIndex", "cpx2MolMapCode",
                            "assocRate", "assocType", "cpxAliasResultOrvixId", "orientation", "annotation",
                            "graphicsInfo"})))
      .bindAll({shortName, fullName, cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex, cpx1MolMapCode,
                cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType,
                cpxAliasResultOrvixId, orientation, annotation, graphicsInfo, orvixId})
      .run();
}

// Reads a rule as texts keyed by TesDbField; caiGetCpaOrvixIds takes the three alias ids from
// here.
QHash<int, QString> TesDbSqliteModel::caiHashInfo(const QString& orvixId) {
  // Selected columns and field keys are paired by position, so both lists must be changed alike.
  return statement(QStringLiteral("select orvixId, shortName, fullName, cpxAlias1OrvixId, bst1OrvixId, "
                                  "bst1MolPosIndex, cpx1MolMapCode, cpxAlias2OrvixId, bst2OrvixId, "
                                  "bst2MolPosIndex, cpx2MolMapCode, assocRate, assocType, cpxAliasResultOrvixId, "
                                  "orientation, annotation, graphicsInfo from cxi where orvixId = ?"))
      .bind(orvixId)
      .record({TesDbField::orvixId, TesDbField::shortName, TesDbField::fullName, TesDbField::cpxAlias1OrvixId,
               TesDbField::bst1OrvixId, TesDbField::bst1MolPosIndex, TesDbField::cpx1MolMapCode,
               TesDbField::cpxAlias2OrvixId, TesDbField::bst2OrvixId, TesDbField::bst2MolPosIndex,
               TesDbField::cpx2MolMapCode, TesDbField::assocRate, TesDbField::assocType,
               TesDbField::cpxAliasResultOrvixId, TesDbField::orientation, TesDbField::annotation,
               TesDbField::graphicsInfo});
}

// Finds the rule that joins the given partners, in either order. With ignoreDimension set, a
// request for "2D" also finds a rule stored as "3D" or without a type, whereas "Intra Complex"
// still matches only itself. The result is empty both when nothing matches and when several rules
// do; the second case is logged.
QString TesDbSqliteModel::caiGetOrvixId(const QString& cpxAlias1OrvixId, const QString& bst1OrvixId,
                                        const QString& bst1MolPosIndex, const QString& cpxAlias2OrvixId,
                                        const QString& bst2OrvixId, const QString& bst2MolPosIndex,
                                        const QString& assocType, const QString& orientation,
                                        bool ignoreDimension) {
  // The statement is put together from fixed pieces only; every value is bound.
  const bool anyDimension = ignoreDimension && assocType != kIntraComplex;
  // An empty orientation and "no" mean the same in this lookup: asking with either finds rules
  // stored with "no", an empty text or NULL.
  const bool noOrientation = orientation.isEmpty() || orientation == QLatin1String("no");
  QString sql = QStringLiteral(
      "select orvixId, ifnull(cpxAlias1OrvixId, ''), ifnull(bst1OrvixId, ''), bst1MolPosIndex, "
      "ifnull(cpxAlias2OrvixId, ''), ifnull(bst2OrvixId, ''), bst2MolPosIndex from cxi where ");
  // A missing (NULL) value compares as the empty text; a rule stored
  // without a type (none given, as a file of another program has it) is of
  // any dimension too.
  sql += anyDimension ? QStringLiteral(" ifnull(assocType, '') in ('2D', '3D', '') ")
                      : QStringLiteral("ifnull(assocType, '') = ?");
  // Each of the two conditions is either a fixed list without a placeholder or a comparison with
  // one placeholder, so the number of values to bind varies.
  sql += QStringLiteral(" and ");
  sql += noOrientation ? QStringLiteral(" ifnull(orientation, '') in ('no', '') ")
                       : QStringLiteral("ifnull(orientation, '') = ?");
  // The outer parentheses keep the or inside the alias test; without them the swapped pair would
  // match regardless of type and orientation.
  sql += QStringLiteral(" and ((ifnull(cpxAlias1OrvixId, '') = ? and ifnull(cpxAlias2OrvixId, '') = ?) "
                        "or (ifnull(cpxAlias1OrvixId, '') = ? and ifnull(cpxAlias2OrvixId, '') = ?))");

  // Values are bound in the order in which their placeholders were appended: type, orientation,
  // aliases. With the dimension ignored and a definite orientation, there are five: the
  // orientation and four alias ids.
  Statement lookup = statement(sql);
  // Binding the type while the fixed list is in use would shift every later value by one
  // placeholder.
  if (!anyDimension) lookup.bind(assocType);
  if (!noOrientation) lookup.bind(orientation);
  // The second pair is swapped to fill the mirrored half of the alias condition.
  lookup.bindAll({cpxAlias1OrvixId, cpxAlias2OrvixId, cpxAlias2OrvixId, cpxAlias1OrvixId});
  // Partner and site move together: a rule is its own mirror image, but not
  // the rule with only the sites or only the aliases swapped. Positions are
  // compared as every stored position is read ("1.0" is 1).
  const QStringList partner1{cpxAlias1OrvixId, bst1OrvixId, bst1MolPosIndex};
  const QStringList partner2{cpxAlias2OrvixId, bst2OrvixId, bst2MolPosIndex};
  // Compares alias, site and position as one unit. Ids must be equal as texts, while the position
  // goes through samePosition, which is why this test is made here and not in the SQL.
  auto samePartner = [](const QStringList& stored, const QStringList& given) {
    return stored.value(0) == given.value(0) && stored.value(1) == given.value(1) &&
           samePosition(stored.value(2), given.value(2));
  };
  QStringList ids;
  // The SQL has matched only the alias pair, so rows with other sites or positions still arrive
  // here and are dropped by the test below.
  for (const QStringList& row : lookup.rows()) {
    // Column 0 is the rule id, columns 1 to 3 are the first partner and 4 to 6 the second, in the
    // order that samePartner expects.
    const QStringList stored1 = row.mid(1, 3), stored2 = row.mid(4, 3);
    // A rule stored as (A, s1, 1) with (B, s2, 1) matches the request (B, s2, 1) with (A, s1, 1),
    // but not (A, s2, 1) with (B, s1, 1), although the SQL lets both through.
    if ((samePartner(stored1, partner1) && samePartner(stored2, partner2)) ||
        (samePartner(stored1, partner2) && samePartner(stored2, partner1)))
      ids << row.value(0);
    // A second match already makes the lookup ambiguous, and the message below names just two ids.
    if (ids.size() == 2) break;
  }
  // An ambiguous lookup gives no id instead of an arbitrary one.
  if (ids.size() > 1) {
    tes::diag::line(QStringLiteral("Error found at %1 %2 %3").arg(QString::fromUtf8(Q_FUNC_INFO), ids.at(0), ids.at(1)));
    return QString();
  }
  // Without a match the list is empty, and value(0) then yields an empty string.
  return ids.value(0);
}

// Mirror of cadGetReverseCaiOrvixId; true tells the shared helper that the given id belongs to an
// association.
QString TesDbSqliteModel::caiGetReverseCadOrvixId(const QString& caiOrvixId) {
  return reverseRuleId(*this, Q_FUNC_INFO, caiOrvixId, true);
}

// Covers the two binding partners but not the result, which caiGetListOfResultCpa handles. When an
// alias binds to itself the rule is found by both queries, and sortUniqueRows keeps it once.
QList<QStringList> TesDbSqliteModel::caiGetListOfCpa(const QString& cpaOrvixId) {
  const QStringList fields{QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")};
  QList<QStringList> rows = select(fields, QStringLiteral("cxi"), {{QStringLiteral("cpxAlias1OrvixId"), cpaOrvixId}});
  rows += select(fields, QStringLiteral("cxi"), {{QStringLiteral("cpxAlias2OrvixId"), cpaOrvixId}});
  return tes::sortUniqueRows(rows);
}

// One query is enough here because a rule has a single result column.
QList<QStringList> TesDbSqliteModel::caiGetListOfResultCpa(const QString& cpaOrvixId) {
  return select({QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")},
                QStringLiteral("cxi"), {{QStringLiteral("cpxAliasResultOrvixId"), cpaOrvixId}});
}

// A rule joining two different aliases of this complex comes out of the join twice, and
// onePerIdAscending reduces that to one row.
QList<QStringList> TesDbSqliteModel::caiGetListOfCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select cxi.orvixId, cxi.shortName, cxi.fullName from cxi, cpxAlias where cpxAlias.cpxOrvixId = ? "
      "and (cxi.cpxAlias1OrvixId = cpxAlias.orvixId or cxi.cpxAlias2OrvixId = cpxAlias.orvixId)"));
  return onePerIdAscending(join.bind(cpxOrvixId));
}

// Lists rules that form the complex in whichever of its alias states; for one particular state use
// caiGetListOfResultCpa.
QList<QStringList> TesDbSqliteModel::caiGetListOfResultCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select cxi.orvixId, cxi.shortName, cxi.fullName from cxi, cpxAlias where cpxAlias.cpxOrvixId = ? "
      "and cxi.cpxAliasResultOrvixId = cpxAlias.orvixId"));
  return onePerIdAscending(join.bind(cpxOrvixId));
}

// Duplicates are removed only if all five selected columns agree, and the row order is not fixed
// by the query.
QList<QStringList> TesDbSqliteModel::caiGetList() {
  return statement(QStringLiteral("select distinct orvixId, shortName, cpxAlias1OrvixId, cpxAlias2OrvixId, "
                                  "cpxAliasResultOrvixId from cxi"))
      .rows();
}

bool TesDbSqliteModel::caiDelete(const QString& orvixId) { return deleteByOrvixId(QStringLiteral("cxi"), orvixId); }

// Stops at the first id that cannot be deleted. Deletions already made are not rolled back here,
// so a caller that needs all or nothing has to hold a transaction around the call.
bool TesDbSqliteModel::caiDeleteList(const QStringList& orvixIds) {
  for (const QString& orvixId : orvixIds)
    if (!caiDelete(orvixId)) return false;
  // An empty list ends here as well and counts as success.
  return true;
}

// Partners and result together, with an alias that fills two roles named once. Fields absent from
// the record read as empty strings.
QStringList TesDbSqliteModel::caiGetCpaOrvixIds(const QString& orvixId) {
  const QHash<int, QString> record = caiHashInfo(orvixId);
  return uniqueIds({record.value(TesDbField::cpxAlias1OrvixId), record.value(TesDbField::cpxAlias2OrvixId),
                               record.value(TesDbField::cpxAliasResultOrvixId)});
}

// Maps the aliases to their complexes; caiGetMolOrvixIds and caiGetMliOrvixIds both start from
// this result.
QStringList TesDbSqliteModel::caiGetCpxOrvixIds(const QString& orvixId) {
  return complexesOfAliases(caiGetCpaOrvixIds(orvixId));
}

// Includes the molecules of the result complex, since the alias list holds the result as well as
// the partners.
QStringList TesDbSqliteModel::caiGetMolOrvixIds(const QString& orvixId) {
  return moleculesOfComplexes(caiGetCpxOrvixIds(orvixId));
}

// Looks up interactions for the same set of complexes, so the result complex counts here too.
QStringList TesDbSqliteModel::caiGetMliOrvixIds(const QString& orvixId) {
  return interactionsOfComplexes(caiGetCpxOrvixIds(orvixId));
}
