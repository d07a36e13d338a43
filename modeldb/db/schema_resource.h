#pragma once

namespace tes::db {

// Registers the compiled-in schema scripts (resource "sqlSchema"). The model
// library is static, so the resource is linked only when something refers to
// it; TesDbSqlite calls this before it reads a schema. Calling it again does
// nothing, and programs may also use Q_INIT_RESOURCE(sqlSchema) themselves.
void ensureSqlSchemaResource();

}  // namespace tes::db
