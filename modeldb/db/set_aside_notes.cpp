/*
 * Hands entries moved aside during a write to whoever reports them later, through a list in a
 * dynamic property of the connection's driver that noteSetAside appends to and takeSetAside
 * empties.
 */
#include "modeldb/db/set_aside_notes.h"

#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

namespace tes::db {
namespace {

// The notes live on the connection's driver: they go with the connection.
constexpr char kSetAsideProperty[] = "tesSetAsideEntries";

QSqlDriver* driverOf(const QSqlDatabase& connection) { return connection.isValid() ? connection.driver() : nullptr; }

}  // namespace

void noteSetAside(const QSqlDatabase& connection, const ModelFileWriter::SetAside& entry) {
  QSqlDriver* driver = driverOf(connection);
  if (!driver) return;
  QVariantList notes = driver->property(kSetAsideProperty).toList();
  notes << QStringList{entry.from, entry.to, entry.what};
  driver->setProperty(kSetAsideProperty, notes);
}

QList<ModelFileWriter::SetAside> takeSetAside(const QSqlDatabase& connection) {
  QSqlDriver* driver = driverOf(connection);
  if (!driver) return {};
  QList<ModelFileWriter::SetAside> entries;
  for (const QVariant& note : driver->property(kSetAsideProperty).toList()) {
    const QStringList fields = note.toStringList();
    if (fields.size() == 3) entries.append({fields.at(0), fields.at(1), fields.at(2)});
  }
  // Setting an invalid QVariant removes the property, so a second call returns an empty list until
  // something new is noted. On an invalid connection both functions do nothing.
  driver->setProperty(kSetAsideProperty, QVariant());
  return entries;
}

}  // namespace tes::db
