// What a rule touches beyond its own aliases: their complexes, the molecules
// of those complexes and the interactions their bonds realise.
#include "modeldb/db/entity_statement_helpers.h"
#include "modeldb/db/tes_db_sqlite_model.h"

using tes::db::entity::uniqueIds;

QStringList TesDbSqliteModel::complexesOfAliases(const QStringList& cpaOrvixIds) {
  QStringList ids;
  for (const QString& cpaOrvixId : cpaOrvixIds) ids << getCpxOrvixIdFromAlias(cpaOrvixId);
  return uniqueIds(ids);
}

QStringList TesDbSqliteModel::moleculesOfComplexes(const QStringList& cpxOrvixIds) {
  QStringList ids;
  for (const QString& cpxOrvixId : cpxOrvixIds) ids << cpxGetMolOrvixIds(cpxOrvixId);
  return uniqueIds(ids);
}

QStringList TesDbSqliteModel::interactionsOfComplexes(const QStringList& cpxOrvixIds) {
  QStringList ids;
  for (const QString& cpxOrvixId : cpxOrvixIds) ids << cpxGetMliOrvixIds(cpxOrvixId);
  return uniqueIds(ids);
}
