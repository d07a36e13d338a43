#pragma once

// Kinds of database object (the result of AbstractTesDb::getDbType).
namespace TesDbType {
enum : int {
  none = 0,
  model = 1,    // model database ".dbf", connection "sqlite_modeler"
  results = 2,  // simulation-results database, connection "sqlite_multiTes"
};
}  // namespace TesDbType

// Keys of the properties that TesDbSqlite::getProperty/setProperty handle.
namespace TesDbProperty {
enum : int {
  dbFile = 9,          // path of the open database file
  modelSchema = 10,    // resource path of the model schema (shared by all instances)
  resultsSchema = 11,  // resource path of the results schema (shared by all instances)
};
}  // namespace TesDbProperty
