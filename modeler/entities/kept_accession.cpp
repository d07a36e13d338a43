#include "modeler/entities/kept_accession.h"

#include "modeldb/db/tes_db_sqlite_model.h"

namespace tes {

QString KeptAccession::read(TesDbSqliteModel& db, const QString& table, const QString& id) {
  const TesDbSqliteModel::StoredAccession stored = db.dbrAccession(table, id);
  shown_ = written_ = Shown{id, stored.row, stored.text};
  return stored.text;
}

bool KeptAccession::write(TesDbSqliteModel& db, const QString& table, const QString& id, const QString& text) {
  // Shown for another entity (the page holds a copy): that row is not this one's.
  const qint64 row = shown_.id == id ? shown_.row : 0;
  // QString equality takes a missing text for an empty one: an accession
  // stored missing and shown empty stays missing.
  if (shown_.id == id && shown_.text == text) {
    written_ = shown_;
    return true;
  }
  const qint64 now = db.dbrSetAccession(table, id, row, text);
  if (now < 0) return false;
  written_ = Shown{id, now, text};
  return true;
}

}  // namespace tes
