#pragma once
// The accession a molecule or complex page shows, and the reference row it
// was read from. A save changes that row alone, and only when the user
// changed the text; the entity's other reference rows (other kinds of
// reference, earlier accessions) stay as stored.

#include <QString>

class TesDbSqliteModel;

namespace tes {

class KeptAccession {
 public:
  // Reads the accession of entity `id` of the table ("mol", "cpx"): the
  // text to show, empty when it has none.
  QString read(TesDbSqliteModel& db, const QString& table, const QString& id);
  // Writes `text` as the accession of entity `id` where it differs from the
  // one shown for that entity: into the row shown (an empty text deletes
  // it), or into a new row when the entity shows none. False when a
  // statement failed.
  bool write(TesDbSqliteModel& db, const QString& table, const QString& id, const QString& text);
  // The save that wrote it took effect: what it wrote is what is shown.
  void keepWritten() { shown_ = written_; }
  void clear() { shown_ = written_ = Shown(); }

 private:
  struct Shown {
    QString id;
    qint64 row = 0;
    QString text;
  };
  Shown shown_;
  Shown written_;
};

}  // namespace tes
