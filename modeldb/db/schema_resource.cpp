#include "modeldb/db/schema_resource.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initSqlSchemaResource() { Q_INIT_RESOURCE(sqlSchema); }

namespace tes::db {

void ensureSqlSchemaResource() {
  static const bool registered = (initSqlSchemaResource(), true);
  Q_UNUSED(registered);
}

}  // namespace tes::db
