// Transformation rules (table trn): one complex alias turns into another.
#include "common/diagnostics.h"
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <memory>

using tes::db::Statement;
using namespace tes::db::entity;

// Saves a rule under its id, as an insert or through trnUpdate. The lambdas refer to the arguments
// instead of copying them, so they are valid only during this call.
bool TesDbSqliteModel::trnInsert(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                                 const QString& toCpxMolMapCode, const QString& transformationRate,
                                 const QString& isSameCpxSpecies, const QString& orientation,
                                 const QString& annotation) {
  return insertOrUpdate(
      *this, QStringLiteral("trn"), orvixId,
      QStringLiteral("Error: multiple records find in table trn with orvixId ") + orvixId,
      [&] {
        // Values are matched to columns by position: the id first here, whereas trnUpdate binds it
        // last.
        return statement(QStringLiteral("insert into trn (orvixId, shortName, fullName, fromCpxAliasOrvixId, "
                                        "toCpxAliasOrvixId, toCpxMolMapCode, transformationRate, isSameCpxSpecies, "
                                        "orientation, annotation) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .bindAll({orvixId, shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode,
                      transformationRate, isSameCpxSpecies, orientation, annotation})
            .run();
      },
      [&] {
        return trnUpdate(orvixId, shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode,
                         transformationRate, isSameCpxSpecies, orientation, annotation);
      });
}

// The names given to assignmentsKeepingMissing and the bound values must agree in number and
// order: nine columns, one placeholder for each, then the id as the tenth value. Swapping two
// names without their values would write to the wrong columns.
bool TesDbSqliteModel::trnUpdate(const QString& orvixId, const QString& shortName, const QString& fullName,
                                 const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId,
                                 const QString& toCpxMolMapCode, const QString& transformationRate,
                                 const QString& isSameCpxSpecies, const QString& orientation,
                                 const QString& annotation) {
  // A value read missing and written back empty stays missing.
  return statement(QStringLiteral("update trn set %1 where orvixId = ?")
                       .arg(assignmentsKeepingMissing({"shortName", "fullName", "fromCpxAliasOrvixId",
                                                       "toCpxAliasOrvixId", "toCpxMolMapCode", "transformationRate",
                                                       "isSameCpxSpecies", "orientation", "annotation"})))
      .bindAll({shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, toCpxMolMapCode, transformationRate,
                isSameCpxSpecies, orientation, annotation, orvixId})
      .run();
}

// Columns and keys correspond by position, from shortName to annotation, and have to be changed
// together. An empty id returns an empty record without a query.
QHash<int, QString> TesDbSqliteModel::trnHashInfo(const QString& orvixId) {
  if (orvixId.isEmpty()) return {};
  return entityRecord(statement(QStringLiteral("select shortName, fullName, fromCpxAliasOrvixId, toCpxAliasOrvixId, "
                                               "toCpxMolMapCode, transformationRate, isSameCpxSpecies, orientation, "
                                               "annotation from trn where orvixId = ?"))
                          .bind(orvixId),
                      orvixId,
                      {TesDbField::shortName, TesDbField::fullName, TesDbField::fromCpxAliasOrvixId,
                       TesDbField::toCpxAliasOrvixId, TesDbField::toCpxMolMapCode, TesDbField::transformationRate,
                       TesDbField::isSameCpxSpecies, TesDbField::orientation, TesDbField::annotation});
}

// Direction matters here: a rule from A to B is not found when asked for B to A, unlike the
// unordered site pair of mliGetOrvixIdOfBstPair.
QString TesDbSqliteModel::trnGetOrvixId(const QString& fromCpxAliasOrvixId, const QString& toCpxAliasOrvixId) {
  Statement lookup =
      statement(QStringLiteral("select orvixId from trn where fromCpxAliasOrvixId = ? and toCpxAliasOrvixId = ?"));
  // Two ids are enough to tell a unique match from an ambiguous one, so no more are needed.
  const QStringList ids = firstTwoIds(lookup.bind(fromCpxAliasOrvixId).bind(toCpxAliasOrvixId));
  // Several rules between the same aliases are reported and give an empty id instead of an
  // arbitrary pick.
  if (ids.size() > 1) {
    tes::diag::line(QStringLiteral("Error found at %1 ").arg(QString::fromUtf8(Q_FUNC_INFO)));
    return QString();
  }
  // With no match the list is empty and value(0) yields an empty string, so only the printed line
  // distinguishes the ambiguous case from this one.
  return ids.value(0);
}

// Rules that start at this one alias; trnGetListOfFromCpx covers all aliases of a complex.
QList<QStringList> TesDbSqliteModel::trnGetListOfFromCpa(const QString& cpaOrvixId) {
  return select({QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")},
                QStringLiteral("trn"), {{QStringLiteral("fromCpxAliasOrvixId"), cpaOrvixId}});
}

// Mirrors trnGetListOfFromCpa for the alias a rule ends at. The rows have the same three fields.
QList<QStringList> TesDbSqliteModel::trnGetListOfToCpa(const QString& cpaOrvixId) {
  return select({QStringLiteral("orvixId"), QStringLiteral("shortName"), QStringLiteral("fullName")},
                QStringLiteral("trn"), {{QStringLiteral("toCpxAliasOrvixId"), cpaOrvixId}});
}

// Rules refer to aliases and not to complexes, so cpxAlias links the two. Rules starting at
// different aliases of the complex all end up in one list.
QList<QStringList> TesDbSqliteModel::trnGetListOfFromCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select trn.orvixId, trn.shortName, trn.fullName from trn, cpxAlias "
      "where cpxAlias.cpxOrvixId = ? and trn.fromCpxAliasOrvixId = cpxAlias.orvixId"));
  return onePerIdAscending(join.bind(cpxOrvixId));
}

// Same join through the target alias. A rule whose two aliases belong to this complex appears both
// here and in trnGetListOfFromCpx.
QList<QStringList> TesDbSqliteModel::trnGetListOfToCpx(const QString& cpxOrvixId) {
  Statement join = statement(QStringLiteral(
      "select trn.orvixId, trn.shortName, trn.fullName from trn, cpxAlias "
      "where cpxAlias.cpxOrvixId = ? and trn.toCpxAliasOrvixId = cpxAlias.orvixId"));
  return onePerIdAscending(join.bind(cpxOrvixId));
}

QList<QStringList> TesDbSqliteModel::trnGetList() {
  return statement(QStringLiteral(
                       "select distinct orvixId, shortName, fromCpxAliasOrvixId, toCpxAliasOrvixId from trn"))
      .rows();
}

// Lists rules with the complex they start from, or just those of one complex when an id is given.
// The caller owns the returned model.
QSqlQueryModel* TesDbSqliteModel::trnGetQueryModel(const QString& cpxOrvixId) {
  // The joins follow the from alias alone, so the complex shown is the one before the
  // transformation. A rule whose from alias or complex has no row is not listed.
  static const QString all = QStringLiteral(
      "select trn.orvixId, trn.shortName, cpx.orvixId, cpx.shortName from trn, cpx, cpxAlias "
      "where trn.fromCpxAliasOrvixId = cpxAlias.orvixId and cpxAlias.cpxOrvixId = cpx.orvixId");
  const QString sql = cpxOrvixId.isEmpty() ? all : all + QStringLiteral(" and cpx.orvixId = ?");

  auto model = std::make_unique<QSqlQueryModel>();
  // The model keeps the query and reads its rows as the view asks for them,
  // so it gets a scrollable query of its own rather than a Statement.
  QSqlQuery query(connection());
  if (query.prepare(sql)) {
    // The placeholder exists only in the filtered statement, so the value is bound under the same
    // condition that appended it.
    if (!cpxOrvixId.isEmpty()) query.addBindValue(cpxOrvixId);
    query.exec();
  }
  // The query is handed over even if prepare or exec failed, because the model then takes over its
  // error, which the next line prints. It must not be made forward-only, as QSqlQueryModel rejects
  // such queries.
  model->setQuery(query);
  if (model->lastError().isValid()) tes::diag::line(model->lastError().text() + QLatin1Char(' ') + sql);

  const QStringList headers{QStringLiteral("TRN ORVIX ID"), QStringLiteral("TRN Short Name"),
                            QStringLiteral("CPX ORVIX ID"), QStringLiteral("CPX Short Name")};
  // Must follow setQuery, since the model accepts headers only for columns its query provides.
  for (int section = 0; section < headers.size(); ++section)
    model->setHeaderData(section, Qt::Horizontal, headers.at(section));
  // Until this point the unique_ptr would free the model on an early exit; now the caller has to
  // delete it.
  return model.release();
}

bool TesDbSqliteModel::trnDelete(const QString& orvixId) { return deleteByOrvixId(QStringLiteral("trn"), orvixId); }

// Ends at the first rule that cannot be deleted. Earlier deletions are not taken back here, as no
// transaction is opened.
bool TesDbSqliteModel::trnDeleteList(const QStringList& orvixIds) {
  for (const QString& orvixId : orvixIds)
    if (!trnDelete(orvixId)) return false;
  return true;
}

// First link of the chain that the next three methods build on: rule to aliases, aliases to
// complexes, complexes to molecules or interactions.
QStringList TesDbSqliteModel::trnGetCpaOrvixIds(const QString& orvixId) {
  const QHash<int, QString> record = trnHashInfo(orvixId);
  return uniqueIds(
      {record.value(TesDbField::fromCpxAliasOrvixId), record.value(TesDbField::toCpxAliasOrvixId)});
}

// A rule may turn one alias into another of the same complex; the two aliases then lead to a
// single complex id.
QStringList TesDbSqliteModel::trnGetCpxOrvixIds(const QString& orvixId) {
  return complexesOfAliases(trnGetCpaOrvixIds(orvixId));
}

// Covers the complexes on both sides of the rule, so a molecule present on one side only is
// included.
QStringList TesDbSqliteModel::trnGetMolOrvixIds(const QString& orvixId) {
  return moleculesOfComplexes(trnGetCpxOrvixIds(orvixId));
}

// Returns the interactions of all bonds in both complexes, not just those the rule changes.
QStringList TesDbSqliteModel::trnGetMliOrvixIds(const QString& orvixId) {
  return interactionsOfComplexes(trnGetCpxOrvixIds(orvixId));
}
