/*
 * Fallback behaviour for a database object that supports nothing, so a subclass overrides just
 * what it provides.
 */
#include "modeldb/db/abstract_tes_db.h"

#include "modeldb/db/tes_db_types.h"

// Null means the object is not of that kind, so check before dereferencing.
TesDbSqlite* AbstractTesDb::getSqliteDb() { return nullptr; }
TesDbSqliteModel* AbstractTesDb::getSqliteModelDb() { return nullptr; }
AbstractTesDb* AbstractTesDb::getSqliteResultsDb() { return nullptr; }
bool AbstractTesDb::isOpen() { return false; }
bool AbstractTesDb::openDb() { return false; }
void AbstractTesDb::close() {}
int AbstractTesDb::getDbType() const { return TesDbType::none; }
