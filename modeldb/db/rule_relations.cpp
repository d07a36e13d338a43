#include "modeldb/db/rule_relations.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QSet>

#include <map>

namespace tes::db::rules {

QStringList uniqueInOrder(const QStringList& texts) {
  QStringList unique;
  QSet<QString> seen;
  for (const QString& text : texts) {
    if (seen.contains(text)) continue;
    seen.insert(text);
    unique << text;
  }
  return unique;
}

QList<QStringList> onePerIdAscending(Statement& join) {
  std::map<QString, QStringList> byId;
  for (const QStringList& row : join.rows()) byId[row.value(0)] = row;
  QList<QStringList> rows;
  for (const auto& entry : byId) rows << entry.second;
  return rows;
}

QStringList firstTwoIds(Statement& lookup) {
  QStringList ids;
  if (!lookup.run()) return ids;
  while (ids.size() < 2 && lookup.next()) ids << lookup.text(0);
  return ids;
}

// The complex side owns the alias and complex statements; these read the same
// rows the same way, so that the rule statements stand on their own.

QString complexOfAlias(const TesDbSqlite& db, const QString& cpaOrvixId) {
  Statement select = db.statement(QStringLiteral("select cpxOrvixId from cpxAlias where orvixId = ?"));
  const QStringList ids = firstTwoIds(select.bind(cpaOrvixId));
  if (ids.size() > 1) {
    tes::diag::line(QStringLiteral("Error found at QString TesDbSqliteModel::getCpxOrvixIdFromAlias(const QString&)"));
    return QString();
  }
  return ids.value(0);
}

QStringList moleculesOfComplex(const TesDbSqlite& db, const QString& cpxOrvixId) {
  // Positions are decimal texts; a text that is no number counts as 0, and a
  // later row at the same position replaces an earlier one.
  std::map<int, QString> byPosition;
  for (const QStringList& row :
       db.statement(QStringLiteral("select molOrvixId, molPosIndex from cpxMol where cpxOrvixId = ?"))
           .bind(cpxOrvixId)
           .rows())
    byPosition[row.value(1).toInt()] = row.value(0);
  QStringList ids;
  for (const auto& entry : byPosition) ids << entry.second;
  return uniqueInOrder(ids);
}

namespace {

// The one interaction of the sites in the order asked; empty when none or
// several. *failed tells a failed statement from an empty answer.
QString interactionOfOrderedSites(const TesDbSqlite& db, const QString& bst1, const QString& bst2, bool* failed) {
  QStringList row;
  const Statement::Outcome outcome =
      db.statement(QStringLiteral("select orvixId from mli where bst1OrvixId = ? and bst2OrvixId = ?"))
          .bind(bst1)
          .bind(bst2)
          .singleRow(&row);
  *failed = outcome == Statement::Outcome::failed;
  return outcome == Statement::Outcome::one ? row.value(0) : QString();
}

// The order asked wins when it names exactly one interaction; otherwise the
// swapped order decides.
QString interactionOfSites(const TesDbSqlite& db, const QString& bstA, const QString& bstB) {
  bool failed = false;
  const QString asked = interactionOfOrderedSites(db, bstA, bstB, &failed);
  if (!asked.isEmpty() || failed) return asked;
  return interactionOfOrderedSites(db, bstB, bstA, &failed);
}

}  // namespace

QStringList interactionsOfComplex(const TesDbSqlite& db, const QString& cpxOrvixId) {
  QStringList ids;
  for (const QStringList& bond :
       db.statement(QStringLiteral("select bst1OrvixId, bst2OrvixId from cpxBstBst where cpxOrvixId = ?"))
           .bind(cpxOrvixId)
           .rows()) {
    const QString id = interactionOfSites(db, bond.value(0), bond.value(1));
    if (!id.isEmpty()) ids << id;
  }
  return uniqueInOrder(ids);
}

QStringList complexesOfAliases(const TesDbSqlite& db, const QStringList& cpaOrvixIds) {
  QStringList ids;
  for (const QString& cpaOrvixId : cpaOrvixIds) ids << complexOfAlias(db, cpaOrvixId);
  return uniqueInOrder(ids);
}

QStringList moleculesOfComplexes(const TesDbSqlite& db, const QStringList& cpxOrvixIds) {
  QStringList ids;
  for (const QString& cpxOrvixId : cpxOrvixIds) ids << moleculesOfComplex(db, cpxOrvixId);
  return uniqueInOrder(ids);
}

QStringList interactionsOfComplexes(const TesDbSqlite& db, const QStringList& cpxOrvixIds) {
  QStringList ids;
  for (const QString& cpxOrvixId : cpxOrvixIds) ids << interactionsOfComplex(db, cpxOrvixId);
  return uniqueInOrder(ids);
}

}  // namespace tes::db::rules
