/*
 * Answers small questions about molecule, site, component, interaction and rule rows with selects
 * on the database passed in, and keeps nothing between calls. Lookups that expect one row go
 * through singleRow or singleValue, so no row, several rows and a failed statement all reach the
 * caller as an empty or false answer. The site list and the state count read every matching row
 * and drop repeats themselves.
 */
#include "modeldb/db/complex_side_reads.h"

#include "common/diagnostics.h"
#include "modeldb/db/tes_db_sqlite.h"

#include <QSet>

#include <map>

using tes::db::Statement;

namespace tes::db::complexside {

namespace {

// The two values of a rule's only row (alias, orientation).
AliasWithOrientation ruleAlias(Statement& select, const QString& ruleOrvixId) {
  QStringList row;
  // Any outcome but exactly one row gives two empty texts, so a caller cannot tell an unknown rule
  // from a failed query.
  if (select.bind(ruleOrvixId).singleRow(&row) != Statement::Outcome::one) return {};
  return {row.value(0), row.value(1)};
}

}  // namespace

QString singleValue(Statement& select, const QString& duplicateLine) {
  if (!select.run() || !select.next()) return QString();
  const QString value = select.text(0);
  // The value is copied out before this second step, which moves the statement off the first row.
  if (!select.next()) return value;
  tes::diag::line(duplicateLine);
  return QString();
}

QString errorFoundAt(const char* signature) {
  return QStringLiteral("Error found at ") + QString::fromUtf8(signature);
}

QStringList moleculeSiteIds(TesDbSqlite& db, const QString& molOrvixId) {
  QStringList ids;
  // The set answers the repeat test while the list keeps the order of the rows.
  QSet<QString> seen;
  for (const QString& id :
       db.statement(QStringLiteral("select orvixId from bst where molOrvixId = ?")).bind(molOrvixId).firstColumn()) {
    if (id.isEmpty() || seen.contains(id)) continue;
    seen.insert(id);
    ids << id;
  }
  return ids;
}

bool moleculeIsMembraneAssociated(TesDbSqlite& db, const QString& molOrvixId) {
  QStringList row;
  Statement select = db.statement(QStringLiteral("select memAssocStatus from mol where orvixId = ?"));
  if (select.bind(molOrvixId).singleRow(&row) != Statement::Outcome::one) return false;
  return row.value(0) == QLatin1String("Membrane Associated");
}

QString interactionOfSitePair(TesDbSqlite& db, const QString& bstA, const QString& bstB) {
  const QString sql = QStringLiteral("select orvixId from mli where bst1OrvixId = ? and bst2OrvixId = ?");
  QStringList row;
  Statement asked = db.statement(sql);
  const Statement::Outcome first = asked.bind(bstA).bind(bstB).singleRow(&row);
  // A failed query ends the search here; the swapped order is tried only when the first gave no
  // row or several.
  if (first == Statement::Outcome::failed) return QString();
  if (first == Statement::Outcome::one) return row.value(0);
  // For sites X and Y stored only as the pair (Y, X), the first lookup finds nothing and this one,
  // bound Y first, finds the row.
  Statement swapped = db.statement(sql);
  if (swapped.bind(bstB).bind(bstA).singleRow(&row) != Statement::Outcome::one) return QString();
  return row.value(0);
}

QString componentAtIndex(TesDbSqlite& db, const QString& molOrvixId, int index) {
  Statement select = db.statement(QStringLiteral("select orvixId from mcp where molOrvixId = ? and posIndex = ?"));
  select.bind(molOrvixId).bind(QString::number(index));
  return singleValue(select, errorFoundAt(Q_FUNC_INFO));
}

int componentStateCount(TesDbSqlite& db, const QString& mcpOrvixId) {
  std::map<int, QString> byPosition;
  const QList<QStringList> rows =
      db.statement(QStringLiteral("select state, posIndex from mcpState where mcpOrvixId = ?")).bind(mcpOrvixId).rows();
  // Positions "0", "1" and "1" leave two entries, so the count is 2. A position that toInt cannot
  // read becomes 0 and shares the entry of position 0.
  for (const QStringList& row : rows) byPosition[row.value(1).toInt()] = row.value(0);
  return static_cast<int>(byPosition.size());
}

AliasWithOrientation associationResult(TesDbSqlite& db, const QString& caiOrvixId) {
  Statement select = db.statement(QStringLiteral("select cpxAliasResultOrvixId, orientation from cxi where orvixId = ?"));
  return ruleAlias(select, caiOrvixId);
}

AliasWithOrientation dissociationSource(TesDbSqlite& db, const QString& cadOrvixId) {
  Statement select = db.statement(QStringLiteral("select cpxAliasSrcOrvixId, orientation from cad where orvixId = ?"));
  return ruleAlias(select, cadOrvixId);
}

}  // namespace tes::db::complexside
