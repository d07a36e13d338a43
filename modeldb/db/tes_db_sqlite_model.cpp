/*
 * Answers getDbType() with the model kind, which selects the model connection's name.
 */
#include "modeldb/db/tes_db_sqlite_model.h"

TesDbSqliteModel* TesDbSqliteModel::getSqliteModelDb() { return this; }

int TesDbSqliteModel::getDbType() const { return TesDbType::model; }
